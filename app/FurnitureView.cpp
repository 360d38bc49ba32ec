/*
 * Walks the world's cameras, mesh renderers and interface roots and switches off those that would
 * spoil a picture of the products alone. Nothing here switches them back on.
 */
#include "app/FurnitureView.h"

#include "core/Product.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/World.h"
#include "platform/ui/UIRoot.h"

using StandardConfigurator::Product;

void FurnitureView::Apply(World& world) {
    Camera* main = Camera::main();
    for (Camera* camera : world.FindObjectsOfType<Camera>())
        if (camera != main) camera->SetEnabled(false);
    if (main) {
        main->clearColor = true;
        main->backgroundColor = kBackground;
    }
    // A mesh stays on when the search up its parents finds a Product.
    for (MeshRenderer* r : world.FindObjectsOfType<MeshRenderer>())
        if (!r->gameObject()->GetComponentInParent<Product>()) r->SetEnabled(false);
    for (UIRoot* root : world.FindObjectsOfType<UIRoot>())
        root->gameObject()->SetActive(false);
}
