#pragma once
// The options screen's game state: a menu overlay that pauses the world, blurs it and shows the
// options screen over it; closing, quitting, returning to the title or surrendering leave it.

#include "app/sound/UISound.h"
#include "app/states/MenuOverlayState.h"
#include "engine/core/Ref.h"
#include "engine/core/GameObject.h"
#include "app/options/Options.h"

class OptionsState : public MenuOverlayState {
 public:
  static constexpr const char* NAME = "options";
  static constexpr const char* PREFAB = "prefabs/ui/options_switch";

  OptionsState();

  void OnPush() override;
  void OnPop() override;

  Options* screen() const { return m_options.get(); }
  UISound uisndPop() const { return m_uisndPop; }

 private:
  void OnCloseScreen();
  void OnQuit();
  void OnMainMenu();
  void OnSurrender();
  // The settings of the device (volumes, speeds, video, keys) are written when the screen goes: on
  // the title screen no save follows that would carry them to the permanent-flags file.
  void SaveDeviceSettings();

  engine::Ref<engine::GameObject> m_goScreen;
  engine::Ref<Options> m_options;
  bool m_fDone = false;
  UISound m_uisndPop = UISound::OPTIONSCLOSE;
};
