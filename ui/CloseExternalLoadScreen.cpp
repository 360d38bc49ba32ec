/*
 * Calls the page's closeLoadScreen function on Awake, if a page exists.
 */
#include "ui/CloseExternalLoadScreen.h"

#include "platform/scene/HostPage.h"

SKARVO_DEFINE_TYPE(CloseExternalLoadScreen)

void CloseExternalLoadScreen::Awake() {
    if (HostPage::HasPage()) HostPage::CallFunction("closeLoadScreen", "");
}
