#pragma once
#include <string>

#include "platform/scene/Ref.h"

class UIInput;
class UILabel;

// The page's own <input> laid over the canvas field being edited, so that the
// browser's keyboards, paste, autofill and screen readers work on it. The
// canvas field stays the value's owner: what is typed in the page is typed
// into it (validated), and what the app sets is shown in the page.
class PageTextField {
public:
    // Once a frame: opens, moves, updates or closes the page's field after the focused one.
    static void Follow();
    // From the page: its field's text, and the end of editing (Enter submits, leaving does not).
    // Carried out at once, so that a press right after the last key sees the whole text.
    static void Typed(const std::string& text);
    static void Ended(bool submit);

private:
    static void Open(UIInput& field);
    static void Close();

    static inline Ref<UIInput> _field;
    static inline Ref<UILabel> _hiddenLabel;
    static inline float _labelAlpha = 1;
    static inline std::string _shown;
    static inline bool _open = false;
};
