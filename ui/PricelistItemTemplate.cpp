/*
 * Registers the price row type and reflects its price label, control objects and amount labels
 * after the fields that ButtonTemplate reflects for itself.
 */
#include "ui/PricelistItemTemplate.h"

#include "platform/scene/GameObject.h"
#include "platform/scene/Reflector.h"
#include "platform/ui/UILabel.h"

SKARVO_DEFINE_TYPE(PricelistItemTemplate)

void PricelistItemTemplate::Reflect(Reflector& r) {
    ButtonTemplate::Reflect(r);
    r.Field("priceLabel", priceLabel);
    r.Field("driverControls", driverControls);
    r.Field("faderControls", faderControls);
    r.Field("driverAmount", driverAmount);
    r.Field("faderAmount", faderAmount);
}
