/*
 * Copies a renderer's sorting layer and order to a canvas, in one static pass over the list that
 * Start fills. The manager runs this pass after the self sorters, so a parent they number is
 * already settled: order 12 with offset 1 gives 13.
 */
#include "world/CanvasSelfDepthSorter.h"

#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/render/RenderComponent.h"
#include "engine/render/SortingTarget.h"
#include "world/SorterList.h"

void CanvasSelfDepthSorter::Start() {
  m_canvas = dynamic_cast<engine::Component*>(GetComponent<engine::SortingTarget>());
  s_aryCsds.emplace_back(this);
}

void CanvasSelfDepthSorter::UpdateAll() {
  WalkSorters(s_aryCsds, [](CanvasSelfDepthSorter& s) {
    // The reference is held as a Component, so the interface is cast back on each pass.
    auto* canvas = dynamic_cast<engine::SortingTarget*>(s.m_canvas.get());
    engine::RenderComponent* par = s.parent.get();
    if (!canvas || !par) return;
    canvas->SetSortingOrder(par->sortingOrder() + s.orderOffset);
    canvas->SetSortingLayerName(par->sortingLayerName());
  });
}

void CanvasSelfDepthSorter::Reflect(engine::Reflector& r) {
  Component::Reflect(r);
  r.Ref("parent", parent);
  r.Field("orderOffset", orderOffset);
}
