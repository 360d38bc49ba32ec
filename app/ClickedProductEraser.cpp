/*
 * Keeps one selected product, fed by the catalogue's inspect hook, and erases it when the game's
 * erase handler fires. Awake fills the inspect and erase slots only if they are empty and notes
 * which ones it took, so OnDestroy can hand back exactly those. Each callback holds a Ref and
 * checks it before use, since a callback may be invoked after the component is gone.
 */
#include "app/ClickedProductEraser.h"

#include "catalogue/CatalogueServices.h"
#include "catalogue/SkarvoProduct.h"
#include "core/ClickManager.h"
#include "core/Game.h"

SKARVO_DEFINE_TYPE(ClickedProductEraser)

void ClickedProductEraser::Awake() {
    Ref<ClickedProductEraser> self = this;
    if (!CatalogueServices::inspectProduct) {
        CatalogueServices::inspectProduct = [self](SkarvoProduct* p) {
            if (ClickedProductEraser* e = self.get()) e->Select(p);
        };
        _ownsInspect = true;
    }
    // Escape, or a click on nothing, lets the selection go.
    _escapeHandler = StandardConfigurator::Game::AddEscapeHandler([self] {
        ClickedProductEraser* e = self.get();
        // With nothing selected the handler returns false, reporting that it did not use the key.
        if (!e || !e->selected()) return false;
        e->Select(nullptr);
        return true;
    });
    if (!StandardConfigurator::Game::HasEraseHandler()) {
        StandardConfigurator::Game::SetEraseHandler([self] {
            if (ClickedProductEraser* e = self.get()) e->EraseSelected();
        });
        _ownsErase = true;
    }
}

void ClickedProductEraser::Start() {
    Ref<ClickedProductEraser> self = this;
    if (auto* clicks = StandardConfigurator::ClickManager::instance)
        _clickNothing = clicks->onClickNothing.AddListener([self] {
            if (ClickedProductEraser* e = self.get()) e->Select(nullptr);
        });
}

void ClickedProductEraser::OnDestroy() {
    StandardConfigurator::Game::RemoveEscapeHandler(_escapeHandler);
    if (auto* clicks = StandardConfigurator::ClickManager::instance; clicks && _clickNothing)
        clicks->onClickNothing.RemoveListener(_clickNothing);
    // Clearing a slot that another owner filled would disable that owner's handler.
    if (_ownsInspect) CatalogueServices::inspectProduct = nullptr;
    if (_ownsErase) StandardConfigurator::Game::SetEraseHandler(nullptr);
    _ownsInspect = _ownsErase = false;
}

bool ClickedProductEraser::EraseSelected() {
    SkarvoProduct* p = _selected.get();
    if (!p || p->lockToParentProduct) return false;
    // The selection is dropped before erasing, so a repeated shortcut finds nothing to erase.
    _selected = nullptr;
    p->Erase();
    return true;
}
