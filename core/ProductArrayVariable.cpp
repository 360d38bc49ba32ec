/*
 * Registers the list variable's type together with that of its base TypedVariable, and reflects
 * the list after the base.
 */
#include "core/ProductArrayVariable.h"

#include "core/Product.h"

namespace StandardConfigurator {

SKARVO_DEFINE_TYPE(TypedVariable)
SKARVO_DEFINE_TYPE(ProductArrayVariable)

void ProductArrayVariable::Reflect(Reflector& r) {
    TypedVariable::Reflect(r);
    r.Field("value", value);
}

}  // namespace StandardConfigurator
