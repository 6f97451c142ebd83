#pragma once
// The options screen: dialog, combat and horse speed, sound-effect and music volume, combat sounds,
// controller rumble and the game-option toggles of the game data, all written to the player record
// as they change; buttons lead to the video and keyboard options, back to the title, out of the
// game and out of a fight. Pointer and interface keys both work: the screen keeps its own
// selection and moves it with the direction keys while its control-legend group is active.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"

class Options : public engine::Component {
 public:
  engine::Ref<engine::GameObject> mainOptions, titleButton, quitButton, videoButton, surrenderButton, keyboardButton;
  engine::Ref<engine::Slider> dialogSpeedSlider;
  engine::Ref<engine::Text> dialogSpeedText;
  std::vector<float> dialogSpeedValues;
  engine::Ref<engine::Slider> combatSpeedSlider;
  engine::Ref<engine::Text> combatSpeedText;
  std::vector<float> combatSpeedValues;
  engine::Ref<engine::Slider> horseSpeedSlider;
  engine::Ref<engine::Text> horseSpeedText;
  std::vector<float> horseSpeedValues;
  engine::Ref<engine::Text> sfxLevelText;
  engine::Ref<engine::Slider> sfxLevelSlider;
  engine::Ref<engine::Text> musicLevelText;
  engine::Ref<engine::Slider> musicLevelSlider;
  engine::Ref<engine::Toggle> combatAudioToggle;
  engine::Ref<engine::Text> combatAudioToggleLabel;
  engine::Color combatAudioToggleLabelDisabledColor{0.5f, 0.5f, 0.5f, 1};
  engine::Color combatAudioToggleLabelEnabledColor{0, 0, 0, 1};
  engine::Ref<engine::GameObject> combatAudioDisabledObject;
  engine::Ref<engine::GameObject> rumbleOptions;
  engine::Ref<engine::Toggle> rumbleToggle;
  engine::Ref<engine::GameObject> characterOptions;
  // The template name of the game-option toggle, and where the toggles go.
  std::string dataDefinedTogglePrefab;
  engine::Ref<engine::GameObject> dataDefinedToggleParent;
  std::string titleTooltip = "You can change these settings after entering the game.";
  engine::Ref<engine::GameObject> tooltipParent;
  engine::Ref<engine::Text> tooltipText;
  engine::Ref<engine::GameObject> contextControls, toggleContextControl, sliderContextControl, buttonContextControl;
  engine::Ref<engine::GameObject> closeButton, closeButtonKeyboard;

  std::function<void()> onClose, onQuit, onMainMenu, onSurrender;

  // Raised when an option that other parts follow changes (the rumble toggle and every
  // game-option toggle).
  static engine::Event<>& onOptionsChanged();
  // Set when a screen is made: the title screen, or a fight, is on the main stack.
  static inline bool isTitle = false;
  static inline bool isCombat = false;

  // Percent text of a factor or level: round-half-to-even(value × 100) + "%".
  static std::string StrPercent(float factor);
  // The index of the value nearest to current (the first of equally near ones); -1 for none.
  static int NearestIndex(const std::vector<float>& values, float current);

  void Awake() override;
  void Start() override;
  void Update() override;
  void Reflect(engine::Reflector& r) override;

  // Handlers the template binds to its controls.
  void Close();
  void MainMenu();
  void Quit();
  void Surrender();
  void VideoOptions();
  void KeyboardOptions();
  void OnDialogSpeedChange(float value);
  void OnCombatSpeedChange(float value);
  void OnHorseSpeedChange(float value);
  void OnSfxLevelChange(float value);
  void OnMusicLevelChange(float value);
  void OnCombatAudioChange(bool on);
  void OnRumbleChange(bool on);
  void OnSfxLevelPointerUp();
  void SetTooltip(std::string key);
  void ClearTooltip() { SetTooltip({}); }

  bool fCombatAudioForcedOff() const { return m_fCombatAudioForcedOff; }
  engine::Selectable* selected() const { return m_selCur.get(); }

 private:
  void InitSpeedSlider(engine::Slider* slider, engine::Text* text, const std::vector<float>& values, float current);
  // The list value at the rounded slider value, or none (empty list, index outside it).
  static std::optional<float> SpeedAt(const std::vector<float>& values, float sliderValue);
  static void ShowSpeed(engine::Text* text, const std::vector<float>& values, float sliderValue);
  void UpdateCombatAudioToggleForce();
  void MakeOptionToggles();
  void UpdateKeyNavigation();
  void Select(engine::Selectable* sel);
  engine::Selectable* TopMostSelectable();
  void StepSlider(engine::Slider& slider);
  void SelectButtonSound();

  bool m_fAwake = false;
  bool m_fCombatAudioForcedOff = false;
  engine::Ref<engine::Selectable> m_selCur;
  int m_ctrlgrp = 0;
};
