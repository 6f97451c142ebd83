/*
 * Decides which legends are visible from the controller, the stack of pushed groups and each
 * legend's own flag. Awake enters a legend in the shared registry and gives it the active group;
 * pushing or popping a group then walks that registry and has every live legend work out its state
 * again through UpdateEnabled.
 */
#include "app/input/ControlLegend.h"

#include <algorithm>

#include "app/input/ControlLegendGroup.h"
#include "app/input/GamepadGlyph.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/core/Resets.h"
#include "engine/ui/EventSystem.h"

namespace {
const bool s_registeredReset = engine::Resets::Register(&ControlLegend::ResetStatics);
}  // namespace

int ControlLegend::activeGroup() { return s_aryNPushed.empty() ? 0 : s_aryNPushed.back(); }

int ControlLegend::NGroupPush() {
  // Counting up first makes 1 the first id, so a pushed group never equals CTRLGRP_INVALID, and a
  // popped id is not handed out again before ResetStatics.
  s_aryNPushed.push_back(++s_nGroupLast);
  // The new group takes the keys. A control clicked on the screen that had them stays the
  // toolkit's selection, whose Return and arrows would still reach that screen: let it go.
  engine::EventSystem::instance().SetSelectedGameObject(nullptr);
  UpdateAll();
  return activeGroup();
}

int ControlLegend::NGroupPop(int id) {
  int before = activeGroup();
  auto it = std::find(s_aryNPushed.begin(), s_aryNPushed.end(), id);
  if (it != s_aryNPushed.end()) s_aryNPushed.erase(it);
  // Removing a group below the top changes nothing on screen. With 1, 2, 3 pushed, popping 2
  // leaves 3 active; popping 3 after that makes 1 active and refreshes.
  if (activeGroup() != before) UpdateAll();
  return activeGroup();
}

void ControlLegend::UpdateAll() {
  // Refreshing activates objects, which may register or drop legends: walk a copy.
  auto legends = s_aryCl;
  for (const auto& ref : legends)
    if (ControlLegend* cl = ref.get(); cl && !cl->isMarkedForDestroy()) cl->UpdateEnabled();
}

void ControlLegend::ResetStatics() {
  s_aryCl.clear();
  s_aryNPushed.clear();
  s_nGroupLast = 0;
}

void ControlLegend::SetEnableSelf(bool enable) {
  m_fEnableSelf = enable;
  UpdateEnabled();
}

void ControlLegend::SetGroup(int group) {
  m_nGroup = group;
  UpdateEnabled();
}

void ControlLegend::UpdateEnabled() {
  const auto& guid = GamepadGlyph::currentControllerGuid;
  bool shown;
  // Without a controller only showForKeyboardOnly counts; group and own flag are not consulted.
  // With one, groups of 0 or below skip the group test.
  if (!guid || guid->empty())
    shown = showForKeyboardOnly;
  else if (showForKeyboardOnly)
    shown = false;
  else if (m_nGroup > CTRLGRP_INVALID && m_nGroup != activeGroup())
    shown = false;
  else
    shown = m_fEnableSelf;
  if (gameObject().activeSelf() != shown) gameObject().SetActive(shown);
}

void ControlLegend::OnTransformParentChanged() {
  const engine::Transform* parent = transform().parent();
  if (!parent) return;
  // The search starts at the parent, and without a group there the legend keeps the one it has.
  if (auto* g = parent->gameObject().GetComponentInParent<ControlLegendGroup>(true)) {
    m_nGroup = g->group;
    UpdateEnabled();
  }
}

void ControlLegend::Awake() {
  if (!m_fRegistered) s_aryCl.emplace_back(this);
  m_fRegistered = true;
  // Replaces any group set before Awake, so SetGroup has to come after it.
  m_nGroup = activeGroup();
  UpdateEnabled();
}

void ControlLegend::OnDestroy() { Unregister(); }

void ControlLegend::Reflect(engine::Reflector& r) {
  engine::Component::Reflect(r);
  r.Field("showForKeyboardOnly", showForKeyboardOnly);
  r.Field("enableSelf", m_fEnableSelf);
  r.Handler("UpdateEnabled", &ControlLegend::UpdateEnabled);
}

// Covers legends destroyed without OnDestroy; after OnDestroy the registration flag makes this do
// nothing.
ControlLegend::~ControlLegend() { Unregister(); }

void ControlLegend::Unregister() {
  if (!m_fRegistered) return;
  m_fRegistered = false;
  // Also sweeps out references whose legends are already gone.
  std::erase_if(s_aryCl, [this](const engine::Ref<ControlLegend>& r) { return !r || r.get() == this; });
}
