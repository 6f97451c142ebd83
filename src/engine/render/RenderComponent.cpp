/*
 * Keeps one process-wide list of enabled renderers: enabling appends, while disabling or
 * destroying removes, and m_fListed makes a repeated call do nothing.
 */
#include "engine/render/RenderComponent.h"

#include <algorithm>

#include "engine/core/Reflect.h"
#include "engine/render/SortingLayer.h"

namespace engine {

namespace {
std::vector<RenderComponent*>& Live() {
  static std::vector<RenderComponent*> live;
  return live;
}
}  // namespace

RenderComponent::~RenderComponent() { Unlist(); }

std::string RenderComponent::sortingLayerName() const { return SortingLayer::IDToName(m_sortingLayer); }

void RenderComponent::SetSortingLayerName(const std::string& name) { m_sortingLayer = SortingLayer::NameToID(name); }

void RenderComponent::Reflect(Reflector& r) {
  Component::Reflect(r);
  // The id travels as a name: the reflector gets a local copy, and whatever that holds afterwards
  // is turned back into an id.
  std::string layer = sortingLayerName();
  r.Field("sortingLayerName", layer);
  SetSortingLayerName(layer);
  r.Field("sortingOrder", m_sortingOrder);
}

void RenderComponent::OnEnable() {
  if (m_fListed) return;
  Live().push_back(this);
  m_fListed = true;
}

void RenderComponent::OnDisable() { Unlist(); }

void RenderComponent::Unlist() {
  if (!m_fListed) return;
  auto& live = Live();
  // Later entries shift down and keep their order, so a loop over liveRenderers() must not disable
  // renderers as it goes.
  live.erase(std::remove(live.begin(), live.end(), this), live.end());
  m_fListed = false;
}

const std::vector<RenderComponent*>& RenderComponent::liveRenderers() { return Live(); }

}  // namespace engine
