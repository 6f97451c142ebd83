#pragma once
// Navigation directions of the interface, with their unit vectors.

#include <cstdint>

#include "engine/Vector.h"

enum class NavDirection : int32_t { None = 0, Left = 1, Right = 2, Up = 3, Down = 4 };

namespace NavDirectionMethods {

// Left (-1, 0), Right (1, 0), Up (0, 1), Down (0, -1); (0, 0) for None and any other value.
engine::Vector2 ToNormal(NavDirection nav);

}  // namespace NavDirectionMethods
