#pragma once
// Keeps its object's renderer just above another renderer (its parent): same sorting layer,
// the parent's order plus an offset. A parent that has its own self sorter is settled first, so
// chains resolve from their root.

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class RenderComponent;
}

class SelfDepthSorter : public engine::Component {
 public:
  engine::Ref<engine::RenderComponent> parent;
  int orderOffset = 0;

  // The pass of every live sorter (the depth-sorting manager's late pass).
  static void UpdateAll();
  static const std::vector<engine::Ref<SelfDepthSorter>>& liveSorters() { return s_arySds; }
  static void ResetStatics() { s_arySds.clear(); s_nUpdate = 0; }

  void Start() override;
  // Template fields: "parent" (a renderer), "orderOffset".
  void Reflect(engine::Reflector& r) override;

 private:
  void UpdateSelf();

  engine::Ref<engine::RenderComponent> m_rend;
  engine::Ref<engine::RenderComponent> m_rendParentLast;
  engine::Ref<SelfDepthSorter> m_sdsParentLast;
  int m_nUpdate = -1;

  static inline std::vector<engine::Ref<SelfDepthSorter>> s_arySds;
  static inline int s_nUpdate = 0;
};
