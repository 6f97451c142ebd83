/*
 * Answers the path finders' questions in two ways: from the engine's live colliders, player and
 * area, or from a fixed list of boxes. Both forms hand obstacles back as centre and half sizes.
 * The fixed list does its own ray test, where FRaycast keeps the nearest of the distances
 * DistanceToBox returns.
 */
#include "world/paths/PathQueries.h"

#include <algorithm>
#include <cmath>

#include "data/constants/WorldConstants.h"
#include "engine/physics/Collider.h"
#include "world/areas/Waa.h"
#include "world/player/PlayerController.h"
#include "engine/physics/Physics.h"

namespace {
// Built on first use and kept until the program ends, so the reference Null hands out stays valid.
PathQueriesPhysics& DefaultQueries() {
  static PathQueriesPhysics queries;
  return queries;
}

PathQueries::Box BoxFromBounds(const engine::Bounds& b) { return {b.center, b.extents}; }
}  // namespace

std::vector<PathQueries::Box> PathQueriesPhysics::ObstacleBoxes() {
  std::vector<Box> boxes;
  for (const engine::Collider* c : engine::Collider::liveColliders())
    if (!c->isTrigger && c->layer() == WorldConstants::COLLIDER_LAYER) boxes.push_back(BoxFromBounds(c->bounds()));
  return boxes;
}

uint64_t PathQueriesPhysics::ObstacleChanges() { return engine::Collider::liveChanges(); }

std::optional<engine::Vec2> PathQueriesPhysics::PlayerSize() {
  if (PlayerController* player = PlayerController::instance) return player->playerSize;
  return std::nullopt;
}

std::optional<engine::Vec2> PathQueriesPhysics::AreaEdges() {
  if (Waa* waa = Waa::instance; waa && waa->isLoaded()) return engine::Vec2(waa->leftEdge, waa->rightEdge);
  return std::nullopt;
}

// hit is written only when the ray meets something; on false the caller's box is unchanged.
bool PathQueriesPhysics::FRaycast(engine::Vec3 origin, engine::Vec3 direction, float maxDistance, Box& hit) {
  engine::RaycastHit rh;
  if (!engine::Physics::Raycast(origin, direction, rh, maxDistance, WorldConstants::COLLIDER_LAYER_MASK)) return false;
  hit = BoxFromBounds(rh.bounds);
  return true;
}

PathQueries& PathQueries::Null() { return DefaultQueries(); }

// Intersects the ray's distance intervals between the box's faces, axis by axis. From (0,1,0)
// along +x, a box centred at (5,1,0) with extents 1 gives 4 to 6 in x and no limit in y or z, so
// the result is 4.
std::optional<float> PathQueriesBoxes::DistanceToBox(engine::Vec3 origin, engine::Vec3 direction, const Box& box) {
  const float o[3] = {origin.x, origin.y, origin.z};
  const float d[3] = {direction.x, direction.y, direction.z};
  const float lo[3] = {box.center.x - box.extents.x, box.center.y - box.extents.y, box.center.z - box.extents.z};
  const float hi[3] = {box.center.x + box.extents.x, box.center.y + box.extents.y, box.center.z + box.extents.z};
  bool inside = true;
  float tIn = 0, tOut = std::numeric_limits<float>::infinity();
  for (int a = 0; a < 3; ++a) {
    if (o[a] <= lo[a] || o[a] >= hi[a]) inside = false;
    // A ray parallel to this axis would divide by nearly zero; it either misses the box or leaves
    // the interval as it is.
    if (std::abs(d[a]) < 1e-12f) {
      if (o[a] < lo[a] || o[a] > hi[a]) return std::nullopt;
      continue;
    }
    float t0 = (lo[a] - o[a]) / d[a], t1 = (hi[a] - o[a]) / d[a];
    if (t0 > t1) std::swap(t0, t1);
    tIn = std::max(tIn, t0);
    tOut = std::min(tOut, t1);
  }
  // tIn starts at 0, so a box wholly behind the origin has a negative tOut and fails here; equal
  // values are a graze and still hit.
  if (inside || tIn > tOut) return std::nullopt;
  return tIn;
}

bool PathQueriesBoxes::FRaycast(engine::Vec3 origin, engine::Vec3 direction, float maxDistance, Box& hit) {
  float best = std::numeric_limits<float>::infinity();
  bool found = false;
  for (const Box& b : boxes) {
    std::optional<float> t = DistanceToBox(origin, direction, b);
    if (t && *t <= maxDistance && *t < best) {
      best = *t;
      hit = b;
      found = true;
    }
  }
  return found;
}
