/*
 * Asks for confirmation in the shared popup and opens the series menu from its confirm callback;
 * without a popup a click does nothing.
 */
#include "ui/BtnReturnToSeries.h"

#include "data/text/DVar.h"
#include "platform/scene/Reflector.h"
#include "ui/GenericPopup.h"
#include "ui/SeriesMenu.h"

SKARVO_DEFINE_TYPE(BtnReturnToSeries)

void BtnReturnToSeries::Reflect(Reflector& r) {
    Component::Reflect(r);
    r.Field("seriesMenu", seriesMenu);
    r.Method("OnClick", &BtnReturnToSeries::OnClick);
}

void BtnReturnToSeries::OnClick() {
    GenericPopup* popup = GenericPopup::instance();
    if (!popup) return;
    // The callback captures a copy of this reference instead of the component, so it doesn't
    // depend on the button still existing, and it checks the menu again when run.
    Ref<SeriesMenu> menu = seriesMenu;
    popup->ShowPopup(DVar::GetString("RETURN_SERIES_TITLE", "Return to series"),
                     DVar::GetString("RETURN_SERIES_TEXT", "Your current scene will be lost"),
                     DVar::GetString("POPUP_CANCEL", "Cancel"), DVar::GetString("POPUP_OK", "Ok"), [menu] {
                         if (SeriesMenu* m = menu.get()) m->Open();
                     });
}
