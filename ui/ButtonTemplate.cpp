/*
 * Turns one authored button into a pattern for lists. Awake fills in unset widget references from
 * the children and hides the object while it is a template; CreateCopy clones it, clears the
 * template flag and shows the clone.
 */
#include "ui/ButtonTemplate.h"

#include "platform/scene/GameObject.h"
#include "platform/scene/Reflector.h"
#include "platform/scene/World.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UISprite.h"
#include "platform/ui/UITexture.h"

SKARVO_DEFINE_TYPE(ButtonTemplate)

namespace {
template <class T>
void DefaultToChild(Ref<T>& field, GameObject* go) {
    // An authored reference wins. Otherwise the first match among the children is taken, inactive
    // ones included, and the field stays empty if there is none.
    if (field) return;
    std::vector<T*> found;
    go->GetComponentsInChildren(found, true);
    if (!found.empty()) field = found.front();
}
}  // namespace

void ButtonTemplate::Awake() {
    DefaultToChild(button, gameObject());
    DefaultToChild(sprite, gameObject());
    DefaultToChild(label, gameObject());
    DefaultToChild(texture, gameObject());
    if (isTemplate) gameObject()->SetActive(false);
}

ButtonTemplate* ButtonTemplate::CreateCopy(Transform* parent) {
    World* world = gameObject()->world();
    GameObject* clone = world->Instantiate(gameObject(), parent, false);
    // Position and scale are set again from the template, so the copy has the same local values
    // under a different parent.
    clone->transform()->SetLocalPosition(transform()->localPosition());
    clone->transform()->SetLocalScale(transform()->localScale());
    ButtonTemplate* copy = clone->GetComponent<ButtonTemplate>();
    // Cleared before the clone is activated, since Awake hides an object whose flag is still set.
    copy->isTemplate = false;
    clone->SetActive(true);
    // The hidden template's button shows its disabled look; the copy starts in the normal one.
    if (button && copy->button) copy->button->SetDefaultColor(button->defaultColor());
    return copy;
}

ButtonTemplate* ButtonTemplate::CreateCopy() {
    return CreateCopy(transform()->parent());
}

void ButtonTemplate::Reflect(Reflector& r) {
    Component::Reflect(r);
    r.Field("button", button);
    r.Field("sprite", sprite);
    r.Field("label", label);
    r.Field("texture", texture);
    r.Field("template", isTemplate);
}
