#pragma once
// An interactive interface control (button, toggle, dropdown...): a rectangle in its object's
// plane, an interactable switch and its navigation neighbours. Enabled selectables are listed in
// the order they were enabled, which is the order focus searches visit them.

#include <vector>

#include "engine/Rect.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"

namespace engine {

class Selectable : public Component {
 public:
  struct Navigation {
    enum class Mode { None, Automatic, Explicit };
    Mode mode = Mode::Automatic;
    Ref<Selectable> selectOnUp;
    Ref<Selectable> selectOnDown;
    Ref<Selectable> selectOnLeft;
    Ref<Selectable> selectOnRight;
  };

  // The control's rectangle in its object's local plane (x, y, width, height).
  Rect rect;
  bool interactable = true;
  Navigation navigation;

  // Enabled selectables on active objects, in the order they were enabled.
  static const std::vector<Selectable*>& allSelectables();

  virtual bool IsInteractable() const { return interactable; }
  // The centre of the rectangle carried into world space.
  Vec3 WorldCenter() const;

  // The neighbour the engine's navigation gives in a direction: the explicit neighbour in explicit
  // mode, none in mode None, otherwise the nearest interactable selectable in that direction.
  Selectable* FindSelectableOnUp() const;
  Selectable* FindSelectableOnDown() const;
  Selectable* FindSelectableOnLeft() const;
  Selectable* FindSelectableOnRight() const;
  // The nearest interactable selectable whose centre lies in the world direction dir.
  Selectable* FindSelectable(Vec3 dir) const;

  void OnEnable() override;
  void OnDisable() override;
  ~Selectable() override;

 private:
  void Unlist();
};

}  // namespace engine
