#pragma once
#include "platform/scene/Ref.h"
#include "ui/ButtonTemplate.h"

class GameObject;
class UILabel;

// One row of the price list: the text and icon of ButtonTemplate, a price,
// and the plus and minus controls the driver and fader rows show.
class PricelistItemTemplate : public ButtonTemplate {
    SKARVO_TYPE(PricelistItemTemplate, ButtonTemplate)

public:
    Ref<UILabel> priceLabel;
    Ref<GameObject> driverControls;
    Ref<GameObject> faderControls;
    Ref<UILabel> driverAmount;
    Ref<UILabel> faderAmount;

    void Reflect(Reflector& r) override;
};
