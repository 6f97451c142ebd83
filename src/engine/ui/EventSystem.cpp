/*
 * Turns one frame of input into calls on the handler components of interface objects.
 * ProcessPlatform gathers the mouse, keys, wheel and typing into a frame, and Process stores it,
 * then runs the pointer step before the navigation step, so a selection changed by a press is the
 * one that keys act on. The pointer step compares the button with its state in the last frame to
 * find presses and releases. Pressed, dragged, hovered and selected objects are kept between
 * frames as Refs, which are read again when needed because handlers may destroy objects.
 */
#include "engine/ui/EventSystem.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "engine/EngineInternal.h"
#include "engine/input/Input.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"

namespace engine {

namespace {
// Wheel steps and typed text pile up here as SDL events arrive, until ProcessPlatform takes them
// for one frame and clears them.
struct Platform {
  Engine* engine = nullptr;
  int listener = 0;
  Vec2 wheel;
  std::string text;
};
Platform& P() {
  static Platform p;
  return p;
}
}  // namespace

EventSystem& EventSystem::instance() {
  static EventSystem system;
  return system;
}

// Canvases are updated first so that the hit test works on the current layout. Walking the draw
// list backwards meets what is drawn on top first.
Graphic* EventSystem::Raycast(Vec2 p) {
  Canvas::ForceUpdateCanvases();
  std::vector<UIDrawItem> list = UISystem::BuildDrawList();
  for (auto it = list.rbegin(); it != list.rend(); ++it) {
    const UIDrawItem& item = *it;
    if (!item.graphic->raycastTarget || !item.blocksRaycasts) continue;
    // A point outside an item's clip rectangle falls through to what is drawn below. The edges
    // count as inside.
    if (item.clipped && (p.x < item.clip.x || p.x > item.clip.xMax() || p.y < item.clip.y || p.y > item.clip.yMax())) continue;
    if (item.graphic->ContainsCanvasPoint(p)) return item.graphic;
  }
  return nullptr;
}

// A call made by a handler during a change is ignored, which keeps the deselect and select events
// from nesting. The new object is stored before either event, so currentSelectedGameObject already
// gives it inside OnDeselect.
void EventSystem::SetSelectedGameObject(GameObject* go) {
  if (m_fSelecting || go == m_selected.get()) return;
  m_fSelecting = true;
  GameObject* old = m_selected.get();
  m_selected = Ref<GameObject>(go);
  Execute<IDeselectHandler>(old, [](IDeselectHandler& h) { h.OnDeselect(); });
  Execute<ISelectHandler>(go, [](ISelectHandler& h) { h.OnSelect(); });
  m_fSelecting = false;
}

// The hover chain is the target and its ancestors, and only the difference from the old chain gets
// events. Moving from one button to its sibling on a panel exits the first and enters the second,
// while the panel hears nothing. Exits run from child to parent, enters from parent to child.
void EventSystem::SetHovered(GameObject* target) {
  std::vector<GameObject*> chain;
  for (Transform* t = target ? &target->transform() : nullptr; t; t = t->parent()) chain.push_back(&t->gameObject());
  std::vector<GameObject*> old;
  for (auto& r : m_hoverChain)
    if (r.get()) old.push_back(r.get());
  for (GameObject* go : old)
    if (std::find(chain.begin(), chain.end(), go) == chain.end())
      Execute<IPointerExitHandler>(go, [&](IPointerExitHandler& h) { h.OnPointerExit(m_pointer); });
  m_hoverChain.clear();
  for (GameObject* go : chain) m_hoverChain.emplace_back(go);
  m_enter = Ref<GameObject>(target);
  m_pointer.pointerEnter = target;
  for (auto it = chain.rbegin(); it != chain.rend(); ++it)
    if (std::find(old.begin(), old.end(), *it) == old.end())
      Execute<IPointerEnterHandler>(*it, [&](IPointerEnterHandler& h) { h.OnPointerEnter(m_pointer); });
}

void EventSystem::ProcessPointer() {
  PointerEventData& e = m_pointer;
  Vec2 pos = m_frame.pointerPosition;
  e.delta = pos - e.position;
  e.position = pos;
  e.scrollDelta = m_frame.scrollDelta;
  Graphic* hit = m_frame.hasPointer ? Raycast(pos) : nullptr;
  GameObject* hitGo = hit ? &hit->gameObject() : nullptr;
  e.pointerCurrentRaycast = hitGo;
  // A lost pointer counts as a released button, so a press in progress still gets its up event,
  // but no click because nothing is hit.
  bool held = m_frame.hasPointer && m_frame.pointerHeld;
  bool pressed = held && !m_fHeldLast;
  bool released = !held && m_fHeldLast;

  if (pressed) {
    e.eligibleForClick = true;
    // The pointer's travel before the press is no part of a drag.
    e.delta = {};
    e.dragging = false;
    e.useDragThreshold = true;
    e.pressPosition = pos;
    e.clickCount = 1;
    // Pressing anything but the selected control clears the selection (a control selects
    // itself on its own press).
    if (GetEventHandler<ISelectHandler>(hitGo) != m_selected.get()) SetSelectedGameObject(nullptr);
    GameObject* press = ExecuteHierarchy<IPointerDownHandler>(hitGo, [&](IPointerDownHandler& h) { h.OnPointerDown(e); });
    // An object that handles clicks but not presses is still remembered, since the release
    // compares the click handler with this object.
    if (!press) press = GetEventHandler<IPointerClickHandler>(hitGo);
    m_press = Ref<GameObject>(press);
    m_rawPress = Ref<GameObject>(hitGo);
    m_drag = Ref<GameObject>(GetEventHandler<IDragHandler>(hitGo));
    e.pointerPress = press;
    e.rawPointerPress = hitGo;
    e.pointerDrag = m_drag.get();
    Execute<IInitializePotentialDragHandler>(m_drag.get(), [&](IInitializePotentialDragHandler& h) { h.OnInitializePotentialDrag(e); });
  } else if (held && m_drag.get()) {
    if (!e.dragging) {
      Vec2 moved = pos - e.pressPosition;
      // The distance is measured from the press point: with a threshold of 10, a move of (6, 8)
      // has length 10 and starts the drag. A handler that clears useDragThreshold in
      // OnInitializePotentialDrag gets its drag on the next held frame, even without movement.
      if (!e.useDragThreshold || moved.Length() >= static_cast<float>(pixelDragThreshold)) {
        Execute<IBeginDragHandler>(m_drag.get(), [&](IBeginDragHandler& h) { h.OnBeginDrag(e); });
        e.dragging = true;
        // A drag is no click: the pressed control is let go.
        e.eligibleForClick = false;
        // When the pressed object is also the dragged one it keeps its press, and gets its up
        // event at the release.
        if (m_press.get() && m_press.get() != m_drag.get()) {
          Execute<IPointerUpHandler>(m_press.get(), [&](IPointerUpHandler& h) { h.OnPointerUp(e); });
          m_press = {};
          e.pointerPress = nullptr;
        }
      }
    }
    if (e.dragging && (e.delta.x != 0 || e.delta.y != 0))
      Execute<IDragHandler>(m_drag.get(), [&](IDragHandler& h) { h.OnDrag(e); });
  }

  // The order is up, click, end of drag. The press state is cleared last because these handlers
  // read it from the event data.
  if (released) {
    GameObject* press = m_press.get();
    Execute<IPointerUpHandler>(press, [&](IPointerUpHandler& h) { h.OnPointerUp(e); });
    GameObject* clickHandler = GetEventHandler<IPointerClickHandler>(hitGo);
    if (press && press == clickHandler && e.eligibleForClick)
      Execute<IPointerClickHandler>(press, [&](IPointerClickHandler& h) { h.OnPointerClick(e); });
    if (e.dragging) Execute<IEndDragHandler>(m_drag.get(), [&](IEndDragHandler& h) { h.OnEndDrag(e); });
    m_press = {};
    m_rawPress = {};
    m_drag = {};
    e.pointerPress = e.rawPointerPress = e.pointerDrag = nullptr;
    e.dragging = false;
    e.eligibleForClick = false;
  }

  // A null m_enter also runs this, so that when the hovered object is destroyed its surviving
  // ancestors still get their exits.
  if (hitGo != m_enter.get() || m_enter.get() == nullptr) SetHovered(hitGo);
  if (m_frame.scrollDelta.x != 0 || m_frame.scrollDelta.y != 0)
    ExecuteHierarchy<IScrollHandler>(hitGo, [&](IScrollHandler& h) { h.OnScroll(e); });
  m_fHeldLast = held;
}

void EventSystem::ProcessNavigation() {
  GameObject* sel = m_selected.get();
  if (!sel) return;
  if (sendNavigationEvents) {
    Vec2 m = m_frame.move;
    if (m.x != 0 || m.y != 0) {
      AxisEventData a;
      a.moveVector = m;
      // The larger component picks the direction, and a tie goes to the vertical: (1, 1) moves up.
      if (std::fabs(m.x) > std::fabs(m.y))
        a.moveDir = m.x > 0 ? MoveDirection::Right : MoveDirection::Left;
      else
        a.moveDir = m.y > 0 ? MoveDirection::Up : MoveDirection::Down;
      Execute<IMoveHandler>(sel, [&](IMoveHandler& h) { h.OnMove(a); });
    }
    // The selection is read again after each event, so a submit in the same frame as a move goes
    // to the newly selected object.
    sel = m_selected.get();
    if (m_frame.submit) Execute<ISubmitHandler>(sel, [](ISubmitHandler& h) { h.OnSubmit(); });
    sel = m_selected.get();
    if (m_frame.cancel) Execute<ICancelHandler>(sel, [](ICancelHandler& h) { h.OnCancel(); });
  }
  // Sent even when sendNavigationEvents is off, so text entry keeps working.
  Execute<IUpdateSelectedHandler>(m_selected.get(), [](IUpdateSelectedHandler& h) { h.OnUpdateSelected(); });
}

void EventSystem::Process(const UIInputFrame& frame) {
  m_frame = frame;
  ProcessPointer();
  ProcessNavigation();
}

void EventSystem::ProcessPlatform() {
  Platform& p = P();
  Engine* engine = Engine::instance;
  // The listener is added once for each new engine, not each frame.
  if (engine && p.engine != engine) {
    p.engine = engine;
    p.listener = internal::AddEventListener(*engine, [](const SDL_Event& ev) {
      Platform& pp = P();
      if (ev.type == SDL_MOUSEWHEEL) {
        pp.wheel.x += static_cast<float>(ev.wheel.x);
        pp.wheel.y += static_cast<float>(ev.wheel.y);
      } else if (ev.type == SDL_TEXTINPUT) {
        pp.text += ev.text.text;
      }
    });
  }
  UIInputFrame f;
  Vec2 render = Canvas::renderSize();
  SDL_Window* window = engine ? internal::NativeWindow(*engine) : nullptr;
  if (window) {
    int mx = 0, my = 0, ww = 1, wh = 1;
    SDL_GetMouseState(&mx, &my);
    SDL_GetWindowSize(window, &ww, &wh);
    // Window coordinates run down from the top and may differ in scale from the render size. With
    // a 960x540 window rendered at 1920x1080, the mouse at (100, 40) becomes (200, 1000).
    float sx = render.x / static_cast<float>(std::max(1, ww)), sy = render.y / static_cast<float>(std::max(1, wh));
    f.pointerPosition = {static_cast<float>(mx) * sx, render.y - static_cast<float>(my) * sy};
  } else {
    f.hasPointer = false;
  }
  if (Input* in = Input::existing()) {
    // A press released within the same frame (a quick click) is held for this frame, so that
    // the next frame sees its release.
    f.pointerHeld = in->GetMouseButton(0) || in->GetMouseButtonDown(0);
    if (in->GetKeyDown(KeyCode::UpArrow)) f.move.y += 1;
    if (in->GetKeyDown(KeyCode::DownArrow)) f.move.y -= 1;
    if (in->GetKeyDown(KeyCode::RightArrow)) f.move.x += 1;
    if (in->GetKeyDown(KeyCode::LeftArrow)) f.move.x -= 1;
    f.submit = in->GetKeyDown(KeyCode::Return) || in->GetKeyDown(KeyCode::KeypadEnter);
    f.cancel = in->GetKeyDown(KeyCode::Escape);
    for (KeyCode k : {KeyCode::Backspace, KeyCode::Delete, KeyCode::LeftArrow, KeyCode::RightArrow, KeyCode::Home,
                      KeyCode::End, KeyCode::Return, KeyCode::KeypadEnter, KeyCode::Escape})
      if (in->GetKeyDown(k)) f.keysPressed.push_back(k);
  }
  f.scrollDelta = p.wheel;
  f.textInput = std::move(p.text);
  // Cleared once taken, or the next frame would scroll and type the same input again.
  p.wheel = {};
  p.text.clear();
  Process(f);
}

// Forgets the state without sending exit, up or deselect events. The listener is removed only
// while its engine is still the current one, as the stored pointer may otherwise be stale.
void EventSystem::Reset() {
  Platform& p = P();
  if (p.engine && p.engine == Engine::instance) internal::RemoveEventListener(*p.engine, p.listener);
  p = Platform{};
  m_frame = {};
  m_pointer = {};
  m_fHeldLast = false;
  m_selected = {};
  m_enter = m_press = m_rawPress = m_drag = {};
  m_hoverChain.clear();
  m_fSelecting = false;
  pixelDragThreshold = 10;
  sendNavigationEvents = true;
}

}  // namespace engine
