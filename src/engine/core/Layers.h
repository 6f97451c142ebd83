#pragma once
// The object layers live in engine/Layers.h; this name is kept for code that includes it here.

#include "engine/Layers.h"
