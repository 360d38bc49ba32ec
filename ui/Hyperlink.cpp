/*
 * A click reads the address's current value and hands it to the browser.
 */
#include "ui/Hyperlink.h"

#include "platform/scene/Reflector.h"
#include "platform/system/Browser.h"

SKARVO_DEFINE_TYPE(Hyperlink)

void Hyperlink::OnClick() {
    Browser::Open(url.Value());
}

void Hyperlink::Reflect(Reflector& r) {
    Component::Reflect(r);
    r.Field("url", url);
}
