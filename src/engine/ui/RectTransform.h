#pragma once
// The rectangle of an interface object, beside its Transform: anchors (fractions of the parent's
// rectangle), a pivot (a fraction of its own), an anchored position (the pivot's offset from the
// anchor point) and a size delta (the size beyond the anchors' span). It keeps the Transform's
// local x and y at the pivot's place in the parent; scale and z rotation are the Transform's.
// Moving the Transform directly moves the anchored position by the same amount.

#include "engine/Rect.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/ui/LayoutMath.h"

namespace engine {

class RectTransform : public Component {
 public:
  enum class Edge { Left, Right, Top, Bottom };
  enum class Axis { Horizontal, Vertical };

  Vec2 anchorMin() const { return m_spec.anchorMin; }
  Vec2 anchorMax() const { return m_spec.anchorMax; }
  Vec2 anchoredPosition() const;
  Vec2 sizeDelta() const { return m_spec.sizeDelta; }
  Vec2 pivot() const { return m_spec.pivot; }
  const LayoutMath::RectSpec& spec() const { return m_spec; }
  void SetAnchorMin(Vec2 v);
  void SetAnchorMax(Vec2 v);
  void SetAnchors(Vec2 min, Vec2 max);
  void SetAnchoredPosition(Vec2 v);
  void SetSizeDelta(Vec2 v);
  void SetPivot(Vec2 v);
  // The lower-left and upper-right corners' offsets from their anchors.
  Vec2 offsetMin() const;
  Vec2 offsetMax() const;
  void SetOffsetMin(Vec2 v);
  void SetOffsetMax(Vec2 v);

  // The rectangle in local space (its pivot at the origin).
  Rect rect() const;
  Vec2 size() const;
  // The parent's rectangle transform, or none for a root of the interface.
  RectTransform* parentRect() const;

  // Sets the size on one axis, keeping the anchors (the size delta takes up the difference).
  void SetSizeWithCurrentAnchors(Axis axis, float size);
  // Anchors to one parent edge, inset from it, with the given size along that axis.
  void SetInsetAndSizeFromParentEdge(Edge edge, float inset, float size);

  // Corners in world space: lower-left, upper-left, upper-right, lower-right.
  void GetWorldCorners(Vec3 corners[4]) const;
  void GetLocalCorners(Vec3 corners[4]) const;
  // A canvas point (render pixels, y up) carried into this rectangle's local plane; false when
  // the plane is edge-on.
  bool CanvasPointToLocal(Vec2 canvasPoint, Vec2& local) const;
  bool ContainsCanvasPoint(Vec2 canvasPoint) const;

  // Placement by a layout group: anchored to the parent's top-left corner, the start edge at pos
  // from the parent's left (axis 0) or top (axis 1) edge, with the given size when setSize.
  void DriveAxis(int axis, float pos, float size, bool setSize);

  // Puts the Transform at the pivot's place (after an outside move, that move is kept).
  void Sync();
  // Takes the anchored position from the Transform as it stands.
  void AdoptTransformPosition();

  void Awake() override;
  void OnTransformParentChanged() override;
  void OnEnable() override;
  void OnDisable() override;
  void Reflect(Reflector& r) override;

 private:
  void Changed(bool sizeChanged);
  void SyncChildren();

  LayoutMath::RectSpec m_spec;
  Vec2 m_applied;
  bool m_fApplied = false;
};

// Conversions between screen points (pixels from the top-left, as the platform reports them) and
// canvas points (render pixels from the bottom-left).
namespace RectTransformUtility {
Vec2 ScreenToCanvas(Vec2 screen, float renderHeight);
bool ScreenPointToLocalPointInRectangle(const RectTransform& rect, Vec2 canvasPoint, Vec2& local);
bool RectangleContainsScreenPoint(const RectTransform& rect, Vec2 canvasPoint);
}  // namespace RectTransformUtility

}  // namespace engine
