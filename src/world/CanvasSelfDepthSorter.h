#pragma once
// Keeps its object's canvas (any component that is an engine::SortingTarget) just above a
// renderer: the renderer's sorting layer, its order plus an offset.

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class RenderComponent;
class SortingTarget;
}  // namespace engine

class CanvasSelfDepthSorter : public engine::Component {
 public:
  engine::Ref<engine::RenderComponent> parent;
  int orderOffset = 0;

  static void UpdateAll();
  static void ResetStatics() { s_aryCsds.clear(); }

  void Start() override;
  // Template fields: "parent" (a renderer), "orderOffset".
  void Reflect(engine::Reflector& r) override;

 private:
  engine::Ref<engine::Component> m_canvas;

  static inline std::vector<engine::Ref<CanvasSelfDepthSorter>> s_aryCsds;
};
