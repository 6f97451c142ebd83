#pragma once
// An interactive interface control (button, toggle, dropdown...): its rectangle (the object's
// RectTransform, or the rect field without one), an interactable switch (also off under a
// non-interactable canvas group), its navigation neighbours, and a colour tint of its target
// graphic by state (normal, highlighted under the pointer, pressed, selected, disabled).
// Enabled selectables are listed in the order they were enabled, which is the order focus
// searches visit them. The direction keys move the selection to the neighbour.

#include <vector>

#include "engine/Rect.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/ui/EventSystem.h"

namespace engine {

class Graphic;

class Selectable : public Component,
                   public IPointerEnterHandler,
                   public IPointerExitHandler,
                   public IPointerDownHandler,
                   public IPointerUpHandler,
                   public ISelectHandler,
                   public IDeselectHandler,
                   public IMoveHandler {
 public:
  struct Navigation {
    enum class Mode { None, Automatic, Explicit };
    Mode mode = Mode::Automatic;
    Ref<Selectable> selectOnUp;
    Ref<Selectable> selectOnDown;
    Ref<Selectable> selectOnLeft;
    Ref<Selectable> selectOnRight;
  };
  enum class Transition { None, ColorTint };
  struct ColorBlock {
    Color normalColor{1, 1, 1, 1};
    Color highlightedColor{0.96f, 0.96f, 0.96f, 1};
    Color pressedColor{0.78f, 0.78f, 0.78f, 1};
    Color selectedColor{0.96f, 0.96f, 0.96f, 1};
    Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
    float colorMultiplier = 1;
  };
  enum class SelectionState { Normal, Highlighted, Pressed, Selected, Disabled };

  // The control's rectangle in its object's local plane when it has no RectTransform.
  Rect rect;
  bool interactable = true;
  Navigation navigation;
  Transition transition = Transition::ColorTint;
  ColorBlock colors;
  Ref<Graphic> targetGraphic;

  // Enabled selectables on active objects, in the order they were enabled.
  static const std::vector<Selectable*>& allSelectables();

  // Interactable, and not under a non-interactable canvas group.
  virtual bool IsInteractable() const;
  void SetInteractable(bool v);
  // The centre of the rectangle carried into world space.
  Vec3 WorldCenter() const;
  Rect localRect() const;

  // The neighbour the engine's navigation gives in a direction: the explicit neighbour in explicit
  // mode, none in mode None, otherwise the nearest interactable selectable in that direction.
  Selectable* FindSelectableOnUp() const;
  Selectable* FindSelectableOnDown() const;
  Selectable* FindSelectableOnLeft() const;
  Selectable* FindSelectableOnRight() const;
  // The nearest interactable selectable whose centre lies in the world direction dir.
  Selectable* FindSelectable(Vec3 dir) const;

  // Makes this the event system's selected object.
  virtual void Select();
  SelectionState currentSelectionState() const;
  bool isPointerInside() const { return m_fPointerInside; }
  bool isPointerDown() const { return m_fPointerDown; }
  bool hasSelection() const { return m_fHasSelection; }

  void OnPointerEnter(PointerEventData& e) override;
  void OnPointerExit(PointerEventData& e) override;
  void OnPointerDown(PointerEventData& e) override;
  void OnPointerUp(PointerEventData& e) override;
  void OnSelect() override;
  void OnDeselect() override;
  void OnMove(AxisEventData& e) override;

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void Reflect(Reflector& r) override;
  ~Selectable() override;

  // Puts the tint of the current state on the target graphic; its owner calls it after changing
  // a canvas group above it, which the selectable does not watch.
  void UpdateTint();

 protected:

 private:
  void Unlist();
  bool m_fPointerInside = false;
  bool m_fPointerDown = false;
  bool m_fHasSelection = false;
};

}  // namespace engine
