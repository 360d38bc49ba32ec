/*
 * Runs a replacement action directly or puts a confirmation popup in front of it, depending on
 * whether an active product exists.
 */
#include "ui/ReplaceRoomPrompt.h"

#include "core/Product.h"
#include "data/text/DVar.h"
#include "platform/scene/GameObject.h"
#include "ui/GenericPopup.h"

bool ReplaceRoomPrompt::RoomHoldsProducts() {
    // Products that are inactive in the hierarchy do not count.
    for (const StandardConfigurator::Product* p : StandardConfigurator::Product::all)
        if (p->gameObject()->activeInHierarchy()) return true;
    return false;
}

void ReplaceRoomPrompt::Ask(const std::string& title, std::function<void()> replace) {
    GenericPopup* popup = GenericPopup::instance();
    // With no popup to ask through, the action runs unasked.
    if (!popup || !RoomHoldsProducts()) {
        if (replace) replace();
        return;
    }
    popup->ShowPopup(title, DVar::GetString("RETURN_SERIES_TEXT", "Your current scene will be lost"),
                     DVar::GetString("POPUP_CANCEL", "Cancel"), DVar::GetString("POPUP_OK", "Ok"), std::move(replace));
}
