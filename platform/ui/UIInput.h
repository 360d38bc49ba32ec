#pragma once
#include <cstdint>
#include <string>

#include "platform/scene/Component.h"
#include "platform/scene/Event.h"
#include "platform/scene/Ref.h"
#include "platform/ui/IUIPressHandler.h"

class UILabel;

// A single-line text field. A press on it gives it the focus; a press that
// starts anywhere else takes the focus away. While focused it appends the
// frame's typed text (Input::inputString), removes the last character on
// backspace ('\b' in the typed text or the Backspace key) and submits on
// enter ('\n' or '\r', or the Return key), which also ends the focus;
// Ctrl+V types the clipboard's text. The label shows the value, or
// defaultText while the value is empty and the field is not focused; markup
// typed by the user is shown as typed.
class UIInput : public Component, public IUIPressHandler {
    SKARVO_TYPE(UIInput, Component)

public:
    enum class Validation : int32_t { None = 0, Integer = 1, Float = 2, Alphanumeric = 3 };
    // The on-screen keyboard a shell offers for the field.
    enum class KeyboardType : int32_t { Default = 0, NumberPad = 1, EmailAddress = 2 };

    Ref<UILabel> label;
    std::string defaultText;
    int32_t characterLimit = 0;  // in characters; 0: none
    Validation validation = Validation::None;
    Event<std::string> onSubmit;
    Event<std::string> onChange;
    KeyboardType keyboardType = KeyboardType::Default;
    Ref<UILabel> caption;  // the text naming the field, for screen readers

    void Reflect(Reflector& r) override;
    void Start() override;
    void Update() override;
    void OnDisable() override;
    void OnPress(bool isPressed) override;

    const std::string& value() const { return _value; }
    // Replaces the text (cut to the limit, not validated); raises onChange when it changed.
    void SetValue(const std::string& text);
    // Replaces the text by what typing `text` would leave (validated and cut to the limit).
    void SetTypedValue(const std::string& text);

    bool isSelected() const { return _selected; }
    void Focus();
    void RemoveFocus();
    void Submit();

    // The focused field, or null.
    static UIInput* selection() { return _selection.get(); }
    // The field whose event is being raised, else null.
    static UIInput* current() { return _current; }

private:
    // Edits the value by the typed text; true when it asked to submit.
    bool Type(const std::string& text);
    void TypeLine(const std::string& text);
    void RemoveLast();
    bool Accepts(uint32_t cp) const;
    void UpdateLabel();
    void RaiseChange();

    std::string _value;
    bool _selected = false;
    bool _focusedThisFrame = false;
    static inline Ref<UIInput> _selection;
    static inline UIInput* _current = nullptr;
};
