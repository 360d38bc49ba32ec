#pragma once

// Frame clock of the current world, set by World::Tick.
class Time {
public:
    static float deltaTime() { return _deltaTime; }
    static float time() { return _time; }
    static int frameCount() { return _frameCount; }
    // Seconds since start that ignore pauses; the same as time() here.
    static float realtimeSinceStartup() { return _time; }

    static void Reset() { _deltaTime = 0; _time = 0; _frameCount = 0; }
    static void Advance(float dt, int frame) { _deltaTime = dt; _time += dt; _frameCount = frame; }

private:
    static inline float _deltaTime = 0;
    static inline float _time = 0;
    static inline int _frameCount = 0;
};
