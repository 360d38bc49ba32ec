/*
 * Returns the version text fixed at compile time, "0.0.0" unless the build defines SKARVO_VERSION.
 */
#include "platform/system/AppVersion.h"

#ifndef SKARVO_VERSION
#define SKARVO_VERSION "0.0.0"
#endif

std::string AppVersion::Get() {
    return SKARVO_VERSION;
}
