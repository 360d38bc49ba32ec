/*
 * Logs what this one component answers, without asking the product's other item-number components.
 */
#include "catalogue/Varenr.h"

#include "catalogue/SkarvoProduct.h"
#include "platform/scene/GameObject.h"
#include "platform/system/Log.h"

SKARVO_DEFINE_TYPE(Varenr)

void Varenr::DebugVarenr() {
    auto* product = gameObject()->GetComponent<SkarvoProduct>();
    // Without a product GetValue is not called, and the log shows "none".
    std::optional<std::string> value = product ? GetValue(product) : std::nullopt;
    Log::Info(gameObject()->name + ": " + (value ? *value : std::string("none")), this);
}
