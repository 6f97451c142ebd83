#pragma once
// The base of the components that draw something in the world (sprite and mesh renderers): a
// sorting layer and order, and a place in the list of live renderers that cameras draw.

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/render/Renderer.h"

namespace engine {

class RenderComponent : public Component {
 public:
  ~RenderComponent() override;

  // The sorting layer, by name or id (SortingLayer); an unknown name puts it on "Default".
  std::string sortingLayerName() const;
  void SetSortingLayerName(const std::string& name);
  int sortingLayerID() const { return m_sortingLayer; }
  void SetSortingLayerID(int id) { m_sortingLayer = id; }
  int sortingOrder() const { return m_sortingOrder; }
  void SetSortingOrder(int order) { m_sortingOrder = order; }

  // Queues what this renderer draws this frame.
  virtual void Submit(Renderer& renderer) = 0;

  // Template fields: "sortingLayerName", "sortingOrder".
  void Reflect(Reflector& r) override;

  void OnEnable() override;
  void OnDisable() override;

  // Every enabled renderer on an active object, in the order they were enabled.
  static const std::vector<RenderComponent*>& liveRenderers();

 private:
  void Unlist();
  int m_sortingLayer = 0;
  int m_sortingOrder = 0;
  bool m_fListed = false;
};

}  // namespace engine
