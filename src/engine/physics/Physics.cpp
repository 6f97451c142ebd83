/*
 * Answers ray and sphere queries and reports trigger entries and exits. The queries walk the live
 * colliders and compute their world boxes on the spot, so they see objects where they stand now.
 * Simulate finds the overlapping pairs, compares them with those kept from its previous run and
 * notifies both sides of each difference. Reset forgets the kept pairs, so overlaps that still
 * exist are reported as entries by the next Simulate.
 */
#include "engine/physics/Physics.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <string>

#include "engine/Layers.h"
#include "engine/Log.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/core/Reflect.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Collider.h"
#include "engine/core/Resets.h"

namespace {
// Initialising this constant is what registers the reset.
const bool s_registeredReset = engine::Resets::Register(&engine::Physics::Reset);
}  // namespace

namespace engine {

namespace {

// Pairs outlive the call that found them, so they hold Refs, which can be tested after a collider
// is destroyed, and not raw pointers.
struct Pair {
  uint64_t key = 0;  // lower instance id in the high half
  Ref<Collider> a, b;
};

std::vector<Pair>& Pairs() {
  static std::vector<Pair> pairs;
  return pairs;
}

uint64_t PairKey(const Collider* a, const Collider* b) {
  auto ia = static_cast<uint32_t>(a->GetInstanceID()), ib = static_cast<uint32_t>(b->GetInstanceID());
  // Ordering the ids gives one key for both orders: ids 7 and 3 make 3 in the high half and 7 in
  // the low half either way.
  if (ia > ib) std::swap(ia, ib);
  return (static_cast<uint64_t>(ia) << 32) | ib;
}

bool OnMask(const Collider* c, unsigned mask) { return (Layers::Mask(c->layer()) & mask) != 0; }

// Entry distance of a ray into a box (slab test, faces included); negative when the ray starts
// inside, none (false) when it misses.
bool RayBox(Vec3 o, Vec3 d, const Bounds& b, float& tEnter) {
  Vec3 lo = b.min(), hi = b.max();
  // t0 is the latest entry and t1 the earliest exit over the axes so far; the ray misses once t0
  // passes t1.
  float t0 = -std::numeric_limits<float>::infinity(), t1 = std::numeric_limits<float>::infinity();
  const float os[3] = {o.x, o.y, o.z}, ds[3] = {d.x, d.y, d.z}, los[3] = {lo.x, lo.y, lo.z}, his[3] = {hi.x, hi.y, hi.z};
  for (int i = 0; i < 3; ++i) {
    // A ray parallel to this pair of faces can't be divided by its zero component; it misses
    // unless it starts between them.
    if (ds[i] == 0.0f) {
      if (os[i] < los[i] || os[i] > his[i]) return false;
      continue;
    }
    float a = (los[i] - os[i]) / ds[i], c = (his[i] - os[i]) / ds[i];
    // A ray in the negative direction meets the high face first.
    if (a > c) std::swap(a, c);
    t0 = std::max(t0, a);
    t1 = std::min(t1, c);
    if (t0 > t1) return false;
  }
  // The whole box lies behind the origin.
  if (t1 < 0) return false;
  tEnter = t0;
  return true;
}

// Origin strictly inside the box (not on a face).
bool StrictlyInside(Vec3 p, const Bounds& b) {
  Vec3 lo = b.min(), hi = b.max();
  return p.x > lo.x && p.x < hi.x && p.y > lo.y && p.y < hi.y && p.z > lo.z && p.z < hi.z;
}

void Notify(Collider& self, Collider& other, bool enter) {
  GameObject& go = self.gameObject();
  // Handlers may add, remove or destroy components, so the loop runs over its own list of Refs and
  // checks each again before the call.
  std::vector<Ref<Component>> targets;
  for (const auto& c : go.components()) targets.emplace_back(c.get());
  Ref<Collider> otherRef(&other);
  for (auto& ref : targets) {
    Component* c = ref.get();
    if (!c || !c->isActiveAndEnabled() || !otherRef) continue;
    // A handler that throws is logged, and the remaining components still get their call.
    try {
      if (enter)
        c->OnTriggerEnter(*otherRef);
      else
        c->OnTriggerExit(*otherRef);
    } catch (const std::exception& e) {
      Log::Error(std::string(enter ? "OnTriggerEnter" : "OnTriggerExit") + " failed on [" + go.name() + "]: " + e.what());
    }
  }
}

}  // namespace

bool Physics::Raycast(Vec3 origin, Vec3 direction, RaycastHit& hit, float maxDistance, unsigned layerMask) {
  // With unit length, t is a distance in world units and compares directly with maxDistance.
  Vec3 d = direction.Normalized();
  if (d == Vec3{}) return false;
  bool found = false;
  float best = maxDistance;
  for (Collider* c : Collider::liveColliders()) {
    if (!OnMask(c, layerMask)) continue;
    Bounds b = c->bounds();
    float t = 0;
    if (!RayBox(origin, d, b, t)) continue;
    if (StrictlyInside(origin, b)) continue;
    t = std::max(t, 0.0f);  // a ray that starts on a face meets the box where it starts
    // Of equally near boxes the one enabled first wins. The found test lets a first hit at exactly
    // maxDistance count.
    if (t > best || (found && t == best)) continue;
    best = t;
    found = true;
    hit.collider = c;
    hit.distance = t;
    hit.point = origin + d * t;
    hit.bounds = b;
  }
  return found;
}

std::vector<Collider*> Physics::OverlapSphere(Vec3 center, float radius, unsigned layerMask) {
  std::vector<Collider*> out;
  float r2 = radius > 0 ? radius * radius : 0.0f;
  for (Collider* c : Collider::liveColliders()) {
    // Triggers are left out here, while Raycast reports them too.
    if (c->isTrigger || !OnMask(c, layerMask)) continue;
    Bounds b = c->bounds();
    // A radius of zero or less asks which boxes contain the point.
    if (radius <= 0) {
      if (b.Contains(center)) out.push_back(c);
      continue;
    }
    // The nearest point is the centre itself when it lies in the box, so the distance is then 0. A
    // sphere that just touches a box counts.
    Vec3 d = b.ClosestPoint(center) - center;
    if (Vec3::Dot(d, d) <= r2) out.push_back(c);
  }
  return out;
}

bool Physics::CheckSphere(Vec3 center, float radius, unsigned layerMask) {
  return !OverlapSphere(center, radius, layerMask).empty();
}

// Gives each overlapping pair with at least one trigger once, as indexes into boxes with the
// smaller first.
void Physics::FindTriggerPairs(const std::vector<Candidate>& boxes, std::vector<std::pair<int, int>>& out) {
  out.clear();
  const size_t n = boxes.size();
  if (n < 2) return;
  // Sweep along the axis on which the centres spread most.
  Vec3 lo = boxes[0].bounds.center, hi = lo;
  for (const auto& c : boxes) {
    Vec3 p = c.bounds.center;
    lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
    hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
  }
  Vec3 spread = hi - lo;
  // A spread of (10, 2, 5) picks x; on a tie x goes before y and y before z.
  int axis = spread.x >= spread.y && spread.x >= spread.z ? 0 : (spread.y >= spread.z ? 1 : 2);
  auto along = [axis](Vec3 v) { return axis == 0 ? v.x : (axis == 1 ? v.y : v.z); };

  struct Item {
    float lo, hi;
    int index;
  };
  std::vector<Item> items;
  items.reserve(n);
  for (size_t i = 0; i < n; ++i) {
    const Bounds& b = boxes[i].bounds;
    items.push_back({along(b.min()), along(b.max()), static_cast<int>(i)});
  }
  std::sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
    // Equal starts fall back to the index, so the order doesn't depend on the sort.
    return a.lo < b.lo || (a.lo == b.lo && a.index < b.index);
  });
  std::vector<const Item*> active;
  for (const Item& it : items) {
    // Items come in order of lo, so a box that ends before this one starts can't meet a later one
    // either. The comparison is strict because touching boxes intersect.
    std::erase_if(active, [&it](const Item* a) { return a->hi < it.lo; });
    const Candidate& ci = boxes[static_cast<size_t>(it.index)];
    for (const Item* a : active) {
      const Candidate& ca = boxes[static_cast<size_t>(a->index)];
      if (!ci.trigger && !ca.trigger) continue;
      if (!ci.bounds.Intersects(ca.bounds)) continue;
      out.emplace_back(std::min(it.index, a->index), std::max(it.index, a->index));
    }
    active.push_back(&it);
  }
}

void Physics::Simulate() {
  const auto& live = Collider::liveColliders();
  // The indexes FindTriggerPairs returns refer to boxes, which runs parallel to this copy.
  std::vector<Collider*> colliders(live.begin(), live.end());
  std::vector<Candidate> boxes;
  boxes.reserve(colliders.size());
  for (Collider* c : colliders) boxes.push_back({c->bounds(), c->isTrigger});
  std::vector<std::pair<int, int>> found;
  FindTriggerPairs(boxes, found);

  std::vector<Pair> now;
  now.reserve(found.size());
  for (auto [i, j] : found) {
    Collider* a = colliders[static_cast<size_t>(i)];
    Collider* b = colliders[static_cast<size_t>(j)];
    now.push_back({PairKey(a, b), Ref<Collider>(a), Ref<Collider>(b)});
  }
  std::sort(now.begin(), now.end(), [](const Pair& x, const Pair& y) { return x.key < y.key; });

  // Compare with the last frame's pairs (both sorted by key).
  std::vector<Pair> entered, exited;
  auto& before = Pairs();
  size_t p = 0, q = 0;
  // Merges the two sorted lists: with keys 1, 2 before and 2, 3 now, 1 has exited, 3 has entered
  // and 2 causes no call. A collider disabled since the last run is no longer live, so its pairs
  // count as exited.
  while (p < before.size() || q < now.size()) {
    if (q == now.size() || (p < before.size() && before[p].key < now[q].key)) {
      exited.push_back(before[p++]);
    } else if (p == before.size() || now[q].key < before[p].key) {
      entered.push_back(now[q++]);
    } else {
      ++p;
      ++q;
    }
  }
  // Stored before the handlers run, so a handler that calls Reset or triggerPairCount works on the
  // new pairs.
  before = std::move(now);

  for (auto& pair : exited) {
    if (!pair.a || !pair.b) continue;  // destroyed: no one to tell, or nothing to name
    Notify(*pair.a, *pair.b, false);
    // The first call may have destroyed either collider, so both are checked again.
    if (pair.a && pair.b) Notify(*pair.b, *pair.a, false);
  }
  for (auto& pair : entered) {
    if (!pair.a || !pair.b) continue;
    Notify(*pair.a, *pair.b, true);
    if (pair.a && pair.b) Notify(*pair.b, *pair.a, true);
  }
}

size_t Physics::triggerPairCount() { return Pairs().size(); }

void Physics::Reset() { Pairs().clear(); }

void RegisterPhysicsComponents() { ComponentRegistry::Register<BoxCollider>("BoxCollider"); }

}  // namespace engine
