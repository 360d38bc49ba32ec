/*
 * Only the type definition lives here; mesh() is inline in the header.
 */
#include "platform/render/MeshFilter.h"

SKARVO_DEFINE_TYPE(MeshFilter)
