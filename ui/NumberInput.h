#pragma once
#include <cstdint>

#include "platform/scene/Component.h"
#include "platform/scene/Ref.h"

class UIInput;

// A whole-number field.
class NumberInput : public Component {
    SKARVO_TYPE(NumberInput, Component)

public:
    Ref<UIInput> inputField;

    // The field's number; 0 with a warning when it holds none.
    int32_t GetValue() const;
    void Add(int32_t amount);
    void Reflect(Reflector& r) override;
};
