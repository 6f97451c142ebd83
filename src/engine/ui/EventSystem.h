#pragma once
// Pointer and navigation events of the interface. Each frame the event system takes one frame of
// interface input (pointer position in canvas pixels, the left button, the wheel, direction,
// submit and cancel presses, typed text and editing keys), hit-tests the topmost graphic in
// reverse draw order (graphics whose canvas groups do not block pointers are passed over), and
// sends enter, exit, down, up, click, drag and scroll to the first object at or above the hit
// that handles each. A press that moves past the drag threshold becomes a drag and gives no
// click. It keeps the selected object and moves it between selectables with the direction keys.

#include <string>
#include <vector>

#include "engine/KeyCode.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"

namespace engine {

class GameObject;
class Graphic;

struct PointerEventData {
  Vec2 position;
  Vec2 delta;
  Vec2 pressPosition;
  Vec2 scrollDelta;
  bool dragging = false;
  bool eligibleForClick = false;
  bool useDragThreshold = true;
  int clickCount = 0;
  GameObject* pointerEnter = nullptr;
  GameObject* pointerPress = nullptr;
  GameObject* rawPointerPress = nullptr;
  GameObject* pointerDrag = nullptr;
  GameObject* pointerCurrentRaycast = nullptr;
};

enum class MoveDirection { Left, Up, Right, Down, None };
struct AxisEventData {
  MoveDirection moveDir = MoveDirection::None;
  Vec2 moveVector;
};

class IPointerEnterHandler { public: virtual ~IPointerEnterHandler() = default; virtual void OnPointerEnter(PointerEventData& e) = 0; };
class IPointerExitHandler { public: virtual ~IPointerExitHandler() = default; virtual void OnPointerExit(PointerEventData& e) = 0; };
class IPointerDownHandler { public: virtual ~IPointerDownHandler() = default; virtual void OnPointerDown(PointerEventData& e) = 0; };
class IPointerUpHandler { public: virtual ~IPointerUpHandler() = default; virtual void OnPointerUp(PointerEventData& e) = 0; };
class IPointerClickHandler { public: virtual ~IPointerClickHandler() = default; virtual void OnPointerClick(PointerEventData& e) = 0; };
class IInitializePotentialDragHandler { public: virtual ~IInitializePotentialDragHandler() = default; virtual void OnInitializePotentialDrag(PointerEventData& e) = 0; };
class IBeginDragHandler { public: virtual ~IBeginDragHandler() = default; virtual void OnBeginDrag(PointerEventData& e) = 0; };
class IDragHandler { public: virtual ~IDragHandler() = default; virtual void OnDrag(PointerEventData& e) = 0; };
class IEndDragHandler { public: virtual ~IEndDragHandler() = default; virtual void OnEndDrag(PointerEventData& e) = 0; };
class IScrollHandler { public: virtual ~IScrollHandler() = default; virtual void OnScroll(PointerEventData& e) = 0; };
class ISelectHandler { public: virtual ~ISelectHandler() = default; virtual void OnSelect() = 0; };
class IDeselectHandler { public: virtual ~IDeselectHandler() = default; virtual void OnDeselect() = 0; };
class IMoveHandler { public: virtual ~IMoveHandler() = default; virtual void OnMove(AxisEventData& e) = 0; };
class ISubmitHandler { public: virtual ~ISubmitHandler() = default; virtual void OnSubmit() = 0; };
class ICancelHandler { public: virtual ~ICancelHandler() = default; virtual void OnCancel() = 0; };
// Called on the selected object every frame (text entry reads the frame's typing here).
class IUpdateSelectedHandler { public: virtual ~IUpdateSelectedHandler() = default; virtual void OnUpdateSelected() = 0; };

// One frame of interface input.
struct UIInputFrame {
  bool hasPointer = true;
  Vec2 pointerPosition;  // canvas pixels (y up from the bottom)
  bool pointerHeld = false;
  Vec2 scrollDelta;
  Vec2 move;  // a direction pressed this frame (x right, y up); zero for none
  bool submit = false;
  bool cancel = false;
  std::string textInput;              // text typed this frame (UTF-8)
  std::vector<KeyCode> keysPressed;   // editing keys pressed this frame
};

class EventSystem {
 public:
  static EventSystem& instance();

  int pixelDragThreshold = 10;
  // Whether direction, submit and cancel presses are sent (the game turns this off while its own
  // key handling drives the interface).
  bool sendNavigationEvents = true;

  GameObject* currentSelectedGameObject() const { return m_selected.get(); }
  void SetSelectedGameObject(GameObject* go);
  // The object under the pointer (the topmost hit), as of the latest frame.
  GameObject* hovered() const { return m_pointer.pointerEnter; }
  bool alreadySelecting() const { return m_fSelecting; }
  const UIInputFrame& frame() const { return m_frame; }
  const PointerEventData& pointer() const { return m_pointer; }

  // Runs one frame of events with the given input.
  void Process(const UIInputFrame& frame);
  // Runs one frame with the platform's input (mouse, keys and typing from the engine's events).
  void ProcessPlatform();

  // The topmost graphic at a canvas point that takes pointer hits, or none.
  static Graphic* Raycast(Vec2 canvasPoint);

  void Reset();

 private:
  void ProcessPointer();
  void ProcessNavigation();
  void SetHovered(GameObject* target);

  UIInputFrame m_frame;
  PointerEventData m_pointer;
  bool m_fHeldLast = false;
  Ref<GameObject> m_selected;
  Ref<GameObject> m_enter, m_press, m_rawPress, m_drag;
  std::vector<Ref<GameObject>> m_hoverChain;
  bool m_fSelecting = false;
  int m_platformListener = 0;
};

// Sends an event to the first object at or above go with an enabled component that handles it;
// returns that object (none when none handles it).
template <typename H, typename Fn>
GameObject* ExecuteHierarchy(GameObject* go, Fn&& fn);
// The first object at or above go that handles H.
template <typename H>
GameObject* GetEventHandler(GameObject* go);
// Sends to the handlers on go itself only; true when one handled it.
template <typename H, typename Fn>
bool Execute(GameObject* go, Fn&& fn);

}  // namespace engine

#include "engine/core/GameObject.h"

namespace engine {
template <typename H, typename Fn>
bool Execute(GameObject* go, Fn&& fn) {
  if (!go || !go->activeInHierarchy()) return false;
  std::vector<H*> handlers;
  for (const auto& c : go->components())
    if (c->isActiveAndEnabled() && !c->isMarkedForDestroy())
      if (auto* h = dynamic_cast<H*>(c.get())) handlers.push_back(h);
  Ref<GameObject> alive(go);
  for (H* h : handlers) {
    if (!alive.get()) break;
    fn(*h);
  }
  return !handlers.empty();
}
template <typename H>
GameObject* GetEventHandler(GameObject* go) {
  for (Transform* t = go ? &go->transform() : nullptr; t; t = t->parent()) {
    GameObject& g = t->gameObject();
    for (const auto& c : g.components())
      if (c->isActiveAndEnabled() && !c->isMarkedForDestroy() && dynamic_cast<H*>(c.get())) return &g;
  }
  return nullptr;
}
template <typename H, typename Fn>
GameObject* ExecuteHierarchy(GameObject* go, Fn&& fn) {
  GameObject* target = GetEventHandler<H>(go);
  if (target) Execute<H>(target, fn);
  return target;
}
}  // namespace engine
