#pragma once
// The saved-game list: choosing a character makes it the last saved game; closes on "back", on
// close, and once its last entry is gone.

#include <string>

#include "app/states/MenuOverlayState.h"
#include "engine/core/Ref.h"

namespace engine {
class GameObject;
}

class LoadState : public MenuOverlayState {
 public:
  static constexpr const char* NAME = "load";

  explicit LoadState(bool fGamepad = false);

  void OnPush() override;
  void OnUpdate() override;
  void OnPop() override;
  void OnClose() override { PopSelf(); }

  void OnButton(const std::string& text);
  bool gamepadStyle() const { return m_fGamepadStyle; }

 private:
  bool m_fGamepadStyle;
  engine::Ref<engine::GameObject> m_loadmenu;
};
