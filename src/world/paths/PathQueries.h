#pragma once
// What the path finders ask of the area's physics: the boxes of the obstacle colliders, the first
// obstacle collider a ground ray meets, the player's footprint and the area's edges. The default
// reads the engine's live solid colliders of the collider layer; tests may install a fixed set of
// boxes instead.

#include <cstdint>
#include <optional>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/ServiceSlot.h"

class PathQueries : public engine::ServiceSlot<PathQueries> {
 public:
  // An axis-aligned world box as centre and half sizes.
  struct Box {
    engine::Vec3 center;
    engine::Vec3 extents;
  };

  virtual ~PathQueries() = default;

  // The world boxes of the colliders that block walking in the current area.
  virtual std::vector<Box> ObstacleBoxes() = 0;
  // A count that changes whenever the obstacle colliders may have come or gone.
  virtual uint64_t ObstacleChanges() = 0;
  // The first collider of the collider layer met by the ray from origin along the unit direction
  // within maxDistance; its box goes to hit.
  virtual bool FRaycast(engine::Vec3 origin, engine::Vec3 direction, float maxDistance, Box& hit) = 0;
  // The player's footprint (width in x, depth in z) when a player stands in the area.
  virtual std::optional<engine::Vec2> PlayerSize() = 0;
  // The area's left and right edges in x when an area is loaded.
  virtual std::optional<engine::Vec2> AreaEdges() = 0;

  // In force until a test installs another: the engine's physics (PathQueriesPhysics).
  static PathQueries& Null();
};

// The engine's physics: every enabled solid collider of the collider layer is an obstacle.
class PathQueriesPhysics : public PathQueries {
 public:
  std::vector<Box> ObstacleBoxes() override;
  // The engine's count of colliders enabled and disabled.
  uint64_t ObstacleChanges() override;
  bool FRaycast(engine::Vec3 origin, engine::Vec3 direction, float maxDistance, Box& hit) override;
  // The player controller's footprint, when one exists.
  std::optional<engine::Vec2> PlayerSize() override;
  // The loaded area's left and right edges; none while no area is loaded.
  std::optional<engine::Vec2> AreaEdges() override;
};

// A fixed set of boxes answering the queries directly, for tests and benchmarks.
class PathQueriesBoxes : public PathQueries {
 public:
  std::vector<Box> boxes;
  uint64_t changes = 0;  // a test raises it where colliders would have come or gone
  std::optional<engine::Vec2> playerSize;
  std::optional<engine::Vec2> areaEdges;

  std::vector<Box> ObstacleBoxes() override { return boxes; }
  uint64_t ObstacleChanges() override { return changes; }
  bool FRaycast(engine::Vec3 origin, engine::Vec3 direction, float maxDistance, Box& hit) override;
  std::optional<engine::Vec2> PlayerSize() override { return playerSize; }
  std::optional<engine::Vec2> AreaEdges() override { return areaEdges; }

  // The distance along the ray at which it enters the box, or none; as the engine's ray, a ray
  // starting strictly inside the box does not hit it, one grazing a face or starting on one does.
  static std::optional<float> DistanceToBox(engine::Vec3 origin, engine::Vec3 direction, const Box& box);
};
