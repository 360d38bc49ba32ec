#pragma once
#include <string>

#include "platform/scene/Component.h"
#include "platform/scene/Event.h"
#include "platform/scene/Ref.h"
#include "platform/ui/IUIClickHandler.h"

class Dealer;
class GameObject;
class SerializedScene;

// A button bound to one stored room: a click opens that room in place of the
// customer's (asking first when theirs holds products), back in the room view
// of its series.
class LoadSceneButton : public Component, public IUIClickHandler {
    SKARVO_TYPE(LoadSceneButton, Component)

public:
    std::string sceneId;
    Ref<GameObject> arCamera;
    Ref<Dealer> dealer;
    Event<> onSuccess;

    void OnClick() override;
    // Fetches the stored room and puts it in place of the current one.
    void Load();
    // The room view after a stored room has been opened (also the gallery's).
    static void RestoreRoomView(const SerializedScene& scene, Dealer* dealer, GameObject* arCamera);

    void Reflect(Reflector& r) override;
};
