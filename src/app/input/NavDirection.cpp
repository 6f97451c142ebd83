/*
 * Maps each direction to a fixed axis vector with y growing upward, and falls back to zero for
 * unlisted values.
 */
#include "app/input/NavDirection.h"

namespace NavDirectionMethods {

engine::Vector2 ToNormal(NavDirection nav) {
  switch (nav) {
    case NavDirection::Left: return {-1.0f, 0.0f};
    case NavDirection::Right: return {1.0f, 0.0f};
    case NavDirection::Up: return {0.0f, 1.0f};
    case NavDirection::Down: return {0.0f, -1.0f};
    default: return {0.0f, 0.0f};
  }
}

}  // namespace NavDirectionMethods
