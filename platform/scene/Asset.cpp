#include "platform/scene/Asset.h"

SKARVO_DEFINE_TYPE(Asset)

bool skarvo_detail::IsAssetType(const TypeInfo* base) {
    // By name: this also runs while Asset's own record is being built.
    for (const TypeInfo* t = base; t; t = t->base())
        if (t->name() == "Asset") return true;
    return false;
}
