/*
 * Undo and redo both go through the product's ChangeMaterial, with the old or the new material;
 * once the product is gone, both do nothing.
 */
#include "catalogue/SwapMaterialCommand.h"

#include "catalogue/SkarvoMaterial.h"
#include "catalogue/SkarvoProduct.h"

SwapMaterialCommand::SwapMaterialCommand(SkarvoProduct* product, SkarvoMaterial* from, SkarvoMaterial* to)
    : product(product), from(from), to(to) {}

void SwapMaterialCommand::Undo() {
    if (SkarvoProduct* p = product.get()) p->ChangeMaterial(from.get(), true);
}

void SwapMaterialCommand::Redo() {
    if (SkarvoProduct* p = product.get()) p->ChangeMaterial(to.get(), true);
}
