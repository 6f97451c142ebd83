#pragma once
// The video options screen: resolution and full-screen mode with a timed confirmation that puts
// the old mode back unless the player keeps the new one, the quality level, night mode and its
// brightness, and the vertical-sync preference. Display modes come from the engine's display
// service.

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/platform/Display.h"

class VideoOptions : public engine::Component {
 public:
  static constexpr const char* PREFS_VSYNC_COUNT = "vsync_count";

  engine::Ref<engine::GameObject> mainWindow;
  engine::Ref<engine::Dropdown> resolutionDropdown;
  engine::Ref<engine::Toggle> fullscreenToggle;
  engine::Ref<engine::GameObject> linuxFpsToggleLine;
  engine::Ref<engine::Toggle> linuxFpsLockToggle;
  engine::Ref<engine::Dropdown> qualityDropdown;
  engine::Ref<engine::Toggle> nightmodeToggle;
  engine::Ref<engine::Slider> nightmodeSlider;
  engine::Ref<engine::Text> nightmodeValue;
  engine::Ref<engine::GameObject> nightmodeOff;
  engine::Ref<engine::GameObject> confirmWindow;
  engine::Ref<engine::Text> confirmCountdownText;
  // One placeholder, {0}, for the seconds left.
  std::string confirmCountdownFormat = "{0}";
  int confirmCountdownTimeout = 5;
  float resolutionMatchFudge = 1.05f;
  engine::Ref<engine::GameObject> contextControl, buttonContextControl, sliderContextControl;
  engine::Ref<engine::GameObject> closeButton;

  std::function<void()> onClose;

  // The confirmation window is shown (and the main window hidden).
  bool isTesting() const;
  void SetTesting(bool testing);

  // Sets the platform's vertical-sync count to the stored preference (default 1).
  static void RestoreVsync();
  // The system size of the display the game shows on (the main display).
  static void GetDisplaySize(int& w, int& h);
  static void SetResolution(const engine::Resolution& res, bool fullscreen);
  static std::string StrFromWidthHeight(int w, int h);
  static std::string StrFromRes(const engine::Resolution& res) { return StrFromWidthHeight(res.width, res.height); }
  // Brings the window within the display and onto a supported size, then RestoreVsync.
  static void ForceReasonableResolution();

  // Rebuilds the offered resolutions from the platform's list.
  void UpdateResolutionDropdown();

  void Start() override;
  void Update() override;
  void Reflect(engine::Reflector& r) override;

  // Handlers the template binds to its controls.
  void OnResolutionChanged(int i);
  void OnFullscreenToggleChanged(bool on);
  void OnLimitFpsToggleChanged(bool on);
  void OnNightModeChanged(bool on);
  void OnNightModeBrightnessChanged(float g);
  void OnQualityChanged(int i);
  void OnTest();
  void OnConfirm();
  void OnClose();

  const std::vector<engine::Resolution>& offered() const { return m_aryRes; }
  const std::vector<std::string>& labels() const { return m_aryLabel; }
  int chosen() const { return m_iOption; }
  bool fHighDensity() const { return m_fHighDensity; }
  engine::Selectable* selected() const { return m_selCur.get(); }

 private:
  void ShowCountdown();
  void StopTestAndRevert();
  void ShowNightModeValue(float g);
  void UpdateKeyNavigation();
  void Select(engine::Selectable* sel);

  engine::Resolution m_resOriginal;
  bool m_fFullscreenOriginal = false;
  std::vector<engine::Resolution> m_aryRes;
  std::vector<std::string> m_aryLabel;
  int m_iOption = -1;
  int m_wDisplay = 0, m_hDisplay = 0;
  bool m_fHighDensity = false;
  std::vector<std::string> m_aryStrQuality;
  double m_tEndTest = 0;
  engine::Ref<engine::Selectable> m_selCur;
  // The control-legend group active when the screen was made.
  int m_ctrlgrp = 0;
  int m_rootKind = -1;
  bool m_fStarted = false;
};
