#pragma once
// The invisible interface surface over the world: it draws nothing and records whether, and
// where, the pointer is held down on the world. Its handlers take the pointer events of the
// surface (screen positions in render pixels).

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/ui/EventSystem.h"

class WorldInteraction : public engine::Component,
                         public engine::IPointerDownHandler,
                         public engine::IPointerUpHandler,
                         public engine::IInitializePotentialDragHandler,
                         public engine::IBeginDragHandler,
                         public engine::IDragHandler {
 public:
  static inline bool s_fPointerDown = false;
  static inline engine::Vec2 s_posPointer{0, 0};

  // Held down on the world, and player keys are allowed.
  static bool isDragging();
  static engine::Vec2 dragPosition() { return s_posPointer; }

  void OnPointerDown(engine::Vec2 pos) { Press(pos); }
  void OnInitializePotentialDrag(engine::Vec2 pos) { Press(pos); }
  void OnBeginDrag(engine::Vec2 pos) { Press(pos); }
  void OnDrag(engine::Vec2 pos) { Press(pos); }
  void OnPointerUp(engine::Vec2 /*pos*/) { s_fPointerDown = false; }
  // The same, from the interface's pointer events on the surface's graphic.
  void OnPointerDown(engine::PointerEventData& e) override { Press(e.position); }
  void OnInitializePotentialDrag(engine::PointerEventData& e) override { Press(e.position); }
  void OnBeginDrag(engine::PointerEventData& e) override { Press(e.position); }
  void OnDrag(engine::PointerEventData& e) override { Press(e.position); }
  void OnPointerUp(engine::PointerEventData&) override { s_fPointerDown = false; }

  static void ResetStatics() {
    s_fPointerDown = false;
    s_posPointer = {0, 0};
  }

 private:
  static void Press(engine::Vec2 pos) {
    s_fPointerDown = true;
    s_posPointer = pos;
  }
};
