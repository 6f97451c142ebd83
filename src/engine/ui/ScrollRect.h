#pragma once
// A scroll view: a content rectangle moved inside a viewport by dragging (after the drag
// threshold, so a press on a child control that turns into a drag scrolls instead of clicking),
// by the wheel (scrollSensitivity pixels per notch) and by its scrollbars. Clamped movement keeps
// the content covering the viewport (elastic movement is treated as clamped). The normalised
// position runs from 0 to 1 on each axis: 0 at the left and the bottom.

#include "engine/Rect.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/ui/EventSystem.h"

namespace engine {

class RectTransform;
class Scrollbar;

class ScrollRect : public Component,
                   public IInitializePotentialDragHandler,
                   public IBeginDragHandler,
                   public IDragHandler,
                   public IEndDragHandler,
                   public IScrollHandler {
 public:
  enum class MovementType { Unrestricted, Elastic, Clamped };
  Ref<RectTransform> content;
  Ref<RectTransform> viewport;  // none: the scroll view's own rectangle
  bool horizontal = true;
  bool vertical = true;
  MovementType movementType = MovementType::Clamped;
  float scrollSensitivity = 1.0f;
  Ref<Scrollbar> horizontalScrollbar;
  Ref<Scrollbar> verticalScrollbar;
  Event<Vec2> onValueChanged;

  Vec2 normalizedPosition();
  void SetNormalizedPosition(Vec2 p);
  float horizontalNormalizedPosition() { return normalizedPosition().x; }
  float verticalNormalizedPosition() { return normalizedPosition().y; }
  void SetHorizontalNormalizedPosition(float v) { SetNormalizedPosition(v, 0); }
  void SetVerticalNormalizedPosition(float v) { SetNormalizedPosition(v, 1); }
  void SetNormalizedPosition(float v, int axis);
  RectTransform* viewRect() const;
  bool dragging() const { return m_fDragging; }
  void StopMovement() {}

  // The content's and the viewport's bounds in the viewport's local space (x, y, width, height).
  Rect contentBounds();
  Rect viewBounds();

  void OnInitializePotentialDrag(PointerEventData& e) override;
  void OnBeginDrag(PointerEventData& e) override;
  void OnDrag(PointerEventData& e) override;
  void OnEndDrag(PointerEventData& e) override;
  void OnScroll(PointerEventData& e) override;
  void OnEnable() override;
  void OnDisable() override;
  void LateUpdate() override;
  void Reflect(Reflector& r) override;

 protected:
  virtual void SetContentAnchoredPosition(Vec2 position);

 private:
  Vec2 CalculateOffset(Vec2 delta);
  void UpdateScrollbars();
  void NotifyIfMoved();
  void ListenToScrollbars(bool on);

  bool m_fDragging = false;
  Vec2 m_pointerStart;
  Vec2 m_contentStart;
  Vec2 m_lastNormalized{-1, -1};
  int m_hToken = 0, m_vToken = 0;
  bool m_fUpdatingBars = false;
};

}  // namespace engine
