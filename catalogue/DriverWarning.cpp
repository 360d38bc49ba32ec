/*
 * Shows the driver notice at the first update with mouse buttons 0 and 1 both up and the room
 * shown.
 */
#include "catalogue/DriverWarning.h"

#include "catalogue/CatalogueServices.h"
#include "platform/input/Input.h"
#include "platform/scene/World.h"

SKARVO_DEFINE_TYPE(DriverWarning)

namespace {
// All instances share the flag, so several products give one notice; a world reset allows it
// again.
const bool g_reset = (World::AddResetHook([] { DriverWarning::warned = false; }), true);
}

void DriverWarning::Update() {
    // Not under a start-up screen: the notice waits until the room is shown.
    if (warned || Input::GetMouseButton(0) || Input::GetMouseButton(1) || !CatalogueServices::RoomShown()) return;
    CatalogueServices::ShowPopup(CatalogueServices::GetText("SERRIN_DRIVER_929", ""),
                                 CatalogueServices::GetText("DRIVERINFO", kDriverInfoFallback),
                                 CatalogueServices::GetText("POPUP_OK", "Ok"));
    warned = true;
}
