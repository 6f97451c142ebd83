/*
 * Moves a content rectangle inside a viewport and keeps the scrollbars and listeners in step with
 * it. Drag, wheel and scrollbar input all end in a new anchored position for the content; drag and
 * wheel moves first go through CalculateOffset, which holds them at the viewport's edges unless
 * movement is unrestricted. Positions are measured afresh from the two rectangles in the
 * viewport's local space, and UpdateScrollbars passes the result to the bars and then to the
 * listeners.
 */
#include "engine/ui/ScrollRect.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/ui/UIEnumJson.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/LayoutRebuilder.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"

namespace engine {

RectTransform* ScrollRect::viewRect() const {
  if (RectTransform* v = viewport.get()) return v;
  return GetComponent<RectTransform>();
}

Rect ScrollRect::viewBounds() {
  RectTransform* v = viewRect();
  return v ? v->rect() : Rect{};
}

// Takes the upright box around the content's corners after carrying them into the viewport's
// space, so a scaled or turned content is measured too. Without a content or a view the result is
// empty.
Rect ScrollRect::contentBounds() {
  RectTransform* c = content.get();
  RectTransform* v = viewRect();
  if (!c || !v) return {};
  Vec3 corners[4];
  c->GetWorldCorners(corners);
  Mat4 toView = v->transform().worldToLocalMatrix();
  float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
  for (const Vec3& w : corners) {
    Vec3 p = toView.MultiplyPoint(w);
    x0 = std::min(x0, p.x), x1 = std::max(x1, p.x);
    y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
  }
  Rect b{x0, y0, x1 - x0, y1 - y0};
  // Content smaller than the view counts as the view's size about its pivot.
  Rect view = viewBounds();
  Vec2 pivot = c->pivot();
  // A content 60 wide with pivot 0.5 in a view 100 wide has an excess of 40: its left edge moves
  // 20 to the left and its width becomes 100.
  if (b.width < view.width) {
    float excess = view.width - b.width;
    b.x -= excess * pivot.x;
    b.width = view.width;
  }
  if (b.height < view.height) {
    float excess = view.height - b.height;
    b.y -= excess * pivot.y;
    b.height = view.height;
  }
  return b;
}

Vec2 ScrollRect::normalizedPosition() {
  Rect c = contentBounds(), v = viewBounds();
  auto axis = [](float cmin, float csize, float vmin, float vsize) {
    // With nothing hidden the division below would be by about zero, so the answer is just 0 or 1.
    // Otherwise a content from -150 to 150 in a view from -50 to 50 gives 100 / 200 = 0.5.
    if (csize <= vsize + 0.001f) return vmin > cmin ? 1.0f : 0.0f;
    return (vmin - cmin) / (csize - vsize);
  };
  return {axis(c.x, c.width, v.x, v.width), axis(c.y, c.height, v.y, v.height)};
}

void ScrollRect::SetNormalizedPosition(Vec2 p) {
  SetNormalizedPosition(p.x, 0);
  SetNormalizedPosition(p.y, 1);
}

void ScrollRect::SetNormalizedPosition(float value, int axis) {
  // The bounds below need an up-to-date layout; inside a rebuild the update is not started again.
  if (!LayoutRebuilder::isRebuilding()) Canvas::ForceUpdateCanvases();
  RectTransform* c = content.get();
  if (!c) return;
  Rect cb = contentBounds(), vb = viewBounds();
  float csize = axis == 0 ? cb.width : cb.height, vsize = axis == 0 ? vb.width : vb.height;
  float cmin = axis == 0 ? cb.x : cb.y, vmin = axis == 0 ? vb.x : vb.y;
  float hidden = csize - vsize;
  // With the view from -50 to 50 and a content of 300, hidden is 200: value 1 puts the content's
  // lower edge at -250 and so its upper edge at 50, level with the view's.
  float wantedMin = vmin - value * hidden;
  float delta = wantedMin - cmin;
  if (std::abs(delta) <= 0.01f) return;
  Vec2 a = c->anchoredPosition();
  (axis == 0 ? a.x : a.y) += delta;
  c->SetAnchoredPosition(a);
  UpdateScrollbars();
}

// Returns the correction to add to a proposed move so that no gap opens at the viewport's edges.
// With the view from 0 to 100 and the content from -50 to 150, a move of 70 would put the left
// edge at 20, so the correction is -20. The bounds are at least as large as the view, so both
// sides can't gape at once.
Vec2 ScrollRect::CalculateOffset(Vec2 delta) {
  Vec2 offset;
  if (movementType == MovementType::Unrestricted) return offset;
  Rect c = contentBounds(), v = viewBounds();
  float x0 = c.x + delta.x, x1 = c.xMax() + delta.x, y0 = c.y + delta.y, y1 = c.yMax() + delta.y;
  if (horizontal) {
    if (x0 > v.x)
      offset.x = v.x - x0;
    else if (x1 < v.xMax())
      offset.x = v.xMax() - x1;
  }
  if (vertical) {
    if (y0 > v.y)
      offset.y = v.y - y0;
    else if (y1 < v.yMax())
      offset.y = v.yMax() - y1;
  }
  return offset;
}

void ScrollRect::SetContentAnchoredPosition(Vec2 position) {
  RectTransform* c = content.get();
  if (!c) return;
  Vec2 a = c->anchoredPosition();
  // A locked axis keeps its present position, whatever the drag or wheel asked for.
  if (!horizontal) position.x = a.x;
  if (!vertical) position.y = a.y;
  if (!(position == a)) c->SetAnchoredPosition(position);
}

void ScrollRect::OnInitializePotentialDrag(PointerEventData&) {}

void ScrollRect::OnBeginDrag(PointerEventData& e) {
  if (!isActiveAndEnabled() || !content.get()) return;
  Canvas::ForceUpdateCanvases();
  RectTransform* v = viewRect();
  m_pointerStart = {};
  // From the press, so the content follows the pointer from where the drag began.
  if (v) v->CanvasPointToLocal(e.pressPosition, m_pointerStart);
  m_contentStart = content->anchoredPosition();
  m_fDragging = true;
}

void ScrollRect::OnDrag(PointerEventData& e) {
  if (!m_fDragging || !content.get()) return;
  RectTransform* v = viewRect();
  Vec2 local;
  if (!v || !v->CanvasPointToLocal(e.position, local)) return;
  // Counted from the start of the drag, not from the last event, so movement lost to clamping
  // doesn't build up.
  Vec2 position = m_contentStart + (local - m_pointerStart);
  Vec2 a = content->anchoredPosition();
  position = position + CalculateOffset(position - a);
  SetContentAnchoredPosition(position);
  UpdateScrollbars();
}

void ScrollRect::OnEndDrag(PointerEventData&) { m_fDragging = false; }

void ScrollRect::OnScroll(PointerEventData& e) {
  if (!isActiveAndEnabled() || !content.get()) return;
  Canvas::ForceUpdateCanvases();
  Vec2 delta = e.scrollDelta;
  delta.y *= -1;
  // A view that scrolls one way only takes the wheel on that axis.
  if (vertical && !horizontal) {
    if (std::abs(delta.x) > std::abs(delta.y)) delta.y = delta.x;
    delta.x = 0;
  }
  if (horizontal && !vertical) {
    if (std::abs(delta.y) > std::abs(delta.x)) delta.x = delta.y;
    delta.y = 0;
  }
  Vec2 a = content->anchoredPosition();
  Vec2 position = a + delta * scrollSensitivity;
  position = position + CalculateOffset(position - a);
  SetContentAnchoredPosition(position);
  UpdateScrollbars();
}

void ScrollRect::UpdateScrollbars() {
  // While the bars are being set from the content, their callbacks must not move the content in
  // turn; the subscribed handlers test the same flag.
  if (m_fUpdatingBars) return;
  m_fUpdatingBars = true;
  Vec2 n = normalizedPosition();
  Rect c = contentBounds(), v = viewBounds();
  if (Scrollbar* h = horizontalScrollbar.get()) {
    h->SetSize(c.width > 0 ? std::clamp(v.width / c.width, 0.0f, 1.0f) : 1.0f);
    h->SetValueWithoutNotify(n.x);
  }
  if (Scrollbar* s = verticalScrollbar.get()) {
    s->SetSize(c.height > 0 ? std::clamp(v.height / c.height, 0.0f, 1.0f) : 1.0f);
    s->SetValueWithoutNotify(n.y);
  }
  m_fUpdatingBars = false;
  // Runs after the flag is cleared, so a listener that sets a new position gets the bars updated
  // for it.
  NotifyIfMoved();
}

void ScrollRect::NotifyIfMoved() {
  Vec2 n = normalizedPosition();
  if (n == m_lastNormalized) return;
  // Stored before the call, so a listener that leads back here with the same position doesn't set
  // off another round.
  m_lastNormalized = n;
  onValueChanged.Invoke(n);
}

// Catches content or viewport changes made by other code since the last update.
void ScrollRect::LateUpdate() {
  if (content.get()) UpdateScrollbars();
}

// A token of 0 means not subscribed, which makes repeated calls harmless. The handlers capture
// this object, so they have to be removed when it is disabled.
void ScrollRect::ListenToScrollbars(bool on) {
  if (Scrollbar* h = horizontalScrollbar.get()) {
    if (on && !m_hToken)
      m_hToken = h->onValueChanged.Subscribe([this](float v) {
        if (!m_fUpdatingBars) SetNormalizedPosition(v, 0);
      });
    else if (!on && m_hToken)
      h->onValueChanged.Unsubscribe(m_hToken), m_hToken = 0;
  }
  if (Scrollbar* s = verticalScrollbar.get()) {
    if (on && !m_vToken)
      m_vToken = s->onValueChanged.Subscribe([this](float v) {
        if (!m_fUpdatingBars) SetNormalizedPosition(v, 1);
      });
    else if (!on && m_vToken)
      s->onValueChanged.Unsubscribe(m_vToken), m_vToken = 0;
  }
}

void ScrollRect::OnEnable() { ListenToScrollbars(true); }
void ScrollRect::OnDisable() {
  ListenToScrollbars(false);
  m_fDragging = false;
}

void ScrollRect::Reflect(Reflector& r) {
  Component::Reflect(r);
  r.Ref("content", content);
  r.Ref("viewport", viewport);
  r.Field("horizontal", horizontal);
  r.Field("vertical", vertical);
  r.Field("movementType", movementType);
  r.Field("scrollSensitivity", scrollSensitivity);
  r.Ref("horizontalScrollbar", horizontalScrollbar);
  r.Ref("verticalScrollbar", verticalScrollbar);
  r.Event("onValueChanged", onValueChanged);
}

}  // namespace engine
