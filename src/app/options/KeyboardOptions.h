#pragma once
// The keyboard options screen: picks one of the named key mappings (those of the game data and the
// player's customised ones), holds the controller allow toggle, and leads to the key remapping
// screen.

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Dropdown.h"

class KeyboardOptions : public engine::Component {
 public:
  engine::Ref<engine::Dropdown> keymapDropdown;
  engine::Ref<engine::GameObject> gamepadToggleObject;
  engine::Ref<engine::Toggle> gamepadToggle;
  engine::Ref<engine::GameObject> contextControl;
  engine::Ref<engine::GameObject> closeButton;

  std::function<void()> onClose;

  // Fills the mapping list again and selects the player's mapping (run on every entry).
  void Refresh();
  const std::vector<std::string>& mappingNames() const { return m_aryStrKeymap; }
  engine::Selectable* selected() const { return m_selCur.get(); }

  void Start() override;
  void Update() override;
  void Reflect(engine::Reflector& r) override;

  // Handlers the template binds to its controls.
  void OnKeyboardLayoutChanged(int i);
  void OnRemapKeys();
  void OnToggleGamepad(bool on);
  void OnClose();

 private:
  void UpdateKeyNavigation();
  void Select(engine::Selectable* sel);

  std::vector<std::string> m_aryStrKeymap;
  engine::Ref<engine::Selectable> m_selCur;
  // The control-legend group active when the screen was made.
  int m_ctrlgrp = 0;
  bool m_fInList = false;
  bool m_fSelectingDropdownOption = false;
};
