/*
 * Turns anchor specs and group settings into plain numbers, holding no state between calls. For a
 * row or column, Effective first settles what a child counts with, Totals combines those sizes,
 * and Place uses both to hand out slots along the axis. Across the axis, Place treats the children
 * independently. The grid pair works from cell counts instead: GridTotals estimates the space
 * needed and GridPlace computes the positions.
 */
#include "engine/ui/LayoutMath.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace engine::LayoutMath {

// Anchors claim a fraction of the parent and sizeDelta adds to it: parent 800, anchors 0.25 to
// 0.75 and delta -20 give 400 - 20 = 380. With equal anchors the size is sizeDelta alone.
Vec2 SizeIn(Vec2 parentSize, const RectSpec& s) {
  return {parentSize.x * (s.anchorMax.x - s.anchorMin.x) + s.sizeDelta.x,
          parentSize.y * (s.anchorMax.y - s.anchorMin.y) + s.sizeDelta.y};
}

Vec2 PivotPositionIn(const Rect& parent, const RectSpec& s) {
  // The offset counts from a point between the two anchors, chosen by the pivot. For origin -400,
  // size 800, anchors 0 to 1, pivot 0.5 and offset 10 the result is -400 + 400 + 10 = 10.
  auto axis = [&](float origin, float size, float amin, float amax, float pivot, float offset) {
    return origin + size * (amin + (amax - amin) * pivot) + offset;
  };
  return {axis(parent.x, parent.width, s.anchorMin.x, s.anchorMax.x, s.pivot.x, s.anchoredPosition.x),
          axis(parent.y, parent.height, s.anchorMin.y, s.anchorMax.y, s.pivot.y, s.anchoredPosition.y)};
}

// The pivot is the local origin, so width 100 with pivot 0.25 runs from -25 to 75.
Rect LocalRect(Vec2 size, Vec2 pivot) { return {-pivot.x * size.x, -pivot.y * size.y, size.x, size.y}; }

ChildSizes Effective(const ChildSizes& c, bool controlSize, bool forceExpand) {
  ChildSizes e = c;
  if (!controlSize) {
    // An uncontrolled child can neither shrink nor grow, so its current size stands for both
    // minimum and preferred.
    e.min = e.preferred = c.current;
    e.flexible = 0;
  } else {
    e.preferred = std::max(c.min, c.preferred);
  }
  // This also applies to uncontrolled children: their slot grows while they keep their own size
  // inside it.
  if (forceExpand) e.flexible = std::max(e.flexible, 1.0f);
  return e;
}

AxisTotals Totals(const AxisParams& p, const std::vector<ChildSizes>& children) {
  float pad = p.padding.Total(p.axis);
  AxisTotals t{pad, pad, 0};
  bool any = false;
  for (const ChildSizes& raw : children) {
    ChildSizes c = Effective(raw, p.controlSize, p.forceExpand);
    if (!p.along) {
      // Across the axis children overlap, so the largest one decides; padding is added per child
      // because t starts at the bare padding.
      t.min = std::max(t.min, c.min + pad);
      t.preferred = std::max(t.preferred, c.preferred + pad);
      t.flexible = std::max(t.flexible, c.flexible);
    } else {
      t.min += c.min + p.spacing;
      t.preferred += c.preferred + p.spacing;
      t.flexible += c.flexible;
      any = true;
    }
  }
  // The loop adds a gap after each child, so the last one comes off again. Preferred sizes 50 and
  // 70, spacing 10 and padding 20 give 20 + 60 + 80 - 10 = 150. Without children no gap was added.
  if (p.along && any) {
    t.min -= p.spacing;
    t.preferred -= p.spacing;
  }
  t.preferred = std::max(t.min, t.preferred);
  return t;
}

namespace {
float StartOffset(const AxisParams& p, float requiredWithoutPadding) {
  float required = requiredWithoutPadding + p.padding.Total(p.axis);
  // Free space is shared out by alignment: size 300, padding 10 on both sides and content 200
  // leave 80, so middle alignment starts at 10 + 40 = 50. Content that is too large makes the free
  // space negative and moves the start the other way.
  return p.padding.Start(p.axis) + (p.size - required) * p.alignment;
}
}  // namespace

std::vector<Placement> Place(const AxisParams& p, const std::vector<ChildSizes>& children) {
  std::vector<Placement> out;
  out.reserve(children.size());
  if (!p.along) {
    float inner = p.size - p.padding.Total(p.axis);
    for (const ChildSizes& raw : children) {
      ChildSizes c = Effective(raw, p.controlSize, p.forceExpand);
      // A flexible child may fill the inner size; an inflexible one stops at its preferred size.
      // Neither goes below its minimum, even if it then overflows the padding.
      float required = std::clamp(inner, c.min, c.flexible > 0 ? p.size : c.preferred);
      float start = StartOffset(p, required);
      if (p.controlSize)
        out.push_back({start, required});
      else
        out.push_back({start + (required - raw.current) * p.alignment, raw.current});
    }
    return out;
  }
  AxisTotals t = Totals(p, children);
  float pos = p.padding.Start(p.axis);
  float flexMultiplier = 0;
  float surplus = p.size - t.preferred;
  // Surplus goes to flexible children in proportion, or, if there are none, moves the whole run by
  // the alignment. With 100 to spare and flexible sizes 1 and 3, the multiplier is 25 and they
  // gain 25 and 75.
  if (surplus > 0) {
    if (t.flexible == 0)
      pos = StartOffset(p, t.preferred - p.padding.Total(p.axis));
    else
      flexMultiplier = surplus / t.flexible;
  }
  float lerp = 0;
  // Between the total minimum and preferred sizes, children grow at the same rate: minimum 100,
  // preferred 300 and size 200 give 0.5. Equal totals would divide by zero, and there the minimum
  // already is the preferred size.
  if (t.min != t.preferred) lerp = std::clamp((p.size - t.min) / (t.preferred - t.min), 0.0f, 1.0f);
  for (const ChildSizes& raw : children) {
    ChildSizes c = Effective(raw, p.controlSize, p.forceExpand);
    float size = c.min + (c.preferred - c.min) * lerp + c.flexible * flexMultiplier;
    if (p.controlSize)
      out.push_back({pos, size});
    else
      out.push_back({pos + (size - raw.current) * p.alignment, raw.current});
    // Advances by the slot, not by the child's current size, so an uncontrolled child cannot shift
    // its followers.
    pos += size + p.spacing;
  }
  return out;
}

AxisTotals GridTotals(const GridParams& p, int n, int axis) {
  if (axis == 0) {
    int minColumns = 1, preferredColumns = 1;
    if (p.constraint == GridConstraint::FixedColumnCount) {
      minColumns = preferredColumns = p.constraintCount;
    } else if (p.constraint == GridConstraint::FixedRowCount) {
      // The 0.001 keeps float error from rounding an exact division up to an extra column; 7
      // children in 3 rows still give 3 columns.
      minColumns = preferredColumns = static_cast<int>(std::ceil(n / static_cast<float>(p.constraintCount) - 0.001f));
    } else {
      // Aims for a roughly square grid: 10 children prefer 4 columns.
      preferredColumns = static_cast<int>(std::ceil(std::sqrt(static_cast<float>(n))));
    }
    float pad = p.padding.Total(0);
    return {pad + (p.cellSize.x + p.spacing.x) * minColumns - p.spacing.x,
            pad + (p.cellSize.x + p.spacing.x) * preferredColumns - p.spacing.x, -1};
  }
  int minRows = 1;
  if (p.constraint == GridConstraint::FixedColumnCount) {
    minRows = static_cast<int>(std::ceil(n / static_cast<float>(p.constraintCount) - 0.001f));
  } else if (p.constraint == GridConstraint::FixedRowCount) {
    minRows = p.constraintCount;
  } else {
    float width = p.size.x;
    // The row count depends on the group's width, so that must be final before heights are asked
    // for. The extra spacing pairs a gap with the last cell: width 350, cell 100 and spacing 10
    // give 360 / 110, so 3 columns.
    int cellCountX = std::max(1, static_cast<int>(std::floor((width - p.padding.Total(0) + p.spacing.x + 0.001f) /
                                                             (p.cellSize.x + p.spacing.x))));
    minRows = static_cast<int>(std::ceil(n / static_cast<float>(cellCountX)));
  }
  float v = p.padding.Total(1) + (p.cellSize.y + p.spacing.y) * minRows - p.spacing.y;
  return {v, v, -1};
}

std::vector<Vec2> GridPlace(const GridParams& p, int n) {
  std::vector<Vec2> out;
  if (n <= 0) return out;
  int cellCountX = 1, cellCountY = 1;
  auto fit = [](float size, float pad, float cell, float spacing) {
    // Cells that take no room would divide by zero or less; the huge count is cut down to the
    // child count below.
    if (cell + spacing <= 0) return INT_MAX;
    return std::max(1, static_cast<int>(std::floor((size - pad + spacing + 0.001f) / (cell + spacing))));
  };
  if (p.constraint == GridConstraint::FixedColumnCount) {
    cellCountX = std::max(1, p.constraintCount);
    if (n > cellCountX) cellCountY = n / cellCountX + (n % cellCountX > 0 ? 1 : 0);
  } else if (p.constraint == GridConstraint::FixedRowCount) {
    cellCountY = std::max(1, p.constraintCount);
    if (n > cellCountY) cellCountX = n / cellCountY + (n % cellCountY > 0 ? 1 : 0);
  } else {
    cellCountX = fit(p.size.x, p.padding.Total(0), p.cellSize.x, p.spacing.x);
    cellCountY = fit(p.size.y, p.padding.Total(1), p.cellSize.y, p.spacing.y);
  }
  // Relies on the order of GridCorner: odd values are right corners, and values from 2 up are
  // lower ones.
  int cornerX = static_cast<int>(p.startCorner) % 2;
  int cornerY = static_cast<int>(p.startCorner) / 2;
  int perMain, actualX, actualY;
  if (p.startAxis == GridAxis::Horizontal) {
    perMain = cellCountX;
    actualX = std::clamp(cellCountX, 1, n);
    actualY = std::clamp(cellCountY, 1, static_cast<int>(std::ceil(n / static_cast<float>(perMain))));
  } else {
    perMain = cellCountY;
    actualY = std::clamp(cellCountY, 1, n);
    actualX = std::clamp(cellCountX, 1, static_cast<int>(std::ceil(n / static_cast<float>(perMain))));
  }
  // Measures the occupied block rather than the cells that would fit, so alignment moves the block
  // actually used.
  Vec2 required{actualX * p.cellSize.x + (actualX - 1) * p.spacing.x, actualY * p.cellSize.y + (actualY - 1) * p.spacing.y};
  Vec2 start{p.padding.left + (p.size.x - required.x - p.padding.Total(0)) * p.alignment.x,
             p.padding.top + (p.size.y - required.y - p.padding.Total(1)) * p.alignment.y};
  for (int i = 0; i < n; ++i) {
    int x, y;
    if (p.startAxis == GridAxis::Horizontal) {
      x = i % perMain;
      y = i / perMain;
    } else {
      x = i / perMain;
      y = i % perMain;
    }
    // Mirrors within the occupied block. With 5 cells in 3 columns from the upper right, cell 0
    // lands in column 2 and cell 4 in column 1 of the second row.
    if (cornerX == 1) x = actualX - 1 - x;
    if (cornerY == 1) y = actualY - 1 - y;
    out.push_back({start.x + (p.cellSize.x + p.spacing.x) * x, start.y + (p.cellSize.y + p.spacing.y) * y});
  }
  return out;
}

}  // namespace engine::LayoutMath
