#pragma once
// Longer names for the engine's vector types, with the colour and rectangle types beside them.

#include "engine/Rect.h"
#include "engine/core/Math.h"

namespace engine {

using Vector2 = Vec2;
using Vector3 = Vec3;

}  // namespace engine
