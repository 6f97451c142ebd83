#pragma once
// Layout groups: they size and place their active children (those not ignoring layout) and report
// their own sizes from them. Horizontal and vertical groups line children up with padding and
// spacing, optionally controlling child sizes and expanding them into spare room; the grid group
// places children in cells of a fixed size.

#include <vector>

#include "engine/core/Component.h"
#include "engine/text/TextGenerator.h"
#include "engine/ui/LayoutMath.h"
#include "engine/ui/LayoutRebuilder.h"

namespace engine {

class RectTransform;

class LayoutGroup : public Component, public ILayoutElement, public ILayoutGroup {
 public:
  const LayoutMath::Padding& padding() const { return m_padding; }
  void SetPadding(const LayoutMath::Padding& p);
  TextAnchor childAlignment() const { return m_childAlignment; }
  void SetChildAlignment(TextAnchor a);

  void CalculateLayoutInputHorizontal() override;
  float minWidth() override { return m_total[0].min; }
  float preferredWidth() override { return m_total[0].preferred; }
  float flexibleWidth() override { return m_total[0].flexible; }
  float minHeight() override { return m_total[1].min; }
  float preferredHeight() override { return m_total[1].preferred; }
  float flexibleHeight() override { return m_total[1].flexible; }
  bool NeedsLayout() override;

  // The children this group lays out, as of the latest width pass.
  const std::vector<RectTransform*>& rectChildren() const { return m_rectChildren; }
  RectTransform& rectTransform() const;

  void OnEnable() override;
  void OnDisable() override;
  void OnTransformChildrenChanged() override { SetDirty(); }
  void Reflect(Reflector& r) override;
  ~LayoutGroup() override;

 protected:
  void SetDirty();
  float AlignmentOnAxis(int axis) const;
  void SetLayoutInputForAxis(LayoutMath::AxisTotals totals, int axis) { m_total[axis] = totals; }
  void Laid();  // remembers the size the children were placed for

  LayoutMath::Padding m_padding;
  TextAnchor m_childAlignment = TextAnchor::UpperLeft;
  std::vector<RectTransform*> m_rectChildren;
  LayoutMath::AxisTotals m_total[2];
  Vec2 m_laidSize{-1, -1};
};

class HorizontalOrVerticalLayoutGroup : public LayoutGroup {
 public:
  float spacing = 0;
  bool childForceExpandWidth = true;
  bool childForceExpandHeight = true;
  bool childControlWidth = true;
  bool childControlHeight = true;

  void Reflect(Reflector& r) override;

 protected:
  void CalcAlongAxis(int axis, bool isVertical);
  void SetChildrenAlongAxis(int axis, bool isVertical);

 private:
  LayoutMath::AxisParams Params(int axis, bool isVertical) const;
  std::vector<LayoutMath::ChildSizes> Sizes(int axis) const;
};

class HorizontalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
 public:
  void CalculateLayoutInputHorizontal() override;
  void CalculateLayoutInputVertical() override;
  void SetLayoutHorizontal() override;
  void SetLayoutVertical() override;
};

class VerticalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
 public:
  void CalculateLayoutInputHorizontal() override;
  void CalculateLayoutInputVertical() override;
  void SetLayoutHorizontal() override;
  void SetLayoutVertical() override;
};

class GridLayoutGroup : public LayoutGroup {
 public:
  using Corner = LayoutMath::GridCorner;
  using Axis = LayoutMath::GridAxis;
  using Constraint = LayoutMath::GridConstraint;

  Vec2 cellSize() const { return m_cellSize; }
  void SetCellSize(Vec2 v);
  Vec2 spacing() const { return m_spacing; }
  void SetSpacing(Vec2 v);
  Corner startCorner = Corner::UpperLeft;
  Axis startAxis = Axis::Horizontal;
  Constraint constraint = Constraint::Flexible;
  int constraintCount = 2;

  void CalculateLayoutInputHorizontal() override;
  void CalculateLayoutInputVertical() override;
  // Widths are only sized here; all placement happens in the height step.
  void SetLayoutHorizontal() override;
  void SetLayoutVertical() override;
  void Reflect(Reflector& r) override;

 protected:
  LayoutMath::GridParams Params() const;
  Vec2 m_cellSize{100, 100};
  Vec2 m_spacing;
};

}  // namespace engine
