#pragma once
// Puts its object's renderer on a depth group's sorting layer at a fixed order.

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "world/DepthSortingElement.h"

namespace engine {
class RenderComponent;
}

class ManualDepthSorter : public engine::Component {
 public:
  DepthSortingElement::DepthGroup depthGroup = DepthSortingElement::DepthGroup::Elements;
  int orderInGroup = 0;

  static void UpdateAll();
  static void ResetStatics() { s_aryMds.clear(); }

  void Start() override;
  // Template fields: "depthGroup" (its value), "orderInGroup".
  void Reflect(engine::Reflector& r) override;

 private:
  engine::Ref<engine::RenderComponent> m_rend;

  static inline std::vector<engine::Ref<ManualDepthSorter>> s_aryMds;
};
