#pragma once
// A triangle mesh in local space: positions, texture coordinates (0..1, v down the texture),
// optional vertex colours and the triangle index list.

#include <vector>

#include "engine/render/RenderMath.h"

namespace engine {

struct Mesh {
  std::vector<Vec3> vertices;
  std::vector<Vec2> uv;         // one per vertex, or empty (all 0)
  std::vector<Color> colors;    // one per vertex, or empty (all white)
  std::vector<int> triangles;   // three indices per triangle

  void Clear() {
    vertices.clear();
    uv.clear();
    colors.clear();
    triangles.clear();
  }
};

}  // namespace engine
