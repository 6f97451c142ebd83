#pragma once
// The pure arithmetic of interface layout, with no objects: placing a rectangle by its anchors in
// its parent's rectangle, and placing the children of horizontal, vertical and grid groups along
// one axis. Axis 0 is x (measured from the left), axis 1 is y (measured from the top, as layout
// groups place children downwards).

#include <vector>

#include "engine/Rect.h"
#include "engine/core/Math.h"

namespace engine::LayoutMath {

struct RectSpec {
  Vec2 anchorMin{0.5f, 0.5f};
  Vec2 anchorMax{0.5f, 0.5f};
  Vec2 anchoredPosition;
  Vec2 sizeDelta{100, 100};
  Vec2 pivot{0.5f, 0.5f};
};

// The size of a rectangle in a parent of the given size.
Vec2 SizeIn(Vec2 parentSize, const RectSpec& spec);
// Where its pivot lies in the parent's local space (whose rectangle is parentRect).
Vec2 PivotPositionIn(const Rect& parentRect, const RectSpec& spec);
// A rectangle of that size around its pivot, in its own local space.
Rect LocalRect(Vec2 size, Vec2 pivot);

// Padding of a group, in the order left, right, top, bottom.
struct Padding {
  float left = 0, right = 0, top = 0, bottom = 0;
  float Start(int axis) const { return axis == 0 ? left : top; }
  float Total(int axis) const { return axis == 0 ? left + right : top + bottom; }
};

// One child's sizes on an axis: its layout minimum, preferred and flexible sizes, and its current
// size (used when the group does not control child sizes).
struct ChildSizes {
  float min = 0, preferred = 0, flexible = 0, current = 0;
};

// A child's place on an axis: the offset of its start edge from the group's start edge, and its
// size (when the group sets sizes; otherwise the child keeps its current size).
struct Placement {
  float pos = 0, size = 0;
};

struct AxisTotals {
  float min = 0, preferred = 0, flexible = 0;
};

struct AxisParams {
  float size = 0;           // the group's size on this axis
  Padding padding;
  float spacing = 0;
  float alignment = 0;      // 0 start, 0.5 middle, 1 end, for the axis
  bool controlSize = false; // the group sets the children's sizes
  bool forceExpand = false; // children count as flexible at least 1
  bool along = true;        // children follow each other on this axis (otherwise they overlap)
  int axis = 0;
};

// The sizes a child counts with on an axis under the group's settings.
ChildSizes Effective(const ChildSizes& child, bool controlSize, bool forceExpand);
// The group's own minimum, preferred and flexible sizes on the axis.
AxisTotals Totals(const AxisParams& p, const std::vector<ChildSizes>& children);
// Every child's place on the axis, in child order.
std::vector<Placement> Place(const AxisParams& p, const std::vector<ChildSizes>& children);

// The grid: cells of a fixed size in rows and columns.
enum class GridCorner { UpperLeft, UpperRight, LowerLeft, LowerRight };
enum class GridAxis { Horizontal, Vertical };
enum class GridConstraint { Flexible, FixedColumnCount, FixedRowCount };
struct GridParams {
  Vec2 size;  // the group's size
  Padding padding;
  Vec2 cellSize{100, 100};
  Vec2 spacing;
  GridCorner startCorner = GridCorner::UpperLeft;
  GridAxis startAxis = GridAxis::Horizontal;
  GridConstraint constraint = GridConstraint::Flexible;
  int constraintCount = 2;
  Vec2 alignment;  // per axis: 0 start, 0.5 middle, 1 end
};
AxisTotals GridTotals(const GridParams& p, int childCount, int axis);
// Each cell's place: x from the left edge, y from the top edge (cells have the cell size).
std::vector<Vec2> GridPlace(const GridParams& p, int childCount);

}  // namespace engine::LayoutMath
