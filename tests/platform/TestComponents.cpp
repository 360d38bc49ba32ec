/*
 * Defines the test component types and holds Recorder's shared journal.
 */
#include "TestComponents.h"

SKARVO_DEFINE_TYPE(Recorder)
SKARVO_DEFINE_TYPE(Holder)
SKARVO_DEFINE_TYPE(SpecialHolder)

std::vector<std::string>& Recorder::journal() {
    static std::vector<std::string> j;
    return j;
}
