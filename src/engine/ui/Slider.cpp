/*
 * Turns pointer and direction input into a limited value and shows that value by moving the
 * anchors of child rectangles. In both controls the input ends in Set, which limits the value,
 * stores it, moves the rectangles and only then raises onValueChanged. Set stops early when the
 * result equals the stored value, so a change that alters just the picture, such as a new range or
 * handle size, calls UpdateVisuals itself. The slider works in its own range and converts through
 * a 0 to 1 fraction, while the scrollbar stays in 0 to 1 and can snap to steps.
 */
#include "engine/ui/Slider.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/ui/UIEnumJson.h"
#include "engine/ui/RectTransform.h"

namespace engine {

namespace {
// The pointer's place along a container rectangle, 0 at its start and 1 at its end.
bool Fraction(RectTransform* container, Vec2 point, int axis, float& out) {
  // On every false return out is left unset, so callers must not read it then.
  if (!container) return false;
  Vec2 local;
  if (!container->CanvasPointToLocal(point, local)) return false;
  Rect r = container->rect();
  float len = axis == 0 ? r.width : r.height;
  if (len <= 0) return false;
  // With a rectangle from x = -50 and 200 wide, a local x of 0 gives 50 / 200 = 0.25. Points
  // beyond either end are held at 0 or 1, so a drag may leave the rectangle.
  out = std::clamp(((axis == 0 ? local.x - r.x : local.y - r.y)) / len, 0.0f, 1.0f);
  return true;
}
void SetAxis(Vec2& v, int axis, float x) { (axis == 0 ? v.x : v.y) = x; }
}  // namespace

float Slider::Clamp(float v) const {
  // The bounds are sorted because std::clamp needs the lower one first, and a slider may be set up
  // with its minimum above its maximum.
  float lo = std::min(m_minValue, m_maxValue), hi = std::max(m_minValue, m_maxValue);
  v = std::clamp(v, lo, hi);
  return m_wholeNumbers ? std::round(v) : v;
}

void Slider::SetMinValue(float v) {
  m_minValue = v;
  Set(m_value, true);
  // Set returns early when the value still fits, yet its place in the range has moved: 5 in 0 to
  // 10 sits at 0.5, in 4 to 10 at about 0.17. The visuals are therefore refreshed here as well.
  UpdateVisuals();
}
void Slider::SetMaxValue(float v) {
  m_maxValue = v;
  Set(m_value, true);
  UpdateVisuals();
}
void Slider::SetWholeNumbers(bool v) {
  m_wholeNumbers = v;
  Set(m_value, true);
  UpdateVisuals();
}

void Slider::Set(float v, bool notify) {
  float nv = Clamp(v);
  // Without this, a listener that writes the same value back would start the event again.
  if (nv == m_value) return;
  m_value = nv;
  UpdateVisuals();
  if (notify) onValueChanged.Invoke(m_value);
}

float Slider::normalizedValue() const {
  // An empty range would divide by zero, so it shows as 0.
  if (m_maxValue == m_minValue) return 0;
  // Swapped bounds work too, since both differences turn negative: 7.5 from 10 to 0 gives -2.5 /
  // -10 = 0.25.
  return std::clamp((m_value - m_minValue) / (m_maxValue - m_minValue), 0.0f, 1.0f);
}
void Slider::SetNormalizedValue(float v) { SetValue(m_minValue + (m_maxValue - m_minValue) * v); }

void Slider::UpdateVisuals() {
  float n = normalizedValue();
  int a = axis();
  if (RectTransform* fill = fillRect.get()) {
    Vec2 mn = fill->anchorMin(), mx = fill->anchorMax();
    // The fill grows from the start of the axis, or from its far end when reversed: at 0.3 it
    // spans 0 to 0.3, or 0.7 to 1.
    SetAxis(mn, a, reversed() ? 1 - n : 0);
    SetAxis(mx, a, reversed() ? 1 : n);
    fill->SetAnchors(mn, mx);
  }
  if (RectTransform* handle = handleRect.get()) {
    Vec2 mn = handle->anchorMin(), mx = handle->anchorMax();
    float p = reversed() ? 1 - n : n;
    SetAxis(mn, a, p);
    SetAxis(mx, a, p);
    handle->SetAnchors(mn, mx);
  }
}

void Slider::UpdateDrag(const PointerEventData& e) {
  // The pointer is measured in the parent of the rectangle that UpdateVisuals anchors, the
  // handle's first, so that the handle lands under the pointer. With neither set, the slider's own
  // rectangle serves.
  RectTransform* container = handleRect.get() ? handleRect->parentRect() : fillRect.get() ? fillRect->parentRect() : nullptr;
  if (!container) container = GetComponent<RectTransform>();
  float f;
  if (Fraction(container, e.position, axis(), f)) SetNormalizedValue(reversed() ? 1 - f : f);
}

void Slider::OnPointerDown(PointerEventData& e) {
  Selectable::OnPointerDown(e);
  if (IsInteractable()) UpdateDrag(e);
}
void Slider::OnDrag(PointerEventData& e) {
  if (IsInteractable()) UpdateDrag(e);
}

void Slider::OnMove(AxisEventData& e) {
  if (!IsInteractable()) return Selectable::OnMove(e);
  float step = m_wholeNumbers ? 1.0f : (m_maxValue - m_minValue) * 0.1f;
  bool horizontal = axis() == 0;
  // Keys follow the screen rather than the value: in a RightToLeft slider the right key lowers the
  // value, which moves the handle right.
  int sign = reversed() ? -1 : 1;
  // Moves along the slider's axis change the value; the other directions navigate.
  if (horizontal && (e.moveDir == MoveDirection::Left || e.moveDir == MoveDirection::Right)) {
    SetValue(m_value + (e.moveDir == MoveDirection::Right ? step : -step) * sign);
    return;
  }
  if (!horizontal && (e.moveDir == MoveDirection::Up || e.moveDir == MoveDirection::Down)) {
    SetValue(m_value + (e.moveDir == MoveDirection::Up ? step : -step) * sign);
    return;
  }
  Selectable::OnMove(e);
}

void Slider::OnEnable() {
  Selectable::OnEnable();
  // Reflect binds m_value directly, past Set, so a loaded value is brought into range here,
  // without raising the event.
  m_value = Clamp(m_value);
  UpdateVisuals();
}

void Slider::Reflect(Reflector& r) {
  Selectable::Reflect(r);
  r.Ref("fillRect", fillRect);
  r.Ref("handleRect", handleRect);
  r.Field("direction", direction);
  r.Field("minValue", m_minValue);
  r.Field("maxValue", m_maxValue);
  r.Field("wholeNumbers", m_wholeNumbers);
  r.Field("value", m_value);
  r.Event("onValueChanged", onValueChanged);
  r.Handler("SetValue", &Slider::SetValue);
}

// --- Scrollbar --------------------------------------------------------------------------------

void Scrollbar::Set(float v, bool notify) {
  v = std::clamp(v, 0.0f, 1.0f);
  // With 5 steps, 0.6 becomes round(2.4) / 4 = 0.5. A count of 0 or 1 leaves the value continuous
  // and avoids dividing by zero.
  if (numberOfSteps > 1) v = std::round(v * static_cast<float>(numberOfSteps - 1)) / static_cast<float>(numberOfSteps - 1);
  if (v == m_value) return;
  m_value = v;
  UpdateVisuals();
  if (notify) onValueChanged.Invoke(m_value);
}

void Scrollbar::SetSize(float s) {
  m_size = std::clamp(s, 0.0f, 1.0f);
  UpdateVisuals();
}

void Scrollbar::UpdateVisuals() {
  RectTransform* handle = handleRect.get();
  if (!handle) return;
  int a = axis();
  float v = reversed() ? 1 - m_value : m_value;
  // The value covers only the part the handle leaves free, so the handle never passes the end:
  // size 0.2 at value 0.5 spans 0.4 to 0.6, and at value 1 spans 0.8 to 1.
  float start = v * (1 - m_size);
  Vec2 mn = handle->anchorMin(), mx = handle->anchorMax();
  SetAxis(mn, a, start);
  SetAxis(mx, a, start + m_size);
  handle->SetAnchors(mn, mx);
}

void Scrollbar::OnBeginDrag(PointerEventData& e) {
  // The offset stays zero when the press missed the handle, and the drag then centres the handle
  // on the pointer. Otherwise the grabbed spot stays under the pointer.
  m_grabOffset = {};
  RectTransform* handle = handleRect.get();
  if (handle && handle->ContainsCanvasPoint(e.pressPosition)) {
    Vec2 local;
    if (handle->CanvasPointToLocal(e.pressPosition, local)) m_grabOffset = local - handle->rect().center();
  }
}

void Scrollbar::OnDrag(PointerEventData& e) {
  if (!IsInteractable()) return;
  RectTransform* handle = handleRect.get();
  RectTransform* container = handle ? handle->parentRect() : nullptr;
  if (!container) return;
  Vec2 local;
  if (!container->CanvasPointToLocal(e.position, local)) return;
  Rect r = container->rect();
  int a = axis();
  float len = a == 0 ? r.width : r.height;
  float free = len * (1 - m_size);
  // A handle as long as its track has nowhere to go, and the division below needs a positive
  // length.
  if (free <= 0) return;
  // Half the handle's length is taken off, so this holds the distance to the handle's near edge.
  // On a track of 100 with size 0.2, a pointer at 50 gives 50 - 10 = 40, and 40 / 80 = 0.5.
  float centre = (a == 0 ? local.x - m_grabOffset.x - r.x : local.y - m_grabOffset.y - r.y) - len * m_size * 0.5f;
  float v = std::clamp(centre / free, 0.0f, 1.0f);
  SetValue(reversed() ? 1 - v : v);
}

void Scrollbar::OnMove(AxisEventData& e) {
  // One key press moves exactly one step, so the rounding in Set cannot swallow it; a continuous
  // bar moves by a tenth.
  float step = numberOfSteps > 1 ? 1.0f / static_cast<float>(numberOfSteps - 1) : 0.1f;
  int sign = reversed() ? -1 : 1;
  if (axis() == 0 && (e.moveDir == MoveDirection::Left || e.moveDir == MoveDirection::Right))
    return SetValue(m_value + (e.moveDir == MoveDirection::Right ? step : -step) * sign);
  if (axis() == 1 && (e.moveDir == MoveDirection::Up || e.moveDir == MoveDirection::Down))
    return SetValue(m_value + (e.moveDir == MoveDirection::Up ? step : -step) * sign);
  Selectable::OnMove(e);
}

void Scrollbar::OnEnable() {
  Selectable::OnEnable();
  UpdateVisuals();
}

void Scrollbar::Reflect(Reflector& r) {
  Selectable::Reflect(r);
  r.Ref("handleRect", handleRect);
  r.Field("direction", direction);
  r.Field("value", m_value);
  r.Field("size", m_size);
  r.Field("numberOfSteps", numberOfSteps);
  r.Event("onValueChanged", onValueChanged);
}

}  // namespace engine
