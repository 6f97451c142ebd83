/*
 * Derives a renderer's layer and order from its parent renderer, following chains of sorters
 * upwards by recursion. With a root at order 10 and offsets 1 and 2, the chain gets 11 and 13,
 * whatever the list order.
 */
#include "world/SelfDepthSorter.h"

#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/render/RenderComponent.h"
#include "world/SorterList.h"

void SelfDepthSorter::Start() {
  m_rend = GetComponent<engine::RenderComponent>();
  s_arySds.emplace_back(this);
}

void SelfDepthSorter::UpdateAll() {
  // The counter stays within 0 to 999, so a new sorter's stamp of -1 never matches it.
  s_nUpdate = (s_nUpdate + 1) % 1000;
  WalkSorters(s_arySds, [](SelfDepthSorter& s) { s.UpdateSelf(); });
}

void SelfDepthSorter::UpdateSelf() {
  if (m_nUpdate == s_nUpdate) return;
  // Stamped before the recursion, so sorters that are each other's parents cannot recurse forever.
  m_nUpdate = s_nUpdate;
  engine::RenderComponent* rend = m_rend.get();
  engine::RenderComponent* par = parent.get();
  if (!par) {
    m_rendParentLast = nullptr;
    m_sdsParentLast = nullptr;
    return;
  }
  if (!rend) return;
  // The parent's sorter is looked up again only when the parent changes.
  if (m_rendParentLast.get() != par) {
    m_rendParentLast = par;
    m_sdsParentLast = par->GetComponent<SelfDepthSorter>();
  }
  if (SelfDepthSorter* up = m_sdsParentLast.get(); up && up != this) up->UpdateSelf();
  rend->SetSortingLayerID(par->sortingLayerID());
  rend->SetSortingOrder(par->sortingOrder() + orderOffset);
}

void SelfDepthSorter::Reflect(engine::Reflector& r) {
  Component::Reflect(r);
  r.Ref("parent", parent);
  r.Field("orderOffset", orderOffset);
}
