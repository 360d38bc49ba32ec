/*
 * Ties a subclass's Apply to the arrival of the table: Start applies once, and the listener added
 * in OnEnable applies again after each download. Both run Verify first, because Apply relies on
 * what it checks.
 */
#include "data/text/DVarBinder.h"

#include "data/text/DVar.h"
#include "data/text/DVarContainer.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Reflector.h"
#include "platform/system/Log.h"

SKARVO_DEFINE_TYPE(DVarBinder)

bool DVarBinder::Verify() const {
    const std::string& objectName = gameObject() ? gameObject()->name : name;
    if (key.empty()) {
        Log::Warning("No key set on " + objectName, this);
        return false;
    }
    if (!HasTarget()) {
        Log::Warning(MissingTargetMessage() + objectName, this);
        return false;
    }
    DVarContainer* c = DVar::container();
    if (!c || !c->hasData()) {
        Log::Warning("DVar.container.data is null", this);
        return false;
    }
    return true;
}

void DVarBinder::OnEnable() {
    Event<>& loaded = DVar::onDataLoaded();
    // OnEnable can run again after a disable; removing the old listener keeps a new table from
    // being applied twice.
    if (_listenerId) loaded.RemoveListener(_listenerId);
    // The listener captures a Ref and tests it on each call instead of relying on a bare `this`.
    Ref<DVarBinder> self(this);
    _listenerId = loaded.AddListener([self] {
        if (DVarBinder* b = self.get())
            if (b->Verify()) b->Apply();
    });
}

void DVarBinder::Start() {
    if (Verify()) Apply();
}

void DVarBinder::OnDestroy() {
    if (_listenerId) DVar::onDataLoaded().RemoveListener(_listenerId);
    _listenerId = 0;
}

void DVarBinder::Reflect(Reflector& r) {
    Component::Reflect(r);
    r.Field("key", key);
}
