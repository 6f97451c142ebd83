#pragma once
// A flat hit shape in the local x-y plane (z = 0) of its object: a closed polygon or a list of
// triangles. A pointer press on the world casts one ray from the world camera; the nearest enabled
// shape it crosses raises its onShoot, then the static onShootAnything, with the world point hit.
// Only shapes with an onShoot subscriber compete, unless onShootAnything has one: then every
// enabled shape does, and may hide those behind it. The pointer test runs at most once per tick
// of the World clock, and one press makes one shot.

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Math.h"
#include "engine/physics/Bounds.h"
#include "engine/render/CameraView.h"

class Shootable : public engine::Component {
 public:
  using Points = std::shared_ptr<std::vector<engine::Vec2>>;

  static constexpr int DEFAULT_EXTENTS = 20;

  // The shape; shared, not copied, by SetPoly.
  Points points;
  bool isTriangles = false;
  // Polygons only: a hit closer than this to an edge is pushed inward to it; 0 or less: no push.
  float safeDistance = -1;
  // Deactivates its object when made while a fight runs.
  bool disableInCombat = false;
  engine::Event<const engine::Vec3&> onShoot;

  static engine::Event<const engine::Vec3&>& onShootAnything();

  Shootable();
  ~Shootable() override;

  // World box around the local rectangle's four corners.
  engine::Bounds bounds() const;
  engine::Bounds localBounds() const;
  engine::Vec2 posMin() const { return m_posMin; }
  engine::Vec2 posMax() const { return m_posMax; }

  void ClearCallbacks() { onShoot.Clear(); }
  void SetPoly(Points poly);
  // Point i = vertices[indices[i]] scaled by (scale.x, scale.y).
  void SetTriangles(const std::vector<engine::Vec2>& vertices, const std::vector<uint16_t>& indices,
                    engine::Vec3 scale);
  void UpdateBounds();
  // Shape editing: the new array is not bounded again.
  void DeletePoint(int index);
  void InsertPoint(int index, engine::Vec3 posWorld);

  // The shot along a world ray: the nearest candidate wins.
  static void ShootAt(const engine::Ray& ray);
  // Raises the events as if the shape's centre had been shot (no scan, no enabled check).
  void FakeOnShoot();
  // The ray meets the shape's plane ahead of its origin inside the shape; posHit is the world point.
  static bool FDetectHit(const Shootable& shootable, const engine::Ray& ray, engine::Vec3& posHit);

  // The live shapes, in the order they were enabled.
  static const std::vector<Shootable*>& registry() { return s_aryShtable; }
  static void ResetStatics();

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void Start() override;
  void Update() override;
  void Reflect(engine::Reflector& r) override;

 protected:
  // The first activation: bounds the shape.
  virtual void OnFirstActivation();
  // The pointer test shared by every shape.
  static void PointerTest();

  engine::Vec2 m_posMin{0, 0};
  engine::Vec2 m_posMax{0, 0};

 private:
  bool FIsPointInside(engine::Vec2 pos, engine::Vec2& posOut) const;
  static bool FIsPointInTriangles(engine::Vec2 pos, const std::vector<engine::Vec2>& points);
  static bool FIsPointInPoly(engine::Vec2 pos, const std::vector<engine::Vec2>& points, float safeDistance,
                             engine::Vec2& posOut);
  static float GSideOfLine(engine::Vec2 ref, engine::Vec2 p0, engine::Vec2 p1);
  static float GCross2(engine::Vec2 a, engine::Vec2 b);

  static inline double s_tLastUpdate = -1;
  static inline bool s_fWasDragging = false;
  static inline std::vector<Shootable*> s_aryShtable;
};
