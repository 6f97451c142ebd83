/*
 * Turns pointer clicks and submit presses into events: a button raises onClick, a toggle flips its
 * state. Changes through the toggle's setters and clicks go through Set, which applies the group's
 * rule, switches the other toggles off, updates the graphic and then raises the event. A group
 * knows just the toggles that registered on enable, so disabled ones neither block nor receive
 * changes.
 */
#include "engine/ui/Button.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/ui/Graphic.h"

namespace engine {

void Button::Press() {
  if (!isActiveAndEnabled() || !IsInteractable()) return;
  onClick.Invoke();
}
void Button::OnPointerClick(PointerEventData&) { Press(); }
void Button::OnSubmit() { Press(); }
void Button::Reflect(Reflector& r) {
  Selectable::Reflect(r);
  r.Event("onClick", onClick);
  r.Handler("Press", &Button::Press);
}

void Toggle::Awake() {
  Selectable::Awake();
  ShowGraphic();
}
void Toggle::OnEnable() {
  Selectable::OnEnable();
  if (ToggleGroup* g = m_group.get()) g->RegisterToggle(this);
  ShowGraphic();
}
void Toggle::OnDisable() {
  Selectable::OnDisable();
  if (ToggleGroup* g = m_group.get()) g->UnregisterToggle(this);
}

// Leaves the old group before joining the new one, so the toggle is never listed in both. A
// disabled toggle only stores the group; OnEnable registers it later.
void Toggle::SetGroup(ToggleGroup* group) {
  if (ToggleGroup* old = m_group.get()) old->UnregisterToggle(this);
  m_group = Ref<ToggleGroup>(group);
  if (group && isActiveAndEnabled()) {
    group->RegisterToggle(this);
    if (m_isOn) group->NotifyToggleOn(this);
  }
}

void Toggle::SetIsOn(bool on) { Set(on, true); }
void Toggle::SetIsOnWithoutNotify(bool on) { Set(on, false); }

void Toggle::Set(bool on, bool notify) {
  if (m_isOn == on) return;
  ToggleGroup* g = m_group.get();
  // The last toggle on in a group that may not be all off stays on.
  if (!on && g && !g->allowSwitchOff && isActiveAndEnabled()) {
    bool otherOn = false;
    for (Toggle* t : g->toggles())
      if (t != this && t->m_isOn) otherOn = true;
    // The refusal comes before the state, graphic or event is touched, so clicking the sole lit
    // toggle does nothing.
    if (!otherOn) return;
  }
  m_isOn = on;
  // Runs after m_isOn is set and before this toggle's own event: with A on and B clicked,
  // listeners hear A's false first, then B's true.
  if (on && g && isActiveAndEnabled()) g->NotifyToggleOn(this, notify);
  ShowGraphic();
  if (notify) onValueChanged.Invoke(m_isOn);
}

void Toggle::ShowGraphic() {
  if (Graphic* g = graphic.get()) {
    Color c = g->color();
    // Only the alpha changes, so the graphic keeps its colour and stays an enabled component while
    // off.
    c.a = m_isOn ? 1.0f : 0.0f;
    g->SetColor(c);
  }
}

void Toggle::InternalToggle() {
  if (!isActiveAndEnabled() || !IsInteractable()) return;
  SetIsOn(!m_isOn);
}
void Toggle::OnPointerClick(PointerEventData&) { InternalToggle(); }
void Toggle::OnSubmit() { InternalToggle(); }

void Toggle::Reflect(Reflector& r) {
  Selectable::Reflect(r);
  r.Field("isOn", m_isOn);
  r.Ref("graphic", graphic);
  r.Ref("group", m_group);
  r.Event("onValueChanged", onValueChanged);
  r.Handler("SetIsOn", &Toggle::SetIsOn);
}

void ToggleGroup::RegisterToggle(Toggle* t) {
  if (std::find(m_toggles.begin(), m_toggles.end(), t) == m_toggles.end()) m_toggles.push_back(t);
}
void ToggleGroup::UnregisterToggle(Toggle* t) { std::erase(m_toggles, t); }
ToggleGroup::~ToggleGroup() { m_toggles.clear(); }

void ToggleGroup::NotifyToggleOn(Toggle* on, bool notify) {
  // Iterates over a copy because a listener may enable, disable or regroup toggles, which changes
  // m_toggles. State is written directly, not through Set, whose last-toggle rule does not apply
  // here.
  for (Toggle* t : std::vector<Toggle*>(m_toggles))
    if (t != on && t->m_isOn) {
      t->m_isOn = false;
      t->ShowGraphic();
      if (notify) t->onValueChanged.Invoke(false);
    }
}

bool ToggleGroup::AnyTogglesOn() const {
  return std::any_of(m_toggles.begin(), m_toggles.end(), [](Toggle* t) { return t->isOn(); });
}
std::vector<Toggle*> ToggleGroup::ActiveToggles() const {
  std::vector<Toggle*> out;
  for (Toggle* t : m_toggles)
    if (t->isOn()) out.push_back(t);
  return out;
}
void ToggleGroup::SetAllTogglesOff(bool notify) {
  bool old = allowSwitchOff;
  // Lifted for the loop, as Set would otherwise refuse to switch off the last toggle; the old
  // value is put back afterwards.
  allowSwitchOff = true;
  for (Toggle* t : std::vector<Toggle*>(m_toggles)) t->Set(false, notify);
  allowSwitchOff = old;
}

void ToggleGroup::Reflect(Reflector& r) {
  Component::Reflect(r);
  r.Field("allowSwitchOff", allowSwitchOff);
}

}  // namespace engine
