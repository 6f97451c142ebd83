#pragma once
// Controls: a button raises onClick on a pointer click or a submit press while interactable. A
// toggle flips its isOn on click (its graphic shows while on); toggles in a group switch one
// another off. SetIsOnWithoutNotify changes the state without raising onValueChanged.

#include <vector>

#include "engine/core/Event.h"
#include "engine/ui/Selectable.h"

namespace engine {

class Button : public Selectable, public IPointerClickHandler, public ISubmitHandler {
 public:
  Event<> onClick;
  void OnPointerClick(PointerEventData& e) override;
  void OnSubmit() override;
  // Raises onClick as a click would (when active and interactable).
  void Press();
  void Reflect(Reflector& r) override;
};

class ToggleGroup;

class Toggle : public Selectable, public IPointerClickHandler, public ISubmitHandler {
 public:
  Ref<Graphic> graphic;  // shown while on
  Event<bool> onValueChanged;

  bool isOn() const { return m_isOn; }
  void SetIsOn(bool on);
  void SetIsOnWithoutNotify(bool on);
  ToggleGroup* group() const { return m_group.get(); }
  void SetGroup(ToggleGroup* group);

  void OnPointerClick(PointerEventData& e) override;
  void OnSubmit() override;
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void Reflect(Reflector& r) override;

 private:
  friend class ToggleGroup;
  void Set(bool on, bool notify);
  void ShowGraphic();
  void InternalToggle();
  bool m_isOn = false;
  Ref<ToggleGroup> m_group;
};

class ToggleGroup : public Component {
 public:
  bool allowSwitchOff = false;

  void RegisterToggle(Toggle* t);
  void UnregisterToggle(Toggle* t);
  // Switches every other toggle of the group off.
  void NotifyToggleOn(Toggle* t, bool notify = true);
  bool AnyTogglesOn() const;
  std::vector<Toggle*> ActiveToggles() const;
  void SetAllTogglesOff(bool notify = true);
  const std::vector<Toggle*>& toggles() const { return m_toggles; }

  void Reflect(Reflector& r) override;
  ~ToggleGroup() override;

 private:
  std::vector<Toggle*> m_toggles;
};

}  // namespace engine
