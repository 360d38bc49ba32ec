/*
 * Registers the type; its constant answer is defined in the header.
 */
#include "catalogue/VarenrIgnore.h"

SKARVO_DEFINE_TYPE(VarenrIgnore)
