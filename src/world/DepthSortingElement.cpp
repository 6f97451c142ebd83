/*
 * Gives world renderers their sorting layer and order in two phases. First LateStep, at most once
 * a frame for each element, lets UpdateSelf collect the element's renderers, set their layer and,
 * unless retainZ is set, flatten them. Then UpdateAll sorts each group by depth and numbers the
 * collected renderers, so an element with nothing collected gets no numbers. Start and OnDestroy
 * maintain the group lists, which hold raw pointers, so an element must leave them before it dies.
 */
#include "world/DepthSortingElement.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "app/ClockState.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderComponent.h"
#include "render/RenderServices.h"
#include "world/DepthSortingManager.h"

using engine::Vec3;

const std::array<std::string, 8> DepthSortingElement::s_mpDgroupLayerName = {
    "Background", "Terrain", "Elements", "Foreground", "Letterbox", "FloorElements", "BackWallElements", ""};

// A negative value becomes a huge size_t, so it too falls back to the last entry, the empty name.
const std::string& DepthSortingElement::LayerName(DepthGroup group) {
  auto i = static_cast<size_t>(group);
  return s_mpDgroupLayerName[i < s_mpDgroupLayerName.size() ? i : s_mpDgroupLayerName.size() - 1];
}

namespace {

// Descending, with NaN as the smallest key.
int CompareKeys(float a, float b) {
  // Without this test NaN would compare as equal to every key, and the order would depend on where
  // it stood. The result itself is ascending; QuickSort makes the order descending by moving items
  // that compare >= 0 to the front.
  bool na = std::isnan(a), nb = std::isnan(b);
  if (na || nb) return na && nb ? 0 : (na ? -1 : 1);
  return a < b ? -1 : (a > b ? 1 : 0);
}

// Keys and items are swapped together so each index stays with its key. Keys {1, 3, 2} end as {3,
// 2, 1} with items {1, 2, 0}. The sort is not stable: three equal keys give items {0, 2, 1},
// because the middle item is first swapped to the end as pivot.
void QuickSort(std::vector<float>& keys, std::vector<int>& items, int lo, int hi) {
  while (hi - lo >= 2) {
    int p = (lo + hi) / 2;
    std::swap(keys[static_cast<size_t>(p)], keys[static_cast<size_t>(hi - 1)]);
    std::swap(items[static_cast<size_t>(p)], items[static_cast<size_t>(hi - 1)]);
    float pivot = keys[static_cast<size_t>(hi - 1)];
    int front = lo;
    for (int i = lo; i <= hi - 2; ++i) {
      if (CompareKeys(keys[static_cast<size_t>(i)], pivot) >= 0) {
        std::swap(keys[static_cast<size_t>(i)], keys[static_cast<size_t>(front)]);
        std::swap(items[static_cast<size_t>(i)], items[static_cast<size_t>(front)]);
        ++front;
      }
    }
    std::swap(keys[static_cast<size_t>(front)], keys[static_cast<size_t>(hi - 1)]);
    std::swap(items[static_cast<size_t>(front)], items[static_cast<size_t>(hi - 1)]);
    // Recurse on the smaller part, loop on the larger, so a degenerate split cannot go deep.
    if (front - lo < hi - front - 1) {
      QuickSort(keys, items, lo, front);
      lo = front + 1;
    } else {
      QuickSort(keys, items, front + 1, hi);
      hi = front;
    }
  }
}

// Puts the list in the order of the sort.
template <typename T, typename PosOf>
void SortList(std::vector<T>& list, Vec3 nrm, PosOf posOf) {
  std::vector<float> keys;
  keys.reserve(list.size());
  for (const T& item : list) keys.push_back(Vec3::Dot(posOf(item), nrm));
  std::vector<int> order = DepthSortingElement::SortOrder(std::move(keys));
  std::vector<T> sorted;
  sorted.reserve(list.size());
  for (int i : order) sorted.push_back(list[static_cast<size_t>(i)]);
  list = std::move(sorted);
}

bool WorldRuns() { return !ClockState::IsPaused(ClockState::Clock::World); }

}  // namespace

std::vector<int> DepthSortingElement::SortOrder(std::vector<float> keys) {
  std::vector<int> items(keys.size());
  for (size_t i = 0; i < items.size(); ++i) items[i] = static_cast<int>(i);
  QuickSort(keys, items, 0, static_cast<int>(keys.size()));
  return items;
}

const std::vector<DepthSortingElement*>& DepthSortingElement::GroupList(DepthGroup group) {
  static const std::vector<DepthSortingElement*> empty;
  auto i = static_cast<size_t>(group);
  return i < s_aaryDse.size() ? s_aaryDse[i] : empty;
}

void DepthSortingElement::Start() {
  if (s_aaryDse.empty()) s_aaryDse.resize(GROUP_COUNT);
  auto g = static_cast<int>(depthGroup);
  // None (7) joins no list, so it is never sorted or numbered.
  if (g >= 0 && g < GROUP_COUNT) s_aaryDse[static_cast<size_t>(g)].push_back(this);
  m_fNeedsUpdate = true;
}

void DepthSortingElement::OnDestroy() {
  // Searches every list, not just that of depthGroup, since the public field may have changed
  // after Start.
  for (auto& list : s_aaryDse) list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

void DepthSortingElement::LateUpdate() { LateStep(); }

void DepthSortingElement::LateStep() {
  long long frame = engine::Time::frameCount();
  if (m_frameLastStep == frame) return;
  // Both LateUpdate and LateUpdateAll lead here, and the stamp makes the second call in a frame do
  // nothing. A step skipped for a paused clock leaves m_fNeedsUpdate set, so the collection waits
  // for a later frame.
  m_frameLastStep = frame;
  auto g = static_cast<int>(depthGroup);
  if (g < 0 || g >= GROUP_COUNT) return;
  if (!WorldRuns() && !DepthSortingManager::s_fForceUpdate) return;
  if (!m_fNeedsUpdate && !alwaysUpdate) return;
  m_fNeedsUpdate = false;
  UpdateSelf();
}

void DepthSortingElement::LateUpdateAll() {
  for (const auto& list : s_aaryDse) {
    // Walks a copy made of references, so a step that changes the list or destroys an element
    // cannot break the loop.
    std::vector<engine::Ref<DepthSortingElement>> live(list.begin(), list.end());
    for (auto& ref : live)
      if (DepthSortingElement* e = ref.get(); e && e->isActiveAndEnabled()) e->LateStep();
  }
}

void DepthSortingElement::UpdateSelf() {
  m_aryRend.clear();
  // A one-off collection includes inactive renderers, so that they already have a layer and order
  // when they are switched on later.
  for (engine::RenderComponent* r : GetComponentsInChildren<engine::RenderComponent>(!alwaysUpdate))
    m_aryRend.emplace_back(r);
  engine::Transform& xf = transform();
  if (!retainZ) {
    m_nrmRef = xf.forward();
    // Keeps the direction pointing towards positive z, so an object turned to face the other way
    // is not sorted back to front.
    if (m_nrmRef.z < 0) m_nrmRef = -m_nrmRef;
    // Must precede the flattening below: once local z is 0, the renderers no longer differ in
    // depth along forward.
    SortList(m_aryRend, m_nrmRef, [](const engine::Ref<engine::RenderComponent>& r) {
      return r ? r->transform().position() : Vec3{};
    });
  }
  const std::string& layer = LayerName(depthGroup);
  for (auto& ref : m_aryRend) {
    engine::RenderComponent* r = ref.get();
    if (!r) continue;
    r->SetSortingLayerName(layer);
    if (!retainZ) {
      engine::Transform& rx = r->transform();
      Vec3 local = xf.InverseTransformPoint(rx.position());
      local.z = 0;
      rx.SetPosition(xf.TransformPoint(local));
    }
  }
}

void DepthSortingElement::UpdateAll() {
  for (size_t g = 0; g < s_aaryDse.size(); ++g) {
    auto& list = s_aaryDse[g];
    if (list.empty()) continue;
    Vec3 nrm{0, 0, 1};
    if (static_cast<DepthGroup>(g) == DepthGroup::Elements) {
      // Only this group is sorted along the camera's view; the others, and this one when there is
      // no camera, use world z.
      engine::Camera* cam = RenderServices::Instance().WorldCamera();
      if (!cam) cam = engine::Camera::main();
      if (cam) nrm = cam->transform().forward();
    }
    s_aryDse = &list;
    s_nrmRef = nrm;
    SortList(list, nrm, [](DepthSortingElement* e) { return e->transform().position(); });
    // Numbers restart at 0 for each group, as each has its own layer. A retainZ element with three
    // renderers gives all of them 0; a flattened one with two then takes 1 and 2, and the next
    // element starts at 3.
    int n = 0;
    for (DepthSortingElement* e : list) {
      if (!e || e->m_aryRend.empty()) continue;
      if (e->retainZ) {
        bool any = false;
        for (auto& ref : e->m_aryRend)
          if (engine::RenderComponent* r = ref.get()) {
            r->SetSortingOrder(n);
            any = true;
          }
        if (any) ++n;
      } else {
        for (auto& ref : e->m_aryRend)
          if (engine::RenderComponent* r = ref.get()) r->SetSortingOrder(n++);
      }
    }
    s_aryDse = nullptr;
  }
}

void DepthSortingElement::Reflect(engine::Reflector& r) {
  Component::Reflect(r);
  r.Field("depthGroup", depthGroup);
  r.Field("retainZ", retainZ);
  r.Field("alwaysUpdate", alwaysUpdate);
}

void DepthSortingElement::ResetStatics() {
  s_aaryDse.clear();
  s_aryDse = nullptr;
  s_nrmRef = {0, 0, 1};
}
