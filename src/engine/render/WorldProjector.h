#pragma once
// Projects world triangles through a camera onto its picture, on the CPU: clipped at the near
// plane (what lies behind the camera is dropped), cut into smaller triangles where their depth
// varies so that the renderer's affine texture mapping stays within a pixel of the true
// perspective, and dropped when edge-on, beyond the far plane or off the picture. Flat upright
// triangles (one world depth at every corner, as the area's tiles and sprites are) stay whole: the
// camera's small tilt leaves their depth nearly even, and cutting them costs far more than it shows.

#include <cstddef>
#include <vector>

#include "engine/render/CameraView.h"
#include "engine/render/RenderMath.h"

namespace engine {

struct WorldVertex {
  Vec3 position;
  Vec2 uv;  // 0..1, v down the texture
  Color color = render::kWhite;
};

// A vertex on the picture: pixels from the top-left corner.
struct ScreenVertex {
  float x = 0, y = 0;
  Color color = render::kWhite;
  float u = 0, v = 0;
};

class WorldProjector {
 public:
  static constexpr int MAX_SUBDIVISIONS = 16;

  explicit WorldProjector(const CameraView& camera) : m_camera(camera), m_scale(camera.PixelScale()) {}

  // Appends the visible parts of the indexed triangles to `out` as independent triangles (three
  // vertices each, in order). Returns the number of triangles appended.
  int AddTriangles(const WorldVertex* vertices, std::size_t vertexCount, const int* indices, std::size_t indexCount,
                   std::vector<ScreenVertex>& out) const;
  // A quad given by its corners in order around its edge.
  int AddQuad(const WorldVertex corners[4], std::vector<ScreenVertex>& out) const;

  // How many times each edge of a triangle is cut, from its size and depths in camera space.
  int SubdivisionsFor(const Vec3 camera[3]) const;

 private:
  struct CamVertex {
    Vec3 p;
    Vec2 uv;
    Color color;
  };
  int AddCameraTriangle(const CamVertex tri[3], bool upright, std::vector<ScreenVertex>& out) const;
  int EmitClipped(const CamVertex tri[3], std::vector<ScreenVertex>& out) const;

  const CameraView& m_camera;
  float m_scale;  // the camera's pixel scale, worked out once
};

}  // namespace engine
