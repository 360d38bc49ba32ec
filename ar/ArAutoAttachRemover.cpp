/*
 * Makes one call to the tracking package when it wakes, then destroys itself.
 */
#include "ar/ArAutoAttachRemover.h"

#include "platform/ar/MarkerTracking.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Reflector.h"
#include "platform/scene/World.h"
#include "platform/system/Log.h"

SKARVO_DEFINE_TYPE(ArAutoAttachRemover)

void ArAutoAttachRemover::Awake() {
    // This text is logged only without a tracker; otherwise RemoveAutoAttach gets the string to
    // fill in.
    std::string error = "the tracking package is not loaded";
    MarkerTracking* tracking = MarkerTracking::instance();
    if (!tracking || !tracking->RemoveAutoAttach(error)) Log::Error(error, this);
    gameObject()->world()->Destroy(this);
}

void ArAutoAttachRemover::Reflect(Reflector& r) {
    Component::Reflect(r);
}
