#pragma once
#include <string>

#include "platform/scene/Component.h"

// Common part of the display-variable binders: a key, re-applied at start
// and whenever a new table arrives. A disabled binder still follows new
// tables; a destroyed one stops.
class DVarBinder : public Component {
    SKARVO_TYPE(DVarBinder, Component)

public:
    std::string key;

    // Preconditions, each failure logged: a key, a target, a table.
    bool Verify() const;

    void OnEnable() override;
    void Start() override;
    void OnDestroy() override;
    void Reflect(Reflector& r) override;

protected:
    // Applies the variable (checked by Verify first).
    virtual void Apply() = 0;
    virtual bool HasTarget() const = 0;
    virtual std::string MissingTargetMessage() const = 0;

private:
    int _listenerId = 0;
};
