/*
 * Asks the text slot afresh on each Value() call and keeps no resolved text.
 */
#include "catalogue/CatalogueText.h"

#include "catalogue/CatalogueServices.h"
#include "platform/scene/Reflector.h"

std::string CatalogueText::Value() const { return CatalogueServices::GetText(key, fallback); }

void CatalogueText::Reflect(Reflector& r) {
    r.Field("key", key);
    r.Field("fallback", fallback);
}
