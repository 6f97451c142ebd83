#pragma once
// The root of one sortable world object. Each depth group has its own sorting layer; within a
// group the depth-sorting manager orders the objects by their distance along a reference
// direction, the one furthest along it (further back) first. A retainZ object keeps its
// renderers where they are and gives them all one order; otherwise its renderers are flattened
// onto the object's plane and ordered among themselves.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"

namespace engine {
class RenderComponent;
class Transform;
}  // namespace engine

class DepthSortingElement : public engine::Component {
 public:
  enum class DepthGroup : int32_t {
    Background = 0,
    Terrain = 1,
    Elements = 2,
    Foreground = 3,
    Letterbox = 4,
    FloorElements = 5,
    BackWallElements = 6,
    None = 7,
  };
  static constexpr int GROUP_COUNT = 7;  // the sorted groups, Background to BackWallElements

  // The sorting-layer name of each group, by group value (None has the empty name).
  static const std::array<std::string, 8> s_mpDgroupLayerName;
  static const std::string& LayerName(DepthGroup group);

  // Read when the component starts.
  DepthGroup depthGroup = DepthGroup::Elements;
  bool retainZ = true;
  // Re-collect the renderers every frame, skipping inactive ones.
  bool alwaysUpdate = false;

  // Marks the renderer list for re-collection.
  void RequestUpdate() { m_fNeedsUpdate = true; }
  const std::vector<engine::Ref<engine::RenderComponent>>& renderers() const { return m_aryRend; }

  // The late step of every live element that has not had it this frame (the manager runs them
  // before its pass, so a forced pass sees freshly collected renderers).
  static void LateUpdateAll();
  // Sorts and numbers every group (the manager's pass).
  static void UpdateAll();
  // The order in which the depth sort puts items of these keys (key: the dot product of an
  // object's world position with the reference direction): descending, NaN counting as
  // smallest, by an in-place quicksort over [lo, hi) with the middle item as pivot, so equal
  // keys land where that exact procedure puts them. Returns the original indices in order.
  static std::vector<int> SortOrder(std::vector<float> keys);
  // The live elements of a group (empty before the first element started).
  static const std::vector<DepthSortingElement*>& GroupList(DepthGroup group);

  void Start() override;
  void LateUpdate() override;
  void OnDestroy() override;
  void OnTransformChildrenChanged() override { RequestUpdate(); }
  // Template fields: "depthGroup" (its value), "retainZ", "alwaysUpdate".
  void Reflect(engine::Reflector& r) override;

  // Empties every group list (tests).
  static void ResetStatics();

 private:
  void LateStep();
  void UpdateSelf();

  bool m_fNeedsUpdate = false;
  std::vector<engine::Ref<engine::RenderComponent>> m_aryRend;
  engine::Vec3 m_nrmRef{0, 0, 1};
  long long m_frameLastStep = -1;

  static inline std::vector<std::vector<DepthSortingElement*>> s_aaryDse;
  static inline std::vector<DepthSortingElement*>* s_aryDse = nullptr;
  static inline engine::Vec3 s_nrmRef{0, 0, 1};
};
