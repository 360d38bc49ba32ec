/*
 * Keeps the left menu in step with the current dealer series. Awake registers the instance and
 * subscribes to the series change event; a change runs OnAvailableProductsChange, which swaps the
 * logo and then has the product list set itself up again. Show and Hide touch just the panel's
 * alpha, so the menu's object stays active.
 */
#include "ui/LeftMenu.h"

#include "data/server/DealerData.h"
#include "platform/scene/ClassInstance.h"
#include "platform/scene/Event.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Reflector.h"
#include "platform/scene/World.h"
#include "platform/ui/UIPanel.h"
#include "platform/ui/UISprite.h"
#include "ui/LogoResources.h"

SKARVO_DEFINE_TYPE(LeftMenu)

LeftMenu* LeftMenu::instance() {
    return ClassInstance<LeftMenu>::get();
}

void LeftMenu::Awake() {
    ClassInstance<LeftMenu>::Set(this);
    Event<>& changed = DealerData::Series::onChanged();
    // A non-zero id is a subscription from an earlier Awake; dropping it keeps one change from
    // running the handler twice.
    if (_listener) changed.RemoveListener(_listener);
    Ref<LeftMenu> self(this);
    _listener = changed.AddListener([self] {
        if (LeftMenu* m = self.get()) m->OnAvailableProductsChange();
    });
}

void LeftMenu::OnDestroy() {
    if (_listener) DealerData::Series::onChanged().RemoveListener(_listener);
    _listener = 0;
}

void LeftMenu::Show() {
    if (UIPanel* p = panel.get()) p->alpha = 1;
}

void LeftMenu::Hide() {
    if (UIPanel* p = panel.get()) p->alpha = 0;
}

void LeftMenu::OnAvailableProductsChange() {
    UISprite* sprite = logo.get();
    if (const DealerData::Series* series = DealerData::Series::current()) {
        if (sprite) {
            sprite->SetEnabled(true);
            // Without logo resources the empty reference replaces the previous series' logo.
            SpriteReference ref = logoResources ? logoResources->GetLogo(series->key) : SpriteReference{};
            sprite->atlas = ref.atlas;
            sprite->spriteName = ref.spriteName;
            // The width stays and the height follows the logo's proportions: a 400x100 logo on a
            // 200 wide sprite gets height 50. The check on width avoids a division by zero.
            if (const UISpriteData* data = sprite->GetAtlasSprite(); data && data->width > 0)
                sprite->SetHeight(static_cast<int>(static_cast<int64_t>(sprite->width()) * data->height / data->width));
        }
    } else if (sprite) {
        sprite->SetEnabled(false);
    }
    Object* menu = productMenu.get();
    // Setup is found by name, so this class needs no knowledge of the list's type. It also runs
    // when no series is current.
    if (const MethodInfo* setup = menu ? EventBase::FindMethod(menu, "Setup") : nullptr) setup->invoke(menu, CallArg{});
}

void LeftMenu::Reflect(Reflector& r) {
    WindowBase::Reflect(r);
    r.Field("logo", logo);
    r.Field("productMenu", productMenu);
    r.Field("logoResources", logoResources);
    r.Field("panel", panel);
    r.Method("Show", &LeftMenu::Show);
    r.Method("Hide", &LeftMenu::Hide);
}
