#pragma once
#include "core/Command.h"
#include "platform/scene/Ref.h"

class SkarvoMaterial;
class SkarvoProduct;

// A material choice made by the user, as an undo step.
class SwapMaterialCommand : public StandardConfigurator::Command {
public:
    SwapMaterialCommand(SkarvoProduct* product, SkarvoMaterial* from, SkarvoMaterial* to);

    Ref<SkarvoProduct> product;
    Ref<SkarvoMaterial> from;
    Ref<SkarvoMaterial> to;

    void Undo() override;
    void Redo() override;
};
