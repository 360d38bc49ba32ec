#pragma once
#include "platform/scene/Component.h"
#include "platform/scene/Ref.h"
#include "platform/ui/IUIClickHandler.h"

class SeriesMenu;

// Starts the room over with the first series, once the user confirms that
// the current room may be lost.
class BtnReturnToSeries : public Component, public IUIClickHandler {
    SKARVO_TYPE(BtnReturnToSeries, Component)

public:
    Ref<SeriesMenu> seriesMenu;

    void OnClick() override;
    void Reflect(Reflector& r) override;
};
