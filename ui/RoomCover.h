#pragma once
#include "platform/scene/Component.h"

// Marks a widget that hides the whole room when it is fully shown (the
// opaque backdrops of the loading screen and the start-up windows). While
// one does, the room's cameras are switched off, so a software renderer
// spends nothing on a view nobody sees.
class RoomCover : public Component {
    SKARVO_TYPE(RoomCover, Component)

public:
    // Whether a cover hides the room now.
    static bool RoomHidden();

    void LateUpdate() override;
    void OnDestroy() override;

private:
    bool Covers() const;
};
