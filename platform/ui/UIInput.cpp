/*
 * Edits a text field: Focus makes it the one selected input, and Update then feeds the frame's
 * typed text, paste and keys into _value. Typing goes through Type, which applies validation and
 * the character limit, while SetValue applies the limit alone. A change refreshes the label before
 * onChange is raised, and a submit raises onSubmit and then gives up focus. Text is UTF-8, counted
 * and deleted by codepoint.
 */
#include "platform/ui/UIInput.h"

#include <algorithm>

#include "platform/input/Input.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Reflector.h"
#include "platform/scene/World.h"
#include "platform/system/Clipboard.h"
#include "platform/ui/UIEventSystem.h"
#include "platform/ui/UILabel.h"

SKARVO_DEFINE_TYPE(UIInput)

namespace {
size_t CodepointCount(const std::string& s) {
    size_t n = 0;
    // Continuation bytes (10xxxxxx) are not counted: "é" is the bytes C3 A9 and counts as 1.
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

// Length in bytes of the UTF-8 sequence starting with `lead`.
size_t SequenceLength(unsigned char lead) {
    if (lead < 0x80) return 1;
    if (lead >= 0xF0) return 4;
    if (lead >= 0xE0) return 3;
    if (lead >= 0xC0) return 2;
    // A stray continuation byte is stepped over as one unit.
    return 1;
}
}  // namespace

void UIInput::Reflect(Reflector& r) {
    Component::Reflect(r);
    r.Field("value", _value);
    r.Field("label", label);
    r.Field("defaultText", defaultText);
    r.Field("characterLimit", characterLimit);
    r.Field("validation", validation);
    r.Field("onSubmit", onSubmit);
    r.Field("onChange", onChange);
    r.Field("keyboardType", keyboardType);
    r.Field("caption", caption);
    r.Method("SetValue", &UIInput::SetValue);
    r.Method("Submit", &UIInput::Submit);
}

void UIInput::Start() { UpdateLabel(); }

void UIInput::OnDisable() { RemoveFocus(); }

void UIInput::OnPress(bool isPressed) {
    if (isPressed) Focus();
}

void UIInput::Focus() {
    // The old input must let go first, as its RemoveFocus clears _selection.
    if (UIInput* other = _selection.get(); other && other != this) other->RemoveFocus();
    _selection = this;
    _selected = true;
    _focusedThisFrame = true;
    UpdateLabel();
}

void UIInput::RemoveFocus() {
    if (_selection.get() == this) _selection = nullptr;
    if (!_selected) return;
    _selected = false;
    UpdateLabel();
}

void UIInput::SetValue(const std::string& text) {
    std::string v = text;
    if (characterLimit > 0)
        while (CodepointCount(v) > static_cast<size_t>(characterLimit)) {
            size_t i = v.size();
            while (i > 0 && (static_cast<unsigned char>(v[i - 1]) & 0xC0) == 0x80) --i;
            // i - 1 is now the lead byte: "aé" is 61 C3 A9, i stops at 2 and one byte, "a", stays.
            v.resize(i > 0 ? i - 1 : 0);
        }
    if (v == _value) return;
    _value = v;
    UpdateLabel();
    RaiseChange();
}

void UIInput::Update() {
    if (!_selected) return;
    bool pressStarted = Input::touchCount() > 0 ? Input::GetTouch(0).phase == TouchPhase::Began
                                                : Input::GetMouseButtonDown(0);
    // The selected object may be a child whose press climbed up to this input, so the flag set by
    // Focus keeps that press from removing the focus it just gave.
    bool pressedElsewhere = pressStarted && !_focusedThisFrame && UIEventSystem::selectedObject() != gameObject();
    _focusedThisFrame = false;
    if (pressedElsewhere) {
        RemoveFocus();
        return;
    }
    // Shells report backspace and enter as typed characters, as keys, or both: count each once.
    const std::string& typed = Input::inputString();
    bool typedBackspace = typed.find('\b') != std::string::npos;
    bool typedEnter = typed.find('\n') != std::string::npos || typed.find('\r') != std::string::npos;
    std::string before = _value;
    bool submit = Type(typed);
    const bool control = Input::GetKey(KeyCode::LeftControl) || Input::GetKey(KeyCode::RightControl) ||
                         Input::GetKey(KeyCode::LeftCommand) || Input::GetKey(KeyCode::RightCommand);
    // Goes through TypeLine, so a line break in the clipboard cannot submit.
    if (control && Input::GetKeyDown(KeyCode::V)) TypeLine(Clipboard::Read());
    if (!submit && !typedBackspace && Input::GetKeyDown(KeyCode::Backspace)) RemoveLast();
    if (!typedEnter && Input::GetKeyDown(KeyCode::Return)) submit = true;
    // Compared over the whole frame: several edits raise one change, and edits that cancel out
    // raise none.
    if (_value != before) {
        UpdateLabel();
        RaiseChange();
    }
    if (submit) Submit();
}

bool UIInput::Accepts(uint32_t cp) const {
    bool digit = cp >= '0' && cp <= '9';
    switch (validation) {
        case Validation::None: return true;
        // A minus sign is taken as the first character alone; testing for an empty _value is
        // enough because Type appends at the end.
        case Validation::Integer: return digit || (cp == '-' && _value.empty());
        case Validation::Float:
            return digit || (cp == '-' && _value.empty()) || (cp == '.' && _value.find('.') == std::string::npos);
        case Validation::Alphanumeric: return digit || (cp >= 'a' && cp <= 'z') || (cp >= 'A' && cp <= 'Z');
    }
    return true;
}

bool UIInput::Type(const std::string& text) {
    for (size_t i = 0; i < text.size();) {
        unsigned char lead = static_cast<unsigned char>(text[i]);
        // Keeps a sequence cut off at the end of the text from running past it.
        size_t len = std::min(SequenceLength(lead), text.size() - i);
        std::string ch = text.substr(i, len);
        i += len;
        if (lead == '\b') {
            RemoveLast();
            continue;
        }
        // Whatever follows the line break in this text is dropped.
        if (lead == '\n' || lead == '\r') return true;
        if (lead < 0x20 || lead == 0x7F) continue;
        // A multi-byte character becomes 0x80, which passes Validation::None and fails the other
        // three.
        uint32_t cp = len == 1 ? lead : 0x80;  // only ASCII matters to the validators
        if (!Accepts(cp)) continue;
        if (characterLimit > 0 && CodepointCount(_value) >= static_cast<size_t>(characterLimit)) continue;
        _value += ch;
    }
    return false;
}

// Control characters (line breaks, backspaces) of outside text are dropped, not obeyed.
void UIInput::TypeLine(const std::string& text) {
    std::string line;
    for (char c : text)
        if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7F) line += c;
    Type(line);
}

void UIInput::SetTypedValue(const std::string& text) {
    std::string before = _value;
    // Emptied first so that the validators judge the text from its start: under Integer "-12.5"
    // becomes "-125".
    _value.clear();
    TypeLine(text);
    if (_value == before) return;
    UpdateLabel();
    RaiseChange();
}

void UIInput::RemoveLast() {
    size_t i = _value.size();
    while (i > 0 && (static_cast<unsigned char>(_value[i - 1]) & 0xC0) == 0x80) --i;
    _value.resize(i > 0 ? i - 1 : 0);
}

void UIInput::Submit() {
    // Saved and restored because a handler may raise events on another input, which would
    // otherwise leave _current wrong for the rest of this one.
    UIInput* previous = _current;
    _current = this;
    onSubmit.Invoke(_value);
    _current = previous;
    RemoveFocus();
}

void UIInput::RaiseChange() {
    UIInput* previous = _current;
    _current = this;
    onChange.Invoke(_value);
    _current = previous;
}

void UIInput::UpdateLabel() {
    UILabel* l = label.get();
    if (!l) return;
    l->SetSupportEncoding(false);
    // The default text disappears on focus, even before anything is typed.
    l->SetText(_value.empty() && !_selected ? defaultText : _value);
}
