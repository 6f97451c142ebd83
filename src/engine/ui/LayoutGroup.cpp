/*
 * Layout groups work in four steps: width inputs, height inputs, width placement, height
 * placement. The width input step collects the children that all later steps use, so it has to
 * come first. Each group packs its settings into parameters for LayoutMath, stores the totals it
 * reports as its own sizes, and then drives the children's rectangles with the computed positions.
 * The height placement ends by remembering the group's size, which NeedsLayout compares with the
 * current one.
 */
#include "engine/ui/LayoutGroup.h"

#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/ui/UIEnumJson.h"
#include "engine/ui/RectTransform.h"

namespace engine {

// --- LayoutGroup ---------------------------------------------------------------------------

RectTransform& LayoutGroup::rectTransform() const { return *GetComponent<RectTransform>(); }

void LayoutGroup::SetPadding(const LayoutMath::Padding& p) {
  m_padding = p;
  SetDirty();
}
void LayoutGroup::SetChildAlignment(TextAnchor a) {
  m_childAlignment = a;
  SetDirty();
}

// Rebuilds the child list from scratch. A child that is inactive, ignores layout or has no
// RectTransform is left out of every later step until this runs again.
void LayoutGroup::CalculateLayoutInputHorizontal() {
  m_rectChildren.clear();
  for (Transform* child : transform().children()) {
    GameObject& go = child->gameObject();
    if (!go.activeInHierarchy() || LayoutUtility::IgnoresLayout(go)) continue;
    if (auto* rt = go.GetComponent<RectTransform>()) m_rectChildren.push_back(rt);
  }
}

// Relies on TextAnchor being numbered row by row, three to a row: value 5 gives 1 on axis 0 (5 % 3
// = 2) and 0.5 on axis 1 (5 / 3 = 1).
float LayoutGroup::AlignmentOnAxis(int axis) const {
  int a = static_cast<int>(m_childAlignment);
  return axis == 0 ? static_cast<float>(a % 3) * 0.5f : static_cast<float>(a / 3) * 0.5f;
}

void LayoutGroup::Laid() {
  if (auto* rt = GetComponent<RectTransform>()) m_laidSize = rt->size();
}

bool LayoutGroup::NeedsLayout() {
  auto* rt = GetComponent<RectTransform>();
  return rt && !(rt->size() == m_laidSize);
}

void LayoutGroup::SetDirty() {
  // Forgets the size the children were placed for, so NeedsLayout reports true even if the active
  // check below stops the request.
  m_laidSize = {-1, -1};
  if (!isActiveAndEnabled()) return;
  if (auto* rt = GetComponent<RectTransform>()) LayoutRebuilder::MarkLayoutForRebuild(*rt);
}

void LayoutGroup::OnEnable() {
  LayoutRebuilder::AddController(this);
  SetDirty();
}
void LayoutGroup::OnDisable() {
  LayoutRebuilder::RemoveController(this);
  // Marks directly, because SetDirty could return at its active check during disabling.
  if (auto* rt = GetComponent<RectTransform>()) LayoutRebuilder::MarkLayoutForRebuild(*rt);
}
LayoutGroup::~LayoutGroup() { LayoutRebuilder::RemoveController(this); }

void LayoutGroup::Reflect(Reflector& r) {
  Component::Reflect(r);
  r.Struct("padding", m_padding, [](Reflector& r, LayoutMath::Padding& p) {
    r.Field("left", p.left);
    r.Field("right", p.right);
    r.Field("top", p.top);
    r.Field("bottom", p.bottom);
  });
  r.Field("childAlignment", m_childAlignment);
}

// --- Horizontal and vertical ------------------------------------------------------------------

void HorizontalOrVerticalLayoutGroup::Reflect(Reflector& r) {
  LayoutGroup::Reflect(r);
  r.Field("spacing", spacing);
  r.Field("childForceExpandWidth", childForceExpandWidth);
  r.Field("childForceExpandHeight", childForceExpandHeight);
  r.Field("childControlWidth", childControlWidth);
  r.Field("childControlHeight", childControlHeight);
}

LayoutMath::AxisParams HorizontalOrVerticalLayoutGroup::Params(int axis, bool isVertical) const {
  LayoutMath::AxisParams p;
  p.axis = axis;
  p.size = axis == 0 ? rectTransform().size().x : rectTransform().size().y;
  p.padding = m_padding;
  p.spacing = spacing;
  p.alignment = AlignmentOnAxis(axis);
  p.controlSize = axis == 0 ? childControlWidth : childControlHeight;
  p.forceExpand = axis == 0 ? childForceExpandWidth : childForceExpandHeight;
  // True when the axis is the one the children line up on: a horizontal group on axis 0 or a
  // vertical group on axis 1. On the other axis the two sides differ and it is false.
  p.along = isVertical == (axis == 1);
  return p;
}

// One entry per child, in the order of m_rectChildren, so results can be matched by index. Without
// size control only the current size is filled in, and the other values keep their defaults.
std::vector<LayoutMath::ChildSizes> HorizontalOrVerticalLayoutGroup::Sizes(int axis) const {
  std::vector<LayoutMath::ChildSizes> sizes;
  sizes.reserve(m_rectChildren.size());
  bool control = axis == 0 ? childControlWidth : childControlHeight;
  for (RectTransform* c : m_rectChildren) {
    LayoutMath::ChildSizes s;
    s.current = axis == 0 ? c->sizeDelta().x : c->sizeDelta().y;
    if (control) {
      s.min = LayoutUtility::GetMinSize(*c, axis);
      s.preferred = LayoutUtility::GetPreferredSize(*c, axis);
      s.flexible = LayoutUtility::GetFlexibleSize(*c, axis);
    }
    sizes.push_back(s);
  }
  return sizes;
}

void HorizontalOrVerticalLayoutGroup::CalcAlongAxis(int axis, bool isVertical) {
  SetLayoutInputForAxis(LayoutMath::Totals(Params(axis, isVertical), Sizes(axis)), axis);
}

// Parameters and sizes are read again rather than kept from the input step, because the group's
// own rectangle may have been resized in between.
void HorizontalOrVerticalLayoutGroup::SetChildrenAlongAxis(int axis, bool isVertical) {
  LayoutMath::AxisParams p = Params(axis, isVertical);
  std::vector<LayoutMath::Placement> placed = LayoutMath::Place(p, Sizes(axis));
  for (size_t i = 0; i < placed.size(); ++i) m_rectChildren[i]->DriveAxis(axis, placed[i].pos, placed[i].size, p.controlSize);
  // Only the height step finishes a layout; remembering the size after the width step would mark
  // it as done with the heights still to be placed.
  if (axis == 1) Laid();
}

void HorizontalLayoutGroup::CalculateLayoutInputHorizontal() {
  // The base call fills the child list that CalcAlongAxis measures, so the order matters.
  LayoutGroup::CalculateLayoutInputHorizontal();
  CalcAlongAxis(0, false);
}
void HorizontalLayoutGroup::CalculateLayoutInputVertical() { CalcAlongAxis(1, false); }
void HorizontalLayoutGroup::SetLayoutHorizontal() { SetChildrenAlongAxis(0, false); }
void HorizontalLayoutGroup::SetLayoutVertical() { SetChildrenAlongAxis(1, false); }

void VerticalLayoutGroup::CalculateLayoutInputHorizontal() {
  LayoutGroup::CalculateLayoutInputHorizontal();
  CalcAlongAxis(0, true);
}
void VerticalLayoutGroup::CalculateLayoutInputVertical() { CalcAlongAxis(1, true); }
void VerticalLayoutGroup::SetLayoutHorizontal() { SetChildrenAlongAxis(0, true); }
void VerticalLayoutGroup::SetLayoutVertical() { SetChildrenAlongAxis(1, true); }

// --- Grid ------------------------------------------------------------------------------------

void GridLayoutGroup::SetCellSize(Vec2 v) {
  if (v == m_cellSize) return;
  m_cellSize = v;
  SetDirty();
}
void GridLayoutGroup::SetSpacing(Vec2 v) {
  if (v == m_spacing) return;
  m_spacing = v;
  SetDirty();
}

// Built afresh for each step, so writes to the public fields such as startCorner take effect at
// the next pass, though they request none themselves. The constraint count is raised to at least
// 1, which keeps zero or negative counts out of the grid computation.
LayoutMath::GridParams GridLayoutGroup::Params() const {
  LayoutMath::GridParams p;
  p.size = rectTransform().size();
  p.padding = m_padding;
  p.cellSize = m_cellSize;
  p.spacing = m_spacing;
  p.startCorner = startCorner;
  p.startAxis = startAxis;
  p.constraint = constraint;
  p.constraintCount = std::max(1, constraintCount);
  p.alignment = {AlignmentOnAxis(0), AlignmentOnAxis(1)};
  return p;
}

void GridLayoutGroup::CalculateLayoutInputHorizontal() {
  LayoutGroup::CalculateLayoutInputHorizontal();
  SetLayoutInputForAxis(LayoutMath::GridTotals(Params(), static_cast<int>(m_rectChildren.size()), 0), 0);
}
void GridLayoutGroup::CalculateLayoutInputVertical() {
  SetLayoutInputForAxis(LayoutMath::GridTotals(Params(), static_cast<int>(m_rectChildren.size()), 1), 1);
}
void GridLayoutGroup::SetLayoutHorizontal() {
  // Passes the child's present left edge as the position: anchored x 70, size delta 100 and pivot
  // 0.5 give 20. The final x comes from the height step.
  for (RectTransform* c : m_rectChildren) c->DriveAxis(0, c->anchoredPosition().x - c->sizeDelta().x * c->pivot().x, m_cellSize.x, true);
}
void GridLayoutGroup::SetLayoutVertical() {
  // Cells are computed from the group's full size, so they wait for the step where both width and
  // height are settled. That is why x is driven again here along with y.
  std::vector<Vec2> cells = LayoutMath::GridPlace(Params(), static_cast<int>(m_rectChildren.size()));
  for (size_t i = 0; i < cells.size(); ++i) {
    m_rectChildren[i]->DriveAxis(0, cells[i].x, m_cellSize.x, true);
    m_rectChildren[i]->DriveAxis(1, cells[i].y, m_cellSize.y, true);
  }
  Laid();
}

void GridLayoutGroup::Reflect(Reflector& r) {
  LayoutGroup::Reflect(r);
  r.Field("cellSize", m_cellSize);
  r.Field("spacing", m_spacing);
  r.Field("startCorner", startCorner);
  r.Field("startAxis", startAxis);
  r.Field("constraint", constraint);
  r.Field("constraintCount", constraintCount);
}

}  // namespace engine
