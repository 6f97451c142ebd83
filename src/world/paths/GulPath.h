#pragma once
// A route over the ground of an area: its corner points (first the start, last the goal, y = 0)
// and its length as the path finder measured it.

#include <vector>

#include "engine/core/Math.h"

struct GulPath {
  std::vector<engine::Vec3> points;
  float length = 0;
};
