/*
 * Keeps the state of an interactive control, shows it as a tint and finds the control that focus
 * moves to next. Pointer and selection events set three flags, currentSelectionState ranks them
 * into one state, and UpdateTint puts that state's colour on the target graphic, so a change of
 * flag is followed by a call to UpdateTint. Enabled controls share one list of plain pointers,
 * filled by OnEnable and emptied by OnDisable or the destructor, and FindSelectable searches it by
 * direction.
 */
#include "engine/ui/Selectable.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/ui/UIEnumJson.h"
#include "engine/core/Transform.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

namespace engine {

namespace {
// Built on first use, so it exists however early a control is enabled.
std::vector<Selectable*>& List() {
  static std::vector<Selectable*> list;
  return list;
}
}  // namespace

// This is the live list, not a copy: enabling or disabling a control while looping over it changes
// the vector under the loop.
const std::vector<Selectable*>& Selectable::allSelectables() { return List(); }

bool Selectable::IsInteractable() const { return interactable && CanvasGroup::InteractableOf(gameObject()); }

// Switching off also gives up the selection, so focus doesn't stay on a dead control. Writing the
// interactable field directly skips both that and the new tint.
void Selectable::SetInteractable(bool v) {
  if (v == interactable) return;
  interactable = v;
  if (!v && EventSystem::instance().currentSelectedGameObject() == &gameObject()) EventSystem::instance().SetSelectedGameObject(nullptr);
  UpdateTint();
}

void Selectable::Awake() {
  // A graphic that was already assigned is kept; the object's own is only the fallback.
  if (!targetGraphic.get()) targetGraphic = Ref<Graphic>(GetComponent<Graphic>());
}

void Selectable::OnEnable() {
  auto& list = List();
  if (std::find(list.begin(), list.end(), this) == list.end()) list.push_back(this);
  // The selection may have changed while this control was disabled, so the flag is read again from
  // the event system.
  m_fHasSelection = EventSystem::instance().currentSelectedGameObject() == &gameObject();
  UpdateTint();
}

void Selectable::OnDisable() {
  Unlist();
  // A press or hover must not survive into the next enable. The selection flag can stay, as
  // OnEnable sets it anew.
  m_fPointerInside = m_fPointerDown = false;
  if (Graphic* g = targetGraphic.get()) g->SetTint({1, 1, 1, 1});
}

void Selectable::Unlist() {
  auto& list = List();
  list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

// Never left in the list, even when destroyed without being disabled first.
Selectable::~Selectable() { Unlist(); }

Rect Selectable::localRect() const {
  if (auto* rt = GetComponent<RectTransform>()) return rt->rect();
  return rect;
}

Vec3 Selectable::WorldCenter() const {
  Vec2 c = localRect().center();
  return transform().TransformPoint(Vec3{c.x, c.y, 0.0f});
}

// The order of the tests is the priority: a control that is selected, hovered and held shows
// Pressed, then Selected once released, and Highlighted only after it loses the selection.
Selectable::SelectionState Selectable::currentSelectionState() const {
  if (!IsInteractable()) return SelectionState::Disabled;
  if (m_fPointerDown) return SelectionState::Pressed;
  if (m_fHasSelection) return SelectionState::Selected;
  if (m_fPointerInside) return SelectionState::Highlighted;
  return SelectionState::Normal;
}

void Selectable::UpdateTint() {
  if (transition != Transition::ColorTint) return;
  Graphic* g = targetGraphic.get();
  if (!g) return;
  Color c = colors.normalColor;
  switch (currentSelectionState()) {
    case SelectionState::Normal: c = colors.normalColor; break;
    case SelectionState::Highlighted: c = colors.highlightedColor; break;
    case SelectionState::Pressed: c = colors.pressedColor; break;
    case SelectionState::Selected: c = colors.selectedColor; break;
    case SelectionState::Disabled: c = colors.disabledColor; break;
  }
  float m = colors.colorMultiplier;
  // The multiplier scales alpha as well: with 2, the default disabled alpha of 0.5 becomes 1.
  g->SetTint({c.r * m, c.g * m, c.b * m, c.a * m});
}

void Selectable::Select() {
  // Refuses to start a selection change from inside one that is still running.
  if (EventSystem::instance().alreadySelecting()) return;
  EventSystem::instance().SetSelectedGameObject(&gameObject());
}

void Selectable::OnPointerEnter(PointerEventData&) {
  m_fPointerInside = true;
  UpdateTint();
}
void Selectable::OnPointerExit(PointerEventData&) {
  m_fPointerInside = false;
  UpdateTint();
}
void Selectable::OnPointerDown(PointerEventData&) {
  // A control with navigation mode None can still be pressed, but the press doesn't take the
  // selection.
  if (IsInteractable() && navigation.mode != Navigation::Mode::None) Select();
  m_fPointerDown = true;
  UpdateTint();
}
void Selectable::OnPointerUp(PointerEventData&) {
  m_fPointerDown = false;
  UpdateTint();
}
void Selectable::OnSelect() {
  m_fHasSelection = true;
  UpdateTint();
}
void Selectable::OnDeselect() {
  m_fHasSelection = false;
  UpdateTint();
}

void Selectable::OnMove(AxisEventData& e) {
  Selectable* next = nullptr;
  switch (e.moveDir) {
    case MoveDirection::Up: next = FindSelectableOnUp(); break;
    case MoveDirection::Down: next = FindSelectableOnDown(); break;
    case MoveDirection::Left: next = FindSelectableOnLeft(); break;
    case MoveDirection::Right: next = FindSelectableOnRight(); break;
    case MoveDirection::None: break;
  }
  // An explicit neighbour may be inactive; the selection then stays here instead of looking
  // further.
  if (next && next->isActiveAndEnabled()) next->Select();
}

Selectable* Selectable::FindSelectable(Vec3 dir) const {
  Vec3 unit = dir.Normalized();
  Vec3 origin = WorldCenter();
  Selectable* best = nullptr;
  float bestScore = 0.0f;
  for (Selectable* s : List()) {
    if (s == this || !s->IsInteractable()) continue;
    Vec3 offset = s->WorldCenter() - origin;
    float along = Vec3::Dot(unit, offset);
    // Drops controls behind or exactly level with this one, and also those at the same centre,
    // whose zero distance would break the division below.
    if (along <= 0.0f) continue;
    // Prefer candidates close to the line of the direction and near: along / distance squared.
    float score = along / Vec3::Dot(offset, offset);
    if (score > bestScore) {
      bestScore = score;
      best = s;
    }
  }
  return best;
}

namespace {
Selectable* Neighbour(const Selectable& self, const Ref<Selectable>& explicitOne, Vec3 localDir) {
  switch (self.navigation.mode) {
    case Selectable::Navigation::Mode::None: return nullptr;
    case Selectable::Navigation::Mode::Explicit: return explicitOne.get();
    case Selectable::Navigation::Mode::Automatic: break;
  }
  // The direction is turned with the control: for one rotated a quarter turn counter-clockwise, up
  // searches towards the left.
  return self.FindSelectable(self.transform().TransformDirection(localDir));
}
}  // namespace

Selectable* Selectable::FindSelectableOnUp() const { return Neighbour(*this, navigation.selectOnUp, {0, 1, 0}); }
Selectable* Selectable::FindSelectableOnDown() const { return Neighbour(*this, navigation.selectOnDown, {0, -1, 0}); }
Selectable* Selectable::FindSelectableOnLeft() const { return Neighbour(*this, navigation.selectOnLeft, {-1, 0, 0}); }
Selectable* Selectable::FindSelectableOnRight() const {
  return Neighbour(*this, navigation.selectOnRight, {1, 0, 0});
}

// The pointer and selection flags are left out, being run-time state.
void Selectable::Reflect(Reflector& r) {
  Component::Reflect(r);
  r.Field("interactable", interactable);
  r.Field("transition", transition);
  r.Ref("targetGraphic", targetGraphic);
  r.Struct("colors", colors, [](Reflector& r, ColorBlock& c) {
    r.Field("normalColor", c.normalColor);
    r.Field("highlightedColor", c.highlightedColor);
    r.Field("pressedColor", c.pressedColor);
    r.Field("selectedColor", c.selectedColor);
    r.Field("disabledColor", c.disabledColor);
    r.Field("colorMultiplier", c.colorMultiplier);
  });
  r.Struct("navigation", navigation, [](Reflector& r, Navigation& n) {
    r.Field("mode", n.mode);
    r.Ref("selectOnUp", n.selectOnUp);
    r.Ref("selectOnDown", n.selectOnDown);
    r.Ref("selectOnLeft", n.selectOnLeft);
    r.Ref("selectOnRight", n.selectOnRight);
  });
}

}  // namespace engine
