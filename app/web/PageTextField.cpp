/*
 * Lays the page's own text field, window.skarvoField, over the canvas input that has the focus.
 * Follow opens, moves and closes it as the focus changes, while Typed and Ended bring the page's
 * input back to the UIInput. _shown is the text the page is known to hold, so only a different
 * value is sent.
 */
#include "app/web/PageTextField.h"

#include <emscripten.h>

#include "platform/scene/GameObject.h"
#include "platform/ui/UIInput.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UIWidget.h"
#include "platform/window/Screen.h"

namespace {
// clang-format off
EM_JS(void, skarvo_field_open, (int keyboard, const char* value, const char* name), {
    if (window.skarvoField) window.skarvoField.open(keyboard, UTF8ToString(value), UTF8ToString(name));
});
EM_JS(void, skarvo_field_place, (float x, float y, float width, float height, float screenWidth), {
    if (window.skarvoField) window.skarvoField.place(x, y, width, height, screenWidth);
});
EM_JS(void, skarvo_field_show, (const char* value), {
    if (window.skarvoField) window.skarvoField.show(UTF8ToString(value));
});
EM_JS(void, skarvo_field_close, (), {
    if (window.skarvoField) window.skarvoField.close();
});
// clang-format on

int KeyboardOf(const UIInput& field) {
    // Whole-number fields get the number pad whatever their keyboardType says.
    if (field.validation == UIInput::Validation::Integer) return static_cast<int>(UIInput::KeyboardType::NumberPad);
    return static_cast<int>(field.keyboardType);
}
}  // namespace

void PageTextField::Follow() {
    UIInput* focused = UIInput::selection();
    // The second test covers an input destroyed while open: _field and the focus are then both
    // null and look equal, and only _open tells that the page's field is still there.
    if (focused != _field.get() || (_open && !focused)) {
        Close();
        if (focused) Open(*focused);
    }
    UIInput* field = _field.get();
    if (!field) return;
    // Windows slide and the screen turns: the page's field moves with the canvas one.
    if (auto* w = field->gameObject()->GetComponent<UIWidget>()) {
        const Rect r = w->worldRect();
        // The canvas measures y from the bottom and the page from the top: on a screen 600 high, a
        // field whose top edge is at 500 is placed at 100.
        skarvo_field_place(r.xMin(), Screen::height() - r.yMax(), r.width, r.height, Screen::width());
    }
    // Catches values the app itself changed; typed text is already in _shown.
    if (field->value() != _shown) {
        _shown = field->value();
        skarvo_field_show(_shown.c_str());
    }
}

// Follow calls Close first, so the previous label has its alpha back before _labelAlpha is
// overwritten.
void PageTextField::Open(UIInput& field) {
    _field = &field;
    _open = true;
    _shown = field.value();
    UILabel* caption = field.caption.get();
    const std::string name = caption ? caption->text() : field.defaultText;
    skarvo_field_open(KeyboardOf(field), _shown.c_str(), name.c_str());
    // The canvas text would show beside the page's field where it runs longer.
    if (UILabel* label = field.label.get()) {
        _hiddenLabel = label;
        _labelAlpha = label->GetAlpha();
        label->SetAlpha(0);
    }
}

void PageTextField::Close() {
    // Ended and Follow can both get here for the same field; the second call does nothing.
    if (!_open) return;
    _open = false;
    _field = nullptr;
    if (UILabel* label = _hiddenLabel.get()) label->SetAlpha(_labelAlpha);
    _hiddenLabel = nullptr;
    _shown.clear();
    skarvo_field_close();
}

void PageTextField::Typed(const std::string& text) {
    // Typing that arrives after the field was closed finds no input and is dropped.
    UIInput* field = _field.get();
    if (!field) return;
    field->SetTypedValue(text);
    // What the field refused (a letter in a number) leaves the page's field as well.
    _shown = field->value();
    if (_shown != text) skarvo_field_show(_shown.c_str());
}

void PageTextField::Ended(bool submit) {
    UIInput* field = _field.get();
    if (!field) return;
    if (submit)
        field->Submit();
    else
        field->RemoveFocus();
    // Takes the page's field away at once instead of on the next Follow. If the input still has
    // the focus then, Follow opens it again.
    Close();
}
