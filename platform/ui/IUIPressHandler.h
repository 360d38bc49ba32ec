#pragma once

// Implemented by components on widgets that want to know when their widget is
// pressed and released (the widget kit calls it on every enabled component of
// the pressed widget's object that implements it; when that object has none,
// on those of its nearest parent that has one).
class IUIPressHandler {
public:
    virtual ~IUIPressHandler() = default;
    virtual void OnPress(bool pressed) = 0;
};
