#pragma once
#include <functional>
#include <vector>

#include "platform/scene/Component.h"
#include "platform/scene/Ref.h"

class UIPlayTween;
class UIRect;
class WindowBase;

// The navigation bar. Its object is inactive from creation on; what shows it
// is authored. It slides away while a window other than the whitelisted ones
// is open, or while the AR view is on.
class TovikNav : public Component {
    SKARVO_TYPE(TovikNav, Component)

public:
    static TovikNav* instance();
    // Whether the AR view is on; the AR button installs it (off until then).
    static std::function<bool()> arOn;

    Ref<UIPlayTween> tweener;
    std::vector<Ref<WindowBase>> whitelist;
    // Its alpha shows or hides the bar.
    Ref<UIRect> widget;

    void Show();
    void Hide();
    bool hidden() const { return _hidden; }

    void OnChanged(bool arIsOn, WindowBase* window);
    void OnWindowChanged(WindowBase* window);
    void OnARChanged(bool arIsOn);

    void Awake() override;
    void OnDestroy() override;
    void Reflect(Reflector& r) override;

private:
    bool _hidden = false;
    int _windowListener = 0;
};
