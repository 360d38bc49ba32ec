/*
 * Makes a list of product references available as a variable, with ProductArrayReference as the
 * type through which other code refers to it.
 */
#pragma once
#include <vector>

#include "core/TypedReference.h"
#include "core/TypedVariable.h"

namespace StandardConfigurator {

// A forward declaration is enough, as the header only names Ref<Product>.
class Product;

// A shared list of template products.
class ProductArrayVariable : public TypedVariable {
    SKARVO_TYPE(ProductArrayVariable, TypedVariable)

public:
    std::vector<Ref<Product>> value;
    void Reflect(Reflector& r) override;
};

using ProductArrayReference = TypedReference<std::vector<Ref<Product>>, ProductArrayVariable>;

}  // namespace StandardConfigurator
