/*
 * Frees the token when the last holder lets go of it.
 */
#include "platform/scene/LifeToken.h"

void LifeToken::Release() {
    if (--_refs == 0) delete this;
}
