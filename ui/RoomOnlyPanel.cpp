/*
 * Asks CatalogueServices::roomShown on each update and sets the panel's alpha to 1 or 0; with no
 * such callback installed the panel is shown.
 */
#include "ui/RoomOnlyPanel.h"

#include "catalogue/CatalogueServices.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/UIPanel.h"

SKARVO_DEFINE_TYPE(RoomOnlyPanel)

void RoomOnlyPanel::Update() {
    UIPanel* panel = gameObject()->GetComponent<UIPanel>();
    if (!panel) return;
    const auto& roomShown = CatalogueServices::roomShown;
    // Widgets of a see-through panel take no clicks.
    panel->alpha = !roomShown || roomShown() ? 1.0f : 0.0f;
}
