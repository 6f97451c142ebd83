#pragma once
// The keyboard options screen's game state; it refreshes the screen on every entry, also when the
// remapping screen above it closes.

#include "app/states/MenuOverlayState.h"
#include "engine/core/Ref.h"
#include "engine/core/GameObject.h"
#include "app/options/KeyboardOptions.h"

class KeyboardOptionsState : public MenuOverlayState {
 public:
  static constexpr const char* NAME = "keyboard_options";
  static constexpr const char* PREFAB = "prefabs/ui/keyboard_options";

  KeyboardOptionsState() : MenuOverlayState(NAME, GameStateFlags::Default) {}

  void OnPush() override;
  void OnEnter() override;
  void OnPop() override;

  KeyboardOptions* screen() const { return m_keyopts.get(); }

 private:
  engine::Ref<engine::GameObject> m_goScreen;
  engine::Ref<KeyboardOptions> m_keyopts;
};
