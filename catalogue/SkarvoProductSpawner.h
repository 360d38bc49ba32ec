#pragma once
#include "core/ProductSpawner.h"

// The catalogue menu's spawner: a template that carries a ready-made group
// (`spawnInstead`) creates that group instead of a single clone, and the
// ongoing drag moves the group's first product, with the rest on it.
class SkarvoProductSpawner : public StandardConfigurator::ProductSpawner {
    SKARVO_TYPE(SkarvoProductSpawner, ProductSpawner)

public:
    void Spawn() override;
};
