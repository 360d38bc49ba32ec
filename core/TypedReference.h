#pragma once
#include "platform/scene/Reflector.h"
#include "platform/scene/Ref.h"

namespace StandardConfigurator {

// A value that is either written in place (the constant) or read from a
// shared variable asset.
template <class BaseType, class ReferenceType>
class TypedReference {
public:
    TypedReference() = default;
    explicit TypedReference(BaseType constant) : _constantValue(std::move(constant)) {}
    explicit TypedReference(ReferenceType* variable) : _useConstant(false), _variable(variable) {}

    // The constant, or the variable's value; nullptr when the variable is missing.
    const BaseType* ValuePtr() const {
        if (_useConstant) return &_constantValue;
        ReferenceType* v = _variable.get();
        return v ? &v->value : nullptr;
    }
    void SetValue(BaseType value) {
        _constantValue = std::move(value);
        _useConstant = true;
    }
    bool useConstant() const { return _useConstant; }
    ReferenceType* variable() const { return _variable.get(); }

    void Reflect(Reflector& r) {
        r.Field("useConstant", _useConstant);
        r.Field("constantValue", _constantValue);
        r.Field("variable", _variable);
    }

private:
    bool _useConstant = true;
    BaseType _constantValue{};
    Ref<ReferenceType> _variable;
};

}  // namespace StandardConfigurator
