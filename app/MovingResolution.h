#pragma once

// The resolution of the frames drawn while the view moves, chosen from how
// long those frames take: lower while they come slower than the budget,
// higher again while they come well within it, never above full size. When
// a lower resolution bought no time (the frames are bound by other work than
// their pixels) it goes back up and stays at least there. Still frames are
// drawn at full size whatever it says.
class MovingResolution {
public:
    static constexpr double kBudgetSeconds = 1.0 / 40;
    static constexpr float kMin = 0.25f;
    static constexpr float kStep = 0.05f;  // changes in steps, so the targets are not remade every frame
    static constexpr int kWindow = 8;      // frames averaged before each change

    explicit MovingResolution(float start);

    // A moving frame took `seconds`: from its turn of the frame loop to the next.
    void Moving(double seconds);
    float scale() const { return _scale; }

private:
    float _scale;
    float _floor = kMin;  // no lower: a drop below bought no time
    double _average = 0;
    double _beforeDrop = 0;  // the average that made the last change a drop; 0: it was none
    int _frames = 0;
};
