#pragma once
#include <string>
#include <vector>

#include "platform/input/KeyCode.h"
#include "platform/scene/Component.h"
#include "platform/scene/Ref.h"

class UILabel;
class UIPanel;

// The on-screen debug console: every log message of the app, newest first,
// the latest 101 of them. A key shows and hides it; Escape hides it too.
class Console : public Component {
    SKARVO_TYPE(Console, Component)

public:
    static constexpr size_t kMaxEntries = 101;
    static constexpr size_t kMaxEntryLength = 1000;

    std::vector<std::string> msgs;
    KeyCode toggleKey = KeyCode::F1;
    // Shown while the console is open; the label lists the entries.
    Ref<UIPanel> panel;
    Ref<UILabel> label;
    // Lines shown at most; older entries stay in the list.
    int32_t visibleLines = 40;

    bool isOpen() const { return _open; }
    void SetOpen(bool open);
    void Toggle() { SetOpen(!_open); }
    void Add(const std::string& message);
    // The text the console shows, newest entry first.
    std::string Text() const;

    void Awake() override;
    void Update() override;
    void LateUpdate() override;
    void OnDestroy() override;
    void Reflect(Reflector& r) override;

private:
    int _listener = 0;
    int _escapeHandler = 0;
    bool _open = false;
    bool _dirty = true;
};
