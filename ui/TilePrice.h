#pragma once
#include <cstddef>
#include <string>

#include "platform/scene/Component.h"
#include "platform/scene/Ref.h"

class Pricelist;
class SkarvoProduct;
class UILabel;

// The price under a menu tile's name, from the price list once it is in:
// "from" the lowest of the materials the product is offered in when they
// cost differently.
class TilePrice : public Component {
    SKARVO_TYPE(TilePrice, Component)

public:
    Ref<SkarvoProduct> product;
    Ref<UILabel> label;
    std::string name;

    void Update() override;

    // The lowest price of placing `templ` (with the products it arrives with) over its
    // offered materials, and whether another costs more; false when the list prices none.
    static bool Lowest(SkarvoProduct& templ, const Pricelist& list, int32_t& lowest, bool& varies);
    // What the tile shows under the name; empty when the product has no price.
    static std::string Text(SkarvoProduct& templ, const Pricelist* list);

private:
    const Pricelist* _list = nullptr;
    size_t _prices = static_cast<size_t>(-1);
    std::string _valuta;
};
