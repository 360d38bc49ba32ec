#pragma once
#include "platform/scene/Asset.h"

namespace StandardConfigurator {

// A shared data asset that many scene objects can point at.
class TypedVariable : public Asset {
    SKARVO_TYPE(TypedVariable, Asset)
};

}  // namespace StandardConfigurator
