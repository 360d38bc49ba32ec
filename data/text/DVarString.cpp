/*
 * Looks the key up at every call and keeps no result.
 */
#include "data/text/DVarString.h"

#include "data/text/DVar.h"

std::string DVarString::Value() const { return DVar::GetString(key, fallback); }
