/*
 * Resolves the key at each Value() call, so the text is never stored here.
 */
#include "catalogue/DVarString.h"

#include "catalogue/CatalogueServices.h"
#include "platform/scene/Reflector.h"

std::string DVarString::Value() const { return CatalogueServices::GetText(key, fallback); }

void DVarString::Reflect(Reflector& r) {
    r.Field("key", key);
    r.Field("fallback", fallback);
}
