#pragma once
#include <string>
#include <vector>

#include "platform/input/KeyCode.h"
#include "platform/scene/Component.h"
#include "platform/scene/Ref.h"

class UILabel;
class UIPanel;
class UIScrollView;

// The on-screen debug console: every log message of the app, newest first,
// the latest 101 of them, in a list that scrolls with the wheel and by
// dragging. The log's "<color=...>" markup shows as colour. A key shows and
// hides it; Escape hides it too.
class Console : public Component {
    SKARVO_TYPE(Console, Component)

public:
    static constexpr size_t kMaxEntries = 101;
    static constexpr size_t kMaxEntryLength = 1000;

    std::vector<std::string> msgs;
    KeyCode toggleKey = KeyCode::F1;
    // Shown while the console is open; the label lists the entries inside the scroll view.
    Ref<UIPanel> panel;
    Ref<UILabel> label;
    Ref<UIScrollView> scrollView;

    bool isOpen() const { return _open; }
    void SetOpen(bool open);
    void Toggle() { SetOpen(!_open); }
    void Add(const std::string& message);
    // The text the console shows, newest entry first, in the label's markup.
    std::string Text() const;
    // A log message's "<color=X>...</color>" as the label's "[color=X]...[/color]".
    static std::string LabelMarkup(const std::string& message);

    void Awake() override;
    void Update() override;
    void LateUpdate() override;
    void OnDestroy() override;
    void Reflect(Reflector& r) override;

private:
    void Layout();

    int _listener = 0;
    int _escapeHandler = 0;
    bool _open = false;
    bool _dirty = true;
    bool _toTop = true;  // show the newest entries at the next layout
};
