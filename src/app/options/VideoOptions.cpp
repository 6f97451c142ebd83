/*
 * Runs the video options screen: it fills the controls from the display service and the player's
 * settings, and applies what the player changes. Night mode, quality and the frame limit take
 * effect at once, while resolution and full-screen wait for OnTest, which switches the mode, shows
 * the confirmation window and starts a countdown. Update then either reverts to the mode captured
 * in Start, or closes the screen and so keeps the new one. Outside a test, Update rebuilds the
 * resolution list when the display size changes and moves the keyboard selection. Start must
 * finish before Update does anything.
 */
#include "app/options/VideoOptions.h"
#include "app/options/SettingsKeys.h"
#include "app/options/TopmostSelectable.h"

#include <cmath>
#include <cstdlib>

#include "app/ClockState.h"
#include "app/input/ControlLegend.h"
#include "app/input/Controls.h"
#include "data/player/MPlayer.h"
#include "engine/ui/SelectableExtensionMethods.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/core/Transform.h"
#include "engine/platform/Preferences.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"

namespace SEM = engine::SelectableExtensionMethods;

namespace {

// OnTest sets the deadline and Update compares against it, so both must read this same clock.
double Now() { return ClockState::T(ClockState::Clock::Realtime); }

// Template references may be unset, in which case this does nothing.
void Show(const engine::Ref<engine::GameObject>& go, bool show) {
  if (engine::GameObject* g = go.get()) g->SetActive(show);
}

// Replaces the first "{0}" only, so "Back in {0}s" with "5" gives "Back in 5s". A format without
// the placeholder comes back unchanged.
std::string FillPlaceholder(const std::string& format, const std::string& value) {
  std::string out = format;
  size_t at = out.find("{0}");
  if (at != std::string::npos) out.replace(at, 3, value);
  return out;
}

// Where the interface keys move the selection: an open dropdown list once it has faded in fully,
// else the main window.
enum RootKind { ROOT_RESOLUTION_LIST = 0, ROOT_QUALITY_LIST = 1, ROOT_MAIN = 2 };

engine::GameObject* OpenList(engine::Dropdown* dropdown) {
  if (!dropdown || !dropdown->isExpanded()) return nullptr;
  engine::GameObject* list = dropdown->list();
  auto* group = list ? list->GetComponent<engine::CanvasGroup>() : nullptr;
  // A list still fading in does not count as open, so the keys stay with the main window until
  // then. A list without a CanvasGroup counts as open at once.
  if (group && !(group->alpha > 0.999f)) return nullptr;
  return list;
}

}  // namespace

// The window's own active flag is the test state; no separate flag has to be kept in step.
// VideoOptionsState reads it to hold back the menu keys.
bool VideoOptions::isTesting() const { return confirmWindow.get() && confirmWindow->activeSelf(); }

void VideoOptions::SetTesting(bool testing) {
  Show(confirmWindow, testing);
  Show(mainWindow, !testing);
}

// Called after a change of resolution or quality level, so that the stored preference has the last
// word.
void VideoOptions::RestoreVsync() {
  engine::Display::Instance().SetVSyncCount(engine::Preferences::GetInt(PREFS_VSYNC_COUNT, 1));
}

void VideoOptions::GetDisplaySize(int& w, int& h) { engine::Display::Instance().SystemSize(0, w, h); }

// Offered modes carry the platform's refresh rate, while the original mode, captured in Start,
// carries 0.
void VideoOptions::SetResolution(const engine::Resolution& res, bool fullscreen) {
  engine::Display::Instance().SetResolution(res.width, res.height, fullscreen, res.refreshRate);
}

std::string VideoOptions::StrFromWidthHeight(int w, int h) { return std::to_string(w) + "x" + std::to_string(h); }

void VideoOptions::ForceReasonableResolution() {
  engine::Display& display = engine::Display::Instance();
  int w = display.ScreenWidth(), h = display.ScreenHeight();
  int dw = 0, dh = 0;
  GetDisplaySize(dw, dh);
  // Shrink to fit the display, keeping the shape.
  if (dw < w && w > 0) {
    // The height is scaled before w is overwritten, in 64 bits so the product can't overflow. A
    // 2560x1440 window on a 1920x1080 display becomes 1920x1080.
    h = static_cast<int>(static_cast<long long>(h) * dw / w);
    w = dw;
  }
  // Checks the height left by the first step, so both limits hold at the end: 1600x1200 on
  // 1920x1080 passes the width check and becomes 1440x1080 here.
  if (dh < h && h > 0) {
    w = static_cast<int>(static_cast<long long>(w) * dh / h);
    h = dh;
  }
  std::vector<engine::Resolution> supported = display.Resolutions();
  bool full = display.FullScreen();
  if (full && !supported.empty()) {
    const engine::Resolution* best = nullptr;
    int bestDistance = 0;
    for (const engine::Resolution& r : supported) {
      // Distance is the width difference plus the height difference. For a wanted 1440x1080,
      // 1400x1050 is 70 away and beats 1280x1024 at 216. On a tie the earlier entry stays.
      int d = std::abs(r.width - w) + std::abs(r.height - h);
      if (!best || d < bestDistance) {
        best = &r;
        bestDistance = d;
      }
    }
    w = best->width;
    h = best->height;
  }
  // A zero size falls back to the last supported mode, which UpdateResolutionDropdown also treats
  // as the largest, and to 1024x768 when the platform lists none.
  if ((w == 0 || h == 0) && !supported.empty()) {
    w = supported.back().width;
    h = supported.back().height;
  }
  if (w == 0 || h == 0) {
    w = 1024;
    h = 768;
  }
  if (w != display.ScreenWidth() || h != display.ScreenHeight()) display.SetResolution(w, h, full, 0);
  RestoreVsync();
}

void VideoOptions::Start() {
  // Kept so that Update and UpdateKeyNavigation can tell whether another screen has since taken
  // over the keys.
  m_ctrlgrp = ControlLegend::activeGroup();
  engine::Display& display = engine::Display::Instance();
  // The mode that StopTestAndRevert goes back to and that OnTest compares the choice with.
  m_resOriginal = {display.ScreenWidth(), display.ScreenHeight(), 0};
  m_fFullscreenOriginal = display.FullScreen();
  if (engine::Toggle* t = fullscreenToggle.get()) t->SetIsOnWithoutNotify(m_fFullscreenOriginal);

  if (linuxFpsToggleLine.get())
    Show(linuxFpsToggleLine, false);
  else if (engine::Toggle* t = linuxFpsLockToggle.get())
    t->gameObject().SetActive(false);

  // Needs the full-screen toggle set above, because it decides which modes are offered.
  UpdateResolutionDropdown();

  m_aryStrQuality = display.QualityNames();
  if (engine::Dropdown* dd = qualityDropdown.get()) {
    if (m_aryStrQuality.empty()) {
      dd->gameObject().SetActive(false);
    } else {
      dd->ClearOptions();
      dd->AddOptions(m_aryStrQuality);
      dd->SetValueWithoutNotify(display.QualityLevel());
    }
  }

  MPlayer& player = MPlayer::instance();
  bool night = player.nightmodeEnabled();
  if (engine::Toggle* t = nightmodeToggle.get()) t->SetIsOnWithoutNotify(night);
  Show(nightmodeOff, !night);
  if (engine::Slider* s = nightmodeSlider.get()) {
    s->SetValueWithoutNotify(player.nightmodeLevel());
    s->SetInteractable(night);
  }
  // The slider was set without notifying, so its handler did not write the text.
  ShowNightModeValue(player.nightmodeLevel());

  SetTesting(false);
  // Set last, since Update ignores every frame until the controls are filled.
  m_fStarted = true;
}

// Works in four steps: find the display the modes belong to, filter the modes, label them, then
// select the entry nearest to the previous choice.
void VideoOptions::UpdateResolutionDropdown() {
  engine::Display& display = engine::Display::Instance();
  // Copied before the list is cleared, so the player's choice survives a rebuild. With no valid
  // choice the present screen size stands in.
  engine::Resolution current = m_iOption >= 0 && m_iOption < static_cast<int>(m_aryRes.size())
                                   ? m_aryRes[static_cast<size_t>(m_iOption)]
                                   : engine::Resolution{display.ScreenWidth(), display.ScreenHeight(), 0};
  m_aryRes.clear();
  m_aryLabel.clear();
  std::vector<engine::Resolution> supported = display.Resolutions();

  int dw = m_wDisplay, dh = m_hDisplay;
  m_fHighDensity = false;
  if (!supported.empty()) {
    const engine::Resolution& largest = supported.back();
    int score = -1;
    // Finds the display that matches the largest mode. An exact match scores 100 and beats all, a
    // display of half that size scores 10 and means high density, and otherwise the first display
    // scores 1. With 1920x1080 and 1440x900 displays and a largest mode of 2880x1800, the first
    // scores 1, then the second takes over with 10.
    for (int i = 0; i < display.DisplayCount(); ++i) {
      int sw = 0, sh = 0;
      display.SystemSize(i, sw, sh);
      if (score < 100 && sw == largest.width && sh == largest.height) {
        dw = sw, dh = sh, m_fHighDensity = false, score = 100;
      } else if (score <= 9 && sw * 2 == largest.width && sh * 2 == largest.height) {
        dw = largest.width, dh = largest.height, m_fHighDensity = true, score = 10;
      } else if (score <= 0) {
        dw = sw, dh = sh, m_fHighDensity = false, score = 1;
      }
    }
  }

  bool fFull = fullscreenToggle.get() ? fullscreenToggle->isOn() : m_fFullscreenOriginal;
  for (const engine::Resolution& r : supported) {
    // Measured in full pixels; the labels show half, so no entry reads below 512x384.
    if (m_fHighDensity && (r.width < 1024 || r.height < 768)) continue;
    if (fFull) {
      if (dh == 0 || r.width == 0) continue;
      // The display's aspect ratio divided by the mode's. On 1920x1080 with a fudge of 1.05,
      // 1366x768 gives about 1.0 and stays, while 1680x1050 gives 1.11 and is dropped. The inverse
      // test catches modes that are too wide.
      double a = (static_cast<double>(dw) * r.height) / dh / r.width;
      double fudge = resolutionMatchFudge;
      if (a > fudge || 1.0 / a > fudge) continue;
    } else if (r.width == supported.back().width && r.height == supported.back().height) {
      continue;
    }
    // Modes that differ only in refresh rate would carry the same label, so the first one listed
    // is kept.
    bool dup = false;
    for (const engine::Resolution& o : m_aryRes)
      if (o.width == r.width && o.height == r.height) dup = true;
    if (dup) continue;
    m_aryRes.push_back(r);
  }

  for (const engine::Resolution& r : m_aryRes)
    m_aryLabel.push_back(m_fHighDensity ? StrFromWidthHeight(r.width / 2, r.height / 2) : StrFromRes(r));
  // The dropdown still shows the current size, but m_iOption stays -1, so OnTest finds no mode to
  // apply and just closes.
  if (m_aryRes.empty()) m_aryLabel.push_back(StrFromRes(current));

  m_iOption = -1;
  int bestDistance = 0;
  for (size_t i = 0; i < m_aryRes.size(); ++i) {
    const engine::Resolution& r = m_aryRes[i];
    if (r.width == current.width && r.height == current.height) {
      m_iOption = static_cast<int>(i);
      break;
    }
    // Without an exact match the nearest size is chosen, and the first of equals wins.
    int d = std::abs(r.width - current.width) + std::abs(r.height - current.height);
    if (m_iOption < 0 || d < bestDistance) {
      m_iOption = static_cast<int>(i);
      bestDistance = d;
    }
  }

  if (engine::Dropdown* dd = resolutionDropdown.get()) {
    dd->ClearOptions();
    dd->AddOptions(m_aryLabel);
    dd->SetValueWithoutNotify(std::max(0, m_iOption));
  }
}

void VideoOptions::Update() {
  if (!m_fStarted) return;
  const Controls::InputProxy& ui = Controls::ui();
  if (isTesting()) {
    bool fKeys = ControlLegend::activeGroup() == m_ctrlgrp;
    // The deadline counts even when another screen holds the keys, so an unanswered test still
    // reverts. It is checked before confirm, so on the last frame the revert wins.
    if (Now() >= m_tEndTest || (fKeys && ui.GetKeyDown(Key::Menus_CloseMenu))) {
      StopTestAndRevert();
    } else if (fKeys && ui.GetKeyDown(Key::UI_Confirm)) {
      OnClose();
    } else {
      ShowCountdown();
    }
    return;
  }

  int w = 0, h = 0;
  GetDisplaySize(w, h);
  // The stored size starts at 0, so the first Update with a real display size also rebuilds the
  // list.
  if (w != m_wDisplay || h != m_hDisplay) {
    m_wDisplay = w;
    m_hDisplay = h;
    UpdateResolutionDropdown();
  }
  UpdateKeyNavigation();
}

void VideoOptions::StopTestAndRevert() {
  SetTesting(false);
  SetResolution(m_resOriginal, m_fFullscreenOriginal);
  // The screen shows the mode in force again.
  if (engine::Toggle* t = fullscreenToggle.get()) t->SetIsOnWithoutNotify(m_fFullscreenOriginal);
  // Without this the rebuild would start from the rejected entry. The toggle is put back first
  // because the rebuild reads it.
  m_iOption = -1;
  UpdateResolutionDropdown();
}

void VideoOptions::ShowCountdown() {
  double left = m_tEndTest - Now();
  // Rounds up while time is left: 4.2 seconds shows 5 and 0.3 shows 1.
  long long seconds = static_cast<long long>(std::trunc(left)) + 1;
  if (engine::Text* t = confirmCountdownText.get())
    t->SetText(FillPlaceholder(confirmCountdownFormat, std::to_string(seconds)));
}

void VideoOptions::ShowNightModeValue(float g) {
  if (engine::Text* t = nightmodeValue.get())
    t->SetText(std::to_string(static_cast<long long>(std::nearbyint(g * 100.0f))) + "%");
}

// Works on one root at a time, an open list or the main window. It keeps the selection valid
// within that root, then handles arrows, confirm and slider keys in that order.
void VideoOptions::UpdateKeyNavigation() {
  // Keys belong to the screen on top: another screen opened over this one has its own group.
  if (!contextControl.get() || ControlLegend::activeGroup() != m_ctrlgrp) return;
  const Controls::InputProxy& ui = Controls::ui();
  engine::GameObject* root = nullptr;
  int kind = ROOT_MAIN;
  if ((root = OpenList(resolutionDropdown.get()))) {
    kind = ROOT_RESOLUTION_LIST;
  } else if ((root = OpenList(qualityDropdown.get()))) {
    kind = ROOT_QUALITY_LIST;
  } else {
    root = mainWindow.get() ? mainWindow.get() : &gameObject();
  }
  SEM::IgnoreList ignore;
  if (closeButton.get()) ignore.push_back(closeButton.get());

  engine::Selectable* sel = m_selCur.get();
  if (sel && !sel->gameObject().activeInHierarchy()) sel = nullptr;
  // A new root or a vanished selection starts again from the topmost control, and that uses up the
  // frame. m_rootKind begins at -1, so the first pass lands here.
  if (!sel || kind != m_rootKind) {
    m_rootKind = kind;
    // Cleared first because Select ignores the control it already holds, and the hint has to be
    // placed again.
    m_selCur = nullptr;
    Select(TopmostSelectable(*root, closeButton.get()));
    return;
  }
  if (engine::Selectable* next =
          SettingsKeys::Arrowed(ui, sel, root, ignore, SEM::SelNavNextUp, SEM::SelNavNextDown))
    Select(next);
  sel = m_selCur.get();
  if (!sel) return;
  if (ui.GetKeyDown(Key::UI_Confirm)) {
    // Confirm acts on an entry of the open list, so the selection is dropped and the next frame
    // picks afresh from the root then on top.
    if (kind != ROOT_MAIN) m_selCur = nullptr;
    SettingsKeys::Confirm(*sel);
    return;
  }
  if (auto* slider = dynamic_cast<engine::Slider*>(sel)) {
    float step = 0;
    if (ui.GetKeyDown(Key::UI_ScrollLeft)) step -= 0.1f;
    if (ui.GetKeyDown(Key::UI_ScrollRight)) step += 0.1f;
    // One press moves a tenth of the slider's range: 0.95 plus 0.1 stops at 1. Both keys together
    // cancel out.
    if (step != 0) slider->SetNormalizedValue(std::clamp(slider->normalizedValue() + step, 0.0f, 1.0f));
  }
}

void VideoOptions::Select(engine::Selectable* sel) {
  if (sel == m_selCur.get()) return;
  m_selCur.reset(sel);
  SettingsKeys::PlaceHint(contextControl.get(), sel);
  if (engine::GameObject* hint = contextControl.get()) hint->SetActive(sel != nullptr);
  // The cast of a null selection is null as well, so with nothing selected both hints are hidden.
  bool fSlider = dynamic_cast<engine::Slider*>(sel) != nullptr;
  Show(buttonContextControl, sel && !fSlider);
  Show(sliderContextControl, fSlider);
}

// Only records the choice; the display changes in OnTest.
void VideoOptions::OnResolutionChanged(int i) { m_iOption = i; }

void VideoOptions::OnFullscreenToggleChanged(bool) { UpdateResolutionDropdown(); }

void VideoOptions::OnLimitFpsToggleChanged(bool on) {
  // Stored before RestoreVsync, which reads the preference back.
  engine::Preferences::SetInt(PREFS_VSYNC_COUNT, on ? 2 : 1);
  (void)engine::Preferences::Save();
  RestoreVsync();
}

void VideoOptions::OnNightModeChanged(bool on) {
  MPlayer::instance().nightmodeEnabled(on);
  if (engine::Slider* s = nightmodeSlider.get()) s->SetInteractable(on);
  Show(nightmodeOff, !on);
}

void VideoOptions::OnNightModeBrightnessChanged(float g) {
  MPlayer::instance().nightmodeLevel(g);
  ShowNightModeValue(g);
}

void VideoOptions::OnQualityChanged(int i) {
  engine::Display& display = engine::Display::Instance();
  if (i == display.QualityLevel()) return;
  display.SetQualityLevel(i);
  RestoreVsync();
}

void VideoOptions::OnTest() {
  bool fFull = fullscreenToggle.get() ? fullscreenToggle->isOn() : m_fFullscreenOriginal;
  if (m_iOption >= 0 && m_iOption < static_cast<int>(m_aryRes.size())) {
    const engine::Resolution& r = m_aryRes[static_cast<size_t>(m_iOption)];
    // Only a real difference from the original mode starts a test; otherwise the screen closes.
    if (r.width != m_resOriginal.width || r.height != m_resOriginal.height || fFull != m_fFullscreenOriginal) {
      SetResolution(r, fFull);
      SetTesting(true);
      // Must be set before ShowCountdown, which works out the seconds from it.
      m_tEndTest = Now() + confirmCountdownTimeout;
      ShowCountdown();
      return;
    }
  }
  OnClose();
}

// The new mode is already in force, so keeping it takes no more than closing.
void VideoOptions::OnConfirm() { OnClose(); }

void VideoOptions::OnClose() {
  if (engine::Dropdown* dd = resolutionDropdown.get()) dd->Hide();
  if (engine::Dropdown* dd = qualityDropdown.get()) dd->Hide();
  // Runs last, since the callback pops the state that owns this screen.
  if (onClose) onClose();
}

// The strings are the names by which templates find fields and handlers, so renaming one here
// breaks the templates that use it.
void VideoOptions::Reflect(engine::Reflector& r) {
  Component::Reflect(r);
  r.Ref("mainWindow", mainWindow);
  r.Ref("resolutionDropdown", resolutionDropdown);
  r.Ref("fullscreenToggle", fullscreenToggle);
  r.Ref("linuxFpsToggleLine", linuxFpsToggleLine);
  r.Ref("linuxFpsLockToggle", linuxFpsLockToggle);
  r.Ref("qualityDropdown", qualityDropdown);
  r.Ref("nightmodeToggle", nightmodeToggle);
  r.Ref("nightmodeSlider", nightmodeSlider);
  r.Ref("nightmodeValue", nightmodeValue);
  r.Ref("nightmodeOff", nightmodeOff);
  r.Ref("confirmWindow", confirmWindow);
  r.Ref("confirmCountdownText", confirmCountdownText);
  r.Field("confirmCountdownFormat", confirmCountdownFormat);
  r.Field("confirmCountdownTimeout", confirmCountdownTimeout);
  r.Field("resolutionMatchFudge", resolutionMatchFudge);
  r.Ref("contextControl", contextControl);
  r.Ref("buttonContextControl", buttonContextControl);
  r.Ref("sliderContextControl", sliderContextControl);
  r.Ref("closeButton", closeButton);
  r.Handler("OnResolutionChanged", &VideoOptions::OnResolutionChanged);
  r.Handler("OnFullscreenToggleChanged", &VideoOptions::OnFullscreenToggleChanged);
  r.Handler("OnLimitFpsToggleChanged", &VideoOptions::OnLimitFpsToggleChanged);
  r.Handler("OnNightModeChanged", &VideoOptions::OnNightModeChanged);
  r.Handler("OnNightModeBrightnessChanged", &VideoOptions::OnNightModeBrightnessChanged);
  r.Handler("OnQualityChanged", &VideoOptions::OnQualityChanged);
  r.Handler("OnTest", &VideoOptions::OnTest);
  r.Handler("OnConfirm", &VideoOptions::OnConfirm);
  r.Handler("OnClose", &VideoOptions::OnClose);
}
