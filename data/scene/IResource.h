#pragma once
// The registry interface lives with the furniture layer, whose templates and
// materials implement it.
#include "catalogue/IResource.h"
