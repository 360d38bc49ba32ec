#pragma once
#include "platform/scene/Asset.h"

namespace StandardConfigurator {

// A kind of surface ("wall", "floor"); compared by identity.
class SurfaceType : public Asset {
    SKARVO_TYPE(SurfaceType, Asset)
};

}  // namespace StandardConfigurator
