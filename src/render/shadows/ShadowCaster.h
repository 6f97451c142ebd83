#pragma once
// A projected shadow: a scene object with a mesh renderer (the shadow's colour and sorting) and
// a caster that, each time a shadow-casting light projects it, collects its source's geometry
// into one world-space mesh (a fan of triangles per convex polygon) and sets the shadow
// parameters: the light above the geometry's top, the ground and back-wall planes, the texture
// size. The projection itself runs here on the processor: every point is cast from the light
// onto the ground, or onto the back wall where the ground hit lies behind it, and the renderer
// shows the result. A caster whose source has nothing to draw hides its shadow for that frame
// and tries again at the next projection. The enabled casters are listed in casters(); a caster
// in a group (groupid not -1) is projected by its ShadowGroup, flattened onto the group's plane.

#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"

namespace engine {
class MeshRenderer;
class Texture;
struct Mesh;
}  // namespace engine

class ShadowCaster : public engine::Component {
 public:
  // One convex polygon of the source: world points, texture coordinates in texture pixels from
  // the top-left corner, the unit normal of the first three points (zero when degenerate), and
  // how many points are used.
  struct ShadowableObjectInfo {
    std::shared_ptr<engine::Texture> tex;
    std::vector<engine::Vec3> aPos;
    std::vector<engine::Vec2> aSt;
    engine::Vec3 nrm;
    int cPos = 0;
  };
  // A source drawn from its own mesh: the mesh's placement, its texture and the mesh.
  struct GPUShadowableObjectInfo {
    engine::Mat4 matrix;
    std::shared_ptr<engine::Texture> mat;
    std::shared_ptr<engine::Mesh> mesh;
  };
  // What the shadow's drawing reads, set at each projection.
  struct ShadowParams {
    engine::Vec4 mainTexScaleOffset{1, 1, 0, 0};
    engine::Vec4 lightPos;
    engine::Vec4 groundPlane;
    engine::Vec4 wallPlane;
    engine::Vec4 texSize;
    engine::Mat4 localToWorld;
  };

  // Planes as (nx, ny, nz, d) with n . p + d = 0.
  static constexpr engine::Vec4 GROUND_PLANE{0, 1, 0, 0};
  // The back wall: upright at z 384 when the main component asks for it, else leaning back by
  // the area camera's tilt (12 degrees without an area).
  static engine::Vec4 VecWallPlane();
  // Where a world point's shadow falls from the light: on the ground, or on the wall where the
  // ground hit lies behind it (or the ray never comes down). The point itself when it is not
  // beyond the light.
  static engine::Vec3 ProjectPoint(engine::Vec3 light, engine::Vec3 p, engine::Vec4 ground, engine::Vec4 wall);

  // The enabled casters, in the order they were enabled.
  static const std::vector<ShadowCaster*>& casters();
  // The index arrays kept for reuse.
  static const std::vector<std::vector<int>>& indexCache();
  // An index array for m indices from the cache: the shortest of length m .. 3m/2, else a new
  // one of exactly m kept in the cache.
  static const std::vector<int>& IndexArrayFor(const std::vector<int>& indices);

  // The highest world height of the geometry at the last projection.
  float yMax = 0;
  // The group the caster belongs to; -1 for none.
  int groupid = -1;

  virtual int CShadow() = 0;
  virtual void GetShadowInfo(int index, ShadowableObjectInfo& info) = 0;
  virtual bool FTryGetGPUShadowInfo(GPUShadowableObjectInfo& /*info*/) { return false; }

  // Projection from a light; the second form first moves the points onto the plane
  // (n . p = w, as (nx, ny, nz, w)) along its normal.
  void Project(engine::Vec3 light);
  void Project(engine::Vec3 light, engine::Vec4 plane);

  const ShadowParams& params() const { return m_params; }
  // The collected geometry in world space, none before the first collected projection.
  const std::shared_ptr<engine::Mesh>& mesh() const { return m_mesh; }
  // The shadow as shown this frame: false while the source has nothing to draw.
  bool shown() const { return m_fShown; }
  engine::MeshRenderer* shadowRenderer() const;

  void Start() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  ~ShadowCaster() override;

 private:
  void ProjectInternal(engine::Vec3 light, const engine::Vec4* plane);
  void Show(bool fShow);
  // Casts the points of a mesh (placed by the parameters' matrix) into the renderer's mesh.
  void Shade(const engine::Mesh& source);
  void Unlist();

  ShadowParams m_params;
  std::shared_ptr<engine::Mesh> m_mesh;
  std::shared_ptr<engine::Mesh> m_meshShown;
  std::shared_ptr<engine::Mesh> m_meshOwn;  // the collected geometry's own mesh
  bool m_fShown = true;
  bool m_fListed = false;
};
