#include "platform/ui/UIRoot.h"

#include "platform/render/Graphics.h"
#include "platform/render/UIDrawList.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/UIWidget.h"

SKARVO_DEFINE_TYPE(UIRoot)

// Widgets are drawn only under a root, so a root is what hands the renderer
// the widget kit's draw list.
UIRoot::UIRoot() {
    Graphics::SetWidgetDrawList(BuildDrawList);
}

bool UIRoot::IsUnderUIRoot(const GameObject* obj) { return obj && obj->GetComponentInParent<UIRoot>() != nullptr; }
