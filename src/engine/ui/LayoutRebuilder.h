#pragma once
// The layout pass of the interface. Layout elements report minimum, preferred and flexible sizes;
// layout controllers (groups, fitters) set rectangles from them. A rebuild of a subtree runs, in
// order: widths bottom-up, widths set top-down, heights bottom-up, heights set top-down, so that
// heights may depend on widths (wrapped text). Changes mark the topmost enclosing layout group for
// rebuild; the whole-canvas update rebuilds everything marked.

#include <vector>

#include "engine/core/Ref.h"

namespace engine {

class Component;
class GameObject;
class RectTransform;

class ILayoutElement {
 public:
  virtual ~ILayoutElement() = default;
  virtual void CalculateLayoutInputHorizontal() {}
  virtual void CalculateLayoutInputVertical() {}
  // A value below 0 means "no opinion" (another element of the object, or the default, decides).
  virtual float minWidth() { return -1; }
  virtual float preferredWidth() { return -1; }
  virtual float flexibleWidth() { return -1; }
  virtual float minHeight() { return -1; }
  virtual float preferredHeight() { return -1; }
  virtual float flexibleHeight() { return -1; }
  // Among an object's elements the highest priority with an opinion wins.
  virtual int layoutPriority() { return 0; }
};

class ILayoutController {
 public:
  virtual ~ILayoutController() = default;
  virtual void SetLayoutHorizontal() = 0;
  virtual void SetLayoutVertical() = 0;
  // Something this controller depends on changed size since it last ran.
  virtual bool NeedsLayout() { return false; }
};
// Controls the rectangles of its children.
class ILayoutGroup : public ILayoutController {};
// Controls its own rectangle.
class ILayoutSelfController : public ILayoutController {};

namespace LayoutUtility {
// axis 0 width, 1 height. Preferred is at least the minimum; the defaults are 0.
float GetMinSize(RectTransform& rect, int axis);
float GetPreferredSize(RectTransform& rect, int axis);
float GetFlexibleSize(RectTransform& rect, int axis);
// Whether a LayoutElement of the object asks to be left out of its parent's group.
bool IgnoresLayout(const GameObject& go);
}  // namespace LayoutUtility

class LayoutRebuilder {
 public:
  // Lays out the subtree at once.
  static void ForceRebuildLayoutImmediate(RectTransform& rect);
  // Marks the topmost layout group above (or at) rect for the next update.
  static void MarkLayoutForRebuild(RectTransform& rect);
  // Rebuilds everything marked, and every controller whose inputs changed size.
  static void RebuildMarked();
  static bool isRebuilding();
  static bool hasMarked();

  // Controllers on live objects; the update asks each whether it needs a new layout.
  static void AddController(Component* controller);
  static void RemoveController(Component* controller);
  // Forgets every mark and controller (tests).
  static void Reset();
};

}  // namespace engine
