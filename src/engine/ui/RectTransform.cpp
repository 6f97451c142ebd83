/*
 * Keeps a rectangle as anchors, offset, size and pivot, and derives the Transform's local position
 * from them. Sync is the centre: it takes up moves made directly on the Transform, computes the
 * pivot position and remembers what it wrote. Setters that keep the anchored position save it with
 * such a move included, then clear m_fApplied and go through Changed, which also updates children
 * and marks layout when the size may differ. DriveAxis takes a shorter path that marks nothing.
 * Sizes are not stored but worked out through the parents on request.
 */
#include "engine/ui/RectTransform.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/ui/LayoutRebuilder.h"

namespace engine {

// The difference between the Transform and the last written position is an outside move. With 10
// stored, 100 written and the Transform now at 130, the answer is 40.
Vec2 RectTransform::anchoredPosition() const {
  // An outside move of the Transform not yet taken up counts already.
  if (!m_fApplied) return m_spec.anchoredPosition;
  Vec3 lp = transform().localPosition();
  return {m_spec.anchoredPosition.x + lp.x - m_applied.x, m_spec.anchoredPosition.y + lp.y - m_applied.y};
}

RectTransform* RectTransform::parentRect() const {
  Transform* p = transform().parent();
  return p ? p->gameObject().GetComponent<RectTransform>() : nullptr;
}

// Recurses up through the parent rectangles. Without one the parent size is zero, so the size is
// sizeDelta whatever the anchors are.
Vec2 RectTransform::size() const {
  RectTransform* parent = parentRect();
  return LayoutMath::SizeIn(parent ? parent->size() : Vec2{}, m_spec);
}

Rect RectTransform::rect() const { return LayoutMath::LocalRect(size(), m_spec.pivot); }

void RectTransform::Sync() {
  Vec3 lp = transform().localPosition();
  // With the flag cleared the stored values are newer than the Transform, so its position must not
  // be added to them.
  if (m_fApplied) {
    m_spec.anchoredPosition.x += lp.x - m_applied.x;
    m_spec.anchoredPosition.y += lp.y - m_applied.y;
  }
  RectTransform* parent = parentRect();
  // A rectangle under a plain object (a canvas placed in the world) keeps the position its
  // object was given, unless an anchored position says otherwise.
  if (!parent && !m_fApplied && m_spec.anchoredPosition.x == 0 && m_spec.anchoredPosition.y == 0)
    m_spec.anchoredPosition = {lp.x, lp.y};
  // Without a parent rectangle there is nothing to anchor to, and the anchored position is used
  // directly as the local position.
  Vec2 p = parent ? LayoutMath::PivotPositionIn(parent->rect(), m_spec) : m_spec.anchoredPosition;
  transform().SetLocalPosition({p.x, p.y, lp.z});
  // Must equal what was just written, or the next Sync would take this object's own write for an
  // outside move.
  m_applied = p;
  m_fApplied = true;
}

// The reverse of Sync: the Transform stays where it is and the anchored position is solved from
// it. The reference is the pivot position with a zero offset, so a Transform at 130 with its
// reference at 100 gives 30.
void RectTransform::AdoptTransformPosition() {
  Vec3 lp = transform().localPosition();
  RectTransform* parent = parentRect();
  Vec2 ref = parent ? LayoutMath::PivotPositionIn(parent->rect(), {m_spec.anchorMin, m_spec.anchorMax, {}, m_spec.sizeDelta, m_spec.pivot})
                    : Vec2{};
  m_spec.anchoredPosition = {lp.x - ref.x, lp.y - ref.y};
  m_applied = {lp.x, lp.y};
  m_fApplied = true;
}

void RectTransform::SyncChildren() {
  for (Transform* child : transform().children())
    if (auto* rt = child->gameObject().GetComponent<RectTransform>()) {
      // The child comes before its own children, because their positions are computed from its
      // rectangle.
      rt->Sync();
      rt->SyncChildren();
    }
}

void RectTransform::Changed(bool sizeChanged) {
  Sync();
  // A pure move ends here: children are placed in this object's local space, so their local
  // positions stay right.
  if (!sizeChanged) return;
  SyncChildren();
  // During a rebuild the layout itself is changing sizes, and a mark for each change would ask for
  // yet another round.
  if (!LayoutRebuilder::isRebuilding() && isActiveAndEnabled()) LayoutRebuilder::MarkLayoutForRebuild(*this);
}

void RectTransform::SetAnchorMin(Vec2 v) {
  if (v == m_spec.anchorMin) return;
  // Must be read before the flag is cleared; afterwards an outside move not yet taken up would be
  // lost. The other setters that keep the position follow the same order.
  m_spec.anchoredPosition = anchoredPosition();
  m_fApplied = false;
  m_spec.anchorMin = v;
  Changed(true);
}
void RectTransform::SetAnchorMax(Vec2 v) {
  if (v == m_spec.anchorMax) return;
  m_spec.anchoredPosition = anchoredPosition();
  m_fApplied = false;
  m_spec.anchorMax = v;
  Changed(true);
}
void RectTransform::SetAnchors(Vec2 min, Vec2 max) {
  m_spec.anchoredPosition = anchoredPosition();
  m_fApplied = false;
  m_spec.anchorMin = min;
  m_spec.anchorMax = max;
  Changed(true);
}
// The new value replaces the old one entirely, so an outside move still pending is dropped on
// purpose of the assignment.
void RectTransform::SetAnchoredPosition(Vec2 v) {
  m_spec.anchoredPosition = v;
  m_fApplied = false;
  Changed(false);
}
void RectTransform::SetSizeDelta(Vec2 v) {
  if (v == m_spec.sizeDelta) return;
  m_spec.anchoredPosition = anchoredPosition();
  m_fApplied = false;
  m_spec.sizeDelta = v;
  Changed(true);
}
void RectTransform::SetPivot(Vec2 v) {
  if (v == m_spec.pivot) return;
  m_spec.anchoredPosition = anchoredPosition();
  m_fApplied = false;
  m_spec.pivot = v;
  // The size stays the same, but the local rectangle shifts around the pivot, so children need new
  // positions as well.
  Changed(true);
}

// Distance of the lower left corner from the anchorMin point. With anchored position 10, sizeDelta
// 100 and pivot 0.5 it is -40, and offsetMax is 60.
Vec2 RectTransform::offsetMin() const {
  Vec2 s = m_spec.sizeDelta, p = m_spec.pivot, a = anchoredPosition();
  return {a.x - s.x * p.x, a.y - s.y * p.y};
}
Vec2 RectTransform::offsetMax() const {
  Vec2 s = m_spec.sizeDelta, p = m_spec.pivot, a = anchoredPosition();
  return {a.x + s.x * (1 - p.x), a.y + s.y * (1 - p.y)};
}
void RectTransform::SetOffsetMin(Vec2 v) {
  Vec2 offset = v - offsetMin();
  Vec2 a = anchoredPosition();
  m_spec.sizeDelta = m_spec.sizeDelta - offset;
  // The position moves by the part of the offset that keeps the opposite corner still. Going from
  // -40 to -30 in the example above gives size 90 and position 15, and offsetMax remains 15 + 45 =
  // 60.
  m_spec.anchoredPosition = {a.x + offset.x * (1 - m_spec.pivot.x), a.y + offset.y * (1 - m_spec.pivot.y)};
  m_fApplied = false;
  Changed(true);
}
void RectTransform::SetOffsetMax(Vec2 v) {
  Vec2 offset = v - offsetMax();
  Vec2 a = anchoredPosition();
  m_spec.sizeDelta = m_spec.sizeDelta + offset;
  // Here the lower left corner stays still, so the pivot itself is the share: raising offsetMax
  // from 60 to 80 gives size 120 and position 20, and offsetMin remains -40.
  m_spec.anchoredPosition = {a.x + offset.x * m_spec.pivot.x, a.y + offset.y * m_spec.pivot.y};
  m_fApplied = false;
  Changed(true);
}

// Solves SizeIn for sizeDelta: a size of 200 in a parent of 800 with anchors half the parent apart
// needs 200 - 400 = -200.
void RectTransform::SetSizeWithCurrentAnchors(Axis axis, float size) {
  RectTransform* parent = parentRect();
  Vec2 parentSize = parent ? parent->size() : Vec2{};
  Vec2 d = m_spec.sizeDelta;
  if (axis == Axis::Horizontal)
    d.x = size - parentSize.x * (m_spec.anchorMax.x - m_spec.anchorMin.x);
  else
    d.y = size - parentSize.y * (m_spec.anchorMax.y - m_spec.anchorMin.y);
  SetSizeDelta(d);
}

void RectTransform::SetInsetAndSizeFromParentEdge(Edge edge, float inset, float size) {
  int axis = edge == Edge::Top || edge == Edge::Bottom ? 1 : 0;
  bool end = edge == Edge::Top || edge == Edge::Right;
  float anchor = end ? 1.0f : 0.0f;
  Vec2 a = anchoredPosition();
  // Stores both axes, so the axis not set below keeps its outside move once the flag is cleared.
  m_spec.anchoredPosition = a;
  if (axis == 0) {
    m_spec.anchorMin.x = m_spec.anchorMax.x = anchor;
    m_spec.sizeDelta.x = size;
    // From a far edge the offset points back inwards: inset 10, size 100 and pivot 0.5 give -60,
    // which puts the right side at -10 from the edge.
    m_spec.anchoredPosition.x = end ? -inset - size * (1 - m_spec.pivot.x) : inset + size * m_spec.pivot.x;
  } else {
    m_spec.anchorMin.y = m_spec.anchorMax.y = anchor;
    m_spec.sizeDelta.y = size;
    m_spec.anchoredPosition.y = end ? -inset - size * (1 - m_spec.pivot.y) : inset + size * m_spec.pivot.y;
  }
  m_fApplied = false;
  Changed(true);
}

void RectTransform::DriveAxis(int axis, float pos, float size, bool setSize) {
  Vec2 a = anchoredPosition();
  // Taken before the anchors change, since collapsing stretched anchors can change the size on
  // both axes.
  Vec2 oldSize = this->size();
  // Both axes are tied to the parent's upper left corner, though one is placed per call. The other
  // keeps its offset number, now counted from that corner, until it is driven too.
  m_spec.anchorMin = m_spec.anchorMax = {0, 1};
  m_spec.anchoredPosition = a;
  float& delta = axis == 0 ? m_spec.sizeDelta.x : m_spec.sizeDelta.y;
  if (setSize) delta = size;
  float s = delta;
  if (axis == 0)
    m_spec.anchoredPosition.x = pos + s * m_spec.pivot.x;
  else
    m_spec.anchoredPosition.y = -pos - s * (1 - m_spec.pivot.y);
  m_fApplied = false;
  // Calls Sync rather than Changed, so placing a child does not mark its group for layout again.
  Sync();
  if (!(this->size() == oldSize)) SyncChildren();
}

// Corners run from lower left to upper left, upper right and lower right.
void RectTransform::GetLocalCorners(Vec3 c[4]) const {
  Rect r = rect();
  c[0] = {r.x, r.y, 0};
  c[1] = {r.x, r.yMax(), 0};
  c[2] = {r.xMax(), r.yMax(), 0};
  c[3] = {r.xMax(), r.y, 0};
}

void RectTransform::GetWorldCorners(Vec3 c[4]) const {
  GetLocalCorners(c);
  Mat4 m = transform().localToWorldMatrix();
  for (int i = 0; i < 4; ++i) c[i] = m.MultiplyPoint(c[i]);
}

bool RectTransform::CanvasPointToLocal(Vec2 canvasPoint, Vec2& local) const {
  // The point seen straight along z meets this rectangle's plane.
  Mat4 inv = transform().worldToLocalMatrix();
  Vec3 a = inv.MultiplyPoint({canvasPoint.x, canvasPoint.y, 0});
  Vec3 dir = inv.MultiplyVector({0, 0, 1});
  // The rectangle is seen edge-on, so the line runs parallel to its plane and meets it only if it
  // already lies in it. On failure local is left unchanged.
  if (std::fabs(dir.z) < 1e-6f) {
    if (std::fabs(a.z) > 1e-4f) return false;
    local = {a.x, a.y};
    return true;
  }
  // Solves a.z + dir.z * t = 0 for the point on the plane; a.z of 5 and dir.z of 0.5 give t = -10.
  float t = -a.z / dir.z;
  local = {a.x + dir.x * t, a.y + dir.y * t};
  return true;
}

bool RectTransform::ContainsCanvasPoint(Vec2 p) const {
  Vec2 l;
  if (!CanvasPointToLocal(p, l)) return false;
  Rect r = rect();
  // All four edges count as inside, so a point on a border shared by two rectangles is in both.
  return l.x >= r.x && l.x <= r.xMax() && l.y >= r.y && l.y <= r.yMax();
}

void RectTransform::Awake() { Sync(); }
void RectTransform::OnTransformParentChanged() {
  // The remembered position was relative to the old parent; comparing against it would turn the
  // change of parent into an outside move.
  m_fApplied = false;
  Sync();
  SyncChildren();
}
void RectTransform::OnEnable() {
  Sync();
  // The parent is marked because a group there has to make room for this object; OnDisable does
  // the same to close the gap.
  if (RectTransform* parent = parentRect()) LayoutRebuilder::MarkLayoutForRebuild(*parent);
}
void RectTransform::OnDisable() {
  if (RectTransform* parent = parentRect()) LayoutRebuilder::MarkLayoutForRebuild(*parent);
}

void RectTransform::Reflect(Reflector& r) {
  Component::Reflect(r);
  r.Field("anchorMin", m_spec.anchorMin);
  r.Field("anchorMax", m_spec.anchorMax);
  r.Field("anchoredPosition", m_spec.anchoredPosition);
  r.Field("sizeDelta", m_spec.sizeDelta);
  r.Field("pivot", m_spec.pivot);
  // Loaded values replace the stored ones, so the difference to the old written position no longer
  // means anything. The position itself is written at the next Sync.
  if (r.mode() == Reflector::Mode::Apply) m_fApplied = false;
}

namespace RectTransformUtility {
// Flips y, as the canvas counts from the bottom: at height 600, a screen y of 100 becomes 500.
Vec2 ScreenToCanvas(Vec2 screen, float renderHeight) { return {screen.x, renderHeight - screen.y}; }
// Despite the names, this and the next function pass p on unconverted, so it must already be in
// canvas coordinates.
bool ScreenPointToLocalPointInRectangle(const RectTransform& rect, Vec2 p, Vec2& local) {
  return rect.CanvasPointToLocal(p, local);
}
bool RectangleContainsScreenPoint(const RectTransform& rect, Vec2 p) { return rect.ContainsCanvasPoint(p); }
}  // namespace RectTransformUtility

}  // namespace engine
