#pragma once

// The resolution of the frames drawn while the view moves, chosen from how
// long those frames take: lower while they come slower than the budget,
// higher again while they come well within it, never above full size. Still
// frames are drawn at full size whatever it says.
class MovingResolution {
public:
    static constexpr double kBudgetSeconds = 1.0 / 45;
    static constexpr float kMin = 0.25f;
    static constexpr float kStep = 0.05f;  // changes in steps, so the targets are not remade every frame
    static constexpr int kWindow = 8;      // frames averaged before each change

    explicit MovingResolution(float start);

    // A moving frame drawn `seconds` after the frame before.
    void Moving(double seconds);
    // A still frame, or none: the next interval spans a pause and says nothing of the cost.
    void Paused();
    float scale() const { return _scale; }

private:
    float _scale;
    double _average = 0;
    int _frames = 0;
    bool _measuring = false;
};
