#pragma once
// Physics queries and trigger contacts over the live colliders (engine/physics/Collider.h).
//
// Each frame, before Update, Simulate finds every overlapping pair of colliders of which at
// least one is a trigger (a sweep and prune along the axis where the boxes spread most, so the
// cost follows the colliders and their overlaps, not their square) and tells both objects'
// components of each pair that began (OnTriggerEnter) or ended (OnTriggerExit) since the last
// frame. Touching boxes overlap. A pair ends when the boxes part or when either collider is
// disabled; a destroyed collider's pairs end without notice.

#include <cstdint>
#include <limits>
#include <vector>

#include "engine/physics/Bounds.h"

namespace engine {

class Collider;

struct RaycastHit {
  Collider* collider = nullptr;
  Vec3 point;
  float distance = 0;
  Bounds bounds;  // the collider's world box
};

class Physics {
 public:
  static constexpr unsigned AllLayers = 0xffffffffu;

  // The first collider on a layer of layerMask that the ray meets within maxDistance (triggers
  // included). Faces count as part of the box: a ray that only grazes a face or an edge hits, and
  // a ray that starts on a face hits at distance 0 whichever way it points; a ray that starts
  // strictly inside a box does not hit that box. A zero direction hits nothing.
  static bool Raycast(Vec3 origin, Vec3 direction, RaycastHit& hit,
                      float maxDistance = std::numeric_limits<float>::infinity(), unsigned layerMask = AllLayers);

  // The solid (non-trigger) colliders on layers of layerMask whose box lies within radius of
  // center, touching included; a radius of 0 or less tests the point alone.
  static std::vector<Collider*> OverlapSphere(Vec3 center, float radius, unsigned layerMask = AllLayers);
  static bool CheckSphere(Vec3 center, float radius, unsigned layerMask = AllLayers);

  // The frame's trigger step (called by the engine's frame).
  static void Simulate();
  // The pairs that overlapped at the last step, as (collider, collider).
  static size_t triggerPairCount();
  // Forgets every pair without notices (tests, scene resets).
  static void Reset();

  // Overlapping pairs with at least one trigger among these boxes, each as (lower index, higher
  // index) into the list; the broad phase of Simulate, open for tests and benchmarks.
  struct Candidate {
    Bounds bounds;
    bool trigger = false;
  };
  static void FindTriggerPairs(const std::vector<Candidate>& boxes, std::vector<std::pair<int, int>>& out);
};

void RegisterPhysicsComponents();

}  // namespace engine
