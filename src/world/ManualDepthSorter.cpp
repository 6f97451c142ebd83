/*
 * Writes a fixed layer and order to each registered renderer on every pass. The manager runs this
 * pass last, so these values replace any that the earlier passes gave the same renderer.
 */
#include "world/ManualDepthSorter.h"

#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/render/RenderComponent.h"
#include "world/SorterList.h"

void ManualDepthSorter::Start() {
  m_rend = GetComponent<engine::RenderComponent>();
  s_aryMds.emplace_back(this);
}

void ManualDepthSorter::UpdateAll() {
  WalkSorters(s_aryMds, [](ManualDepthSorter& s) {
    engine::RenderComponent* rend = s.m_rend.get();
    if (!rend) return;
    rend->SetSortingOrder(s.orderInGroup);
    rend->SetSortingLayerName(DepthSortingElement::LayerName(s.depthGroup));
  });
}

void ManualDepthSorter::Reflect(engine::Reflector& r) {
  Component::Reflect(r);
  r.Field("depthGroup", depthGroup);
  r.Field("orderInGroup", orderInGroup);
}
