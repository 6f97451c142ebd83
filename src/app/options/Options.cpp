/*
 * Runs the options menu: Start shows the controls that suit the title, combat or normal play and
 * loads the player's settings into them, and the change handlers write each setting back at once.
 * Speed sliders hold an index into a list of speeds, while volume sliders hold the percentage
 * itself. Update drives a key selection that moves between controls and operates the selected one.
 * Leaving, quitting and surrendering go out through callbacks. Until Start has finished, m_fAwake
 * silences the handlers' sounds and holds back key navigation.
 */
#include "app/options/Options.h"

#include <cmath>
#include <limits>

#include "app/Gulchward.h"
#include "app/input/ControlLegend.h"
#include "app/input/Controls.h"
#include "app/input/Rumble.h"
#include "app/assets/PrefabLoader.h"
#include "app/options/KeyboardOptionsState.h"
#include "app/options/OptionsMenuToggle.h"
#include "app/options/VideoOptionsState.h"
#include "app/sound/SoundPlayer.h"
#include "app/states/GameStateMachine.h"
#include "data/records/MOptions.h"
#include "data/player/MPlayer.h"
#include "data/text/NumberText.h"
#include "engine/ui/SelectableExtensionMethods.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/core/Resets.h"
#include "engine/core/Transform.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "ui/DialogServices.h"

namespace SEM = engine::SelectableExtensionMethods;

namespace {

// The two flags are static and outlive the screen that set them, so a reset has to clear them.
const bool s_registeredReset = engine::Resets::Register([] { Options::isTitle = Options::isCombat = false; });

// Combat faster than this plays no combat sounds.
constexpr float COMBAT_SPEED_AUDIO_LIMIT = 2.001f;

void Show(const engine::Ref<engine::GameObject>& go, bool show) {
  if (engine::GameObject* g = go.get()) g->SetActive(show);
}

// Null before the main component exists; callers check for it.
GameStateMachine* MainStack() { return Gulchward::instance ? &Gulchward::instance->state_machine() : nullptr; }

void PlayUI(UISound sound) {
  if (SoundPlayer* player = SoundPlayer::instance()) player->PlayUISound(sound);
}

}  // namespace

engine::Event<>& Options::onOptionsChanged() {
  // Built on first use, so a subscriber such as Rumble finds it ready whatever the order in which
  // static objects are initialised.
  static engine::Event<> s_onOptionsChanged;
  return s_onOptionsChanged;
}

std::string Options::StrPercent(float factor) {
  // In the default rounding mode halves go to the even number: 1.5 gives 150%, and 0.125 gives
  // 12.5 and so 12%.
  return std::to_string(static_cast<long long>(std::nearbyint(factor * 100.0f))) + "%";
}

// Returns -1 for an empty list. On a tie the earlier entry stays, because only a strictly smaller
// distance replaces it: with 1, 1.5, 2 and a current value of 1.75, both 1.5 and 2 are 0.25 away
// and the result is index 1.
int Options::NearestIndex(const std::vector<float>& values, float current) {
  int best = -1;
  float bestDistance = std::numeric_limits<float>::infinity();
  for (size_t i = 0; i < values.size(); ++i) {
    float d = std::fabs(values[i] - current);
    if (best < 0 || d < bestDistance) {
      best = static_cast<int>(i);
      bestDistance = d;
    }
  }
  return best;
}

std::optional<float> Options::SpeedAt(const std::vector<float>& values, float sliderValue) {
  // Rounds to the nearest index, halves away from zero: 1.5 reads entry 2. An index outside the
  // list gives no value, which callers take as leaving the setting alone.
  long long i = std::llround(sliderValue);
  if (i < 0 || i >= static_cast<long long>(values.size())) return std::nullopt;
  return values[static_cast<size_t>(i)];
}

void Options::ShowSpeed(engine::Text* text, const std::vector<float>& values, float sliderValue) {
  if (!text) return;
  std::optional<float> speed = SpeedAt(values, sliderValue);
  // With no list value there is nothing to show.
  text->SetText(speed ? StrPercent(*speed) : std::string());
}

void Options::Awake() { m_fAwake = false; }

// The order counts: the buttons are settled before their container is judged empty or not, the
// combat speed before the audio toggle that depends on it, and m_fAwake last.
void Options::Start() {
  MPlayer& player = MPlayer::instance();
  m_ctrlgrp = ControlLegend::activeGroup();
  GameStateMachine* stack = MainStack();
  isTitle = stack && stack->HasState("title_waa");
  isCombat = stack && stack->HasState("combat");

  Show(titleButton, !isTitle && !isCombat);
  Show(quitButton, isTitle);
  Show(videoButton, isTitle);
  Show(surrenderButton, isCombat);
  Show(keyboardButton, true);

  if (engine::GameObject* main = mainOptions.get()) {
    // The container stays only if a direct child that is active has a control in it; otherwise an
    // empty panel would remain.
    bool any = false;
    for (engine::Transform* child : main->transform().children()) {
      engine::GameObject& go = child->gameObject();
      if (go.activeSelf() && go.GetComponentInChildren<engine::Selectable>()) any = true;
    }
    main->SetActive(any);
  }

  InitSpeedSlider(dialogSpeedSlider.get(), dialogSpeedText.get(), dialogSpeedValues, player.dialogSpeed());
  InitSpeedSlider(combatSpeedSlider.get(), combatSpeedText.get(), combatSpeedValues, player.combatSpeed());
  InitSpeedSlider(horseSpeedSlider.get(), horseSpeedText.get(), horseSpeedValues, player.horseSpeed());

  // The range is set before the value, so the level is applied to a 0 to 100 scale. Setting it may
  // run the change handler, which stores the level again but plays no sound.
  auto initVolume = [](engine::Slider* slider, engine::Text* text, int32_t level) {
    if (slider) {
      slider->SetWholeNumbers(true);
      slider->SetMinValue(0);
      slider->SetMaxValue(100);
      slider->SetValue(static_cast<float>(level));
    }
    if (text) text->SetText(std::to_string(level) + "%");
  };
  initVolume(sfxLevelSlider.get(), sfxLevelText.get(), player.sfxLevel());
  initVolume(musicLevelSlider.get(), musicLevelText.get(), player.musicLevel());

  // Has to follow the combat slider, since fitting that slider to its list can replace the stored
  // combat speed.
  UpdateCombatAudioToggleForce();

  // Without rumble the whole group is hidden, or just the toggle when the template has no group.
  if (Rumble::isAvailable()) {
    Show(rumbleOptions, true);
    if (engine::Toggle* t = rumbleToggle.get()) {
      t->gameObject().SetActive(true);
      t->SetIsOnWithoutNotify(player.rumble());
    }
  } else if (rumbleOptions.get()) {
    Show(rumbleOptions, false);
  } else if (engine::Toggle* t = rumbleToggle.get()) {
    t->gameObject().SetActive(false);
  }

  Show(characterOptions, !isTitle);
  // Toggles are made unless a character group exists and is hidden for the title; a template
  // without such a group gets them on the title too.
  if (!characterOptions.get() || !isTitle) MakeOptionToggles();

  SetTooltip({});
  // From here on changes come from the user, so sounds and key navigation may start.
  m_fAwake = true;
}

void Options::InitSpeedSlider(engine::Slider* slider, engine::Text* text, const std::vector<float>& values,
                              float current) {
  if (!slider) return;
  if (values.empty()) {
    // Nothing to choose from: the slider shows no value and the setting stays as it is.
    slider->interactable = false;
    if (text) text->SetText({});
    return;
  }
  slider->SetWholeNumbers(true);
  slider->SetMinValue(0);
  // The slider runs over indexes, so four speeds give the range 0 to 3.
  slider->SetMaxValue(static_cast<float>(values.size() - 1));
  // The list is not empty here, so this is never -1 and can index it directly.
  int nearest = NearestIndex(values, current);
  float before = slider->value();
  slider->SetValue(static_cast<float>(nearest));
  // A stored speed that is not listed is replaced by the nearest listed one through the slider's
  // change event, raised here too when the slider already stood at that index.
  if (slider->value() == before && values[static_cast<size_t>(nearest)] != current)
    slider->onValueChanged(slider->value());
  // Needed even after a change event, because no event is raised when the stored speed matches and
  // the slider does not move.
  ShowSpeed(text, values, slider->value());
}

void Options::UpdateCombatAudioToggleForce() {
  MPlayer& player = MPlayer::instance();
  // Read from the player and not from the slider, so callers must store a new speed first. The
  // small margin lets a speed of exactly 2 keep its sounds.
  m_fCombatAudioForcedOff = player.combatSpeed() > COMBAT_SPEED_AUDIO_LIMIT;
  if (engine::Toggle* t = combatAudioToggle.get()) {
    t->SetInteractable(!m_fCombatAudioForcedOff);
    // Showing the toggle as off does not notify, so the player's own choice survives and reappears
    // when the speed comes down again.
    t->SetIsOnWithoutNotify(!m_fCombatAudioForcedOff && !player.combatAudioDisabled());
  }
  if (engine::Text* label = combatAudioToggleLabel.get())
    label->SetColor(m_fCombatAudioForcedOff ? combatAudioToggleLabelDisabledColor : combatAudioToggleLabelEnabledColor);
  Show(combatAudioDisabledObject, m_fCombatAudioForcedOff);
}

// Adds one toggle for each option of the game data and removes none, so a second call on the same
// screen would double them. Start calls it once.
void Options::MakeOptionToggles() {
  if (dataDefinedTogglePrefab.empty()) return;
  // Without a parent set in the template the toggles go directly under this screen.
  engine::Transform* parent = dataDefinedToggleParent.get() ? &dataDefinedToggleParent->transform() : &transform();
  for (const OptionInfo& info : MOptions::optionInfo()) {
    engine::GameObject* go = PrefabLoader::Instantiate(dataDefinedTogglePrefab, parent);
    OptionsMenuToggle* toggle = go ? go->GetComponentInChildren<OptionsMenuToggle>(true) : nullptr;
    if (!toggle) {
      // An instance that lacks the toggle component would be a row that does nothing, so it is
      // removed and the loop goes on.
      if (go) engine::Destroy(go);
      continue;
    }
    toggle->flagName = info.flag;
    toggle->SetLabelText(info.displayName);
    toggle->titleTooltip = titleTooltip;
    // Tooltip text from the data carries the literal: prefix when it is handed on as a key; an
    // option without text gets an empty string.
    toggle->checkedTooltip = info.tooltipChecked ? "literal:" + *info.tooltipChecked : std::string();
    toggle->uncheckedTooltip = info.tooltipUnchecked ? "literal:" + *info.tooltipUnchecked : std::string();
    toggle->invert = info.invert;
    toggle->always = info.always;
    toggle->title = info.title;
    toggle->combat = info.combat;
  }
}

void Options::SelectButtonSound() {
  if (m_fAwake) SoundPlayer::ButtonSelect();
}

void Options::OnDialogSpeedChange(float value) {
  SelectButtonSound();
  // The slider value is an index, not a speed: with speeds 1, 1.5 and 2 a value of 2 stores speed
  // 2 and shows 200%.
  if (std::optional<float> speed = SpeedAt(dialogSpeedValues, value)) MPlayer::instance().dialogSpeed(*speed);
  ShowSpeed(dialogSpeedText.get(), dialogSpeedValues, value);
}

void Options::OnCombatSpeedChange(float value) {
  SelectButtonSound();
  if (std::optional<float> speed = SpeedAt(combatSpeedValues, value)) MPlayer::instance().combatSpeed(*speed);
  ShowSpeed(combatSpeedText.get(), combatSpeedValues, value);
  // Comes after the new speed is stored, because it reads the speed back from the player.
  UpdateCombatAudioToggleForce();
}

void Options::OnHorseSpeedChange(float value) {
  SelectButtonSound();
  if (std::optional<float> speed = SpeedAt(horseSpeedValues, value)) MPlayer::instance().horseSpeed(*speed);
  ShowSpeed(horseSpeedText.get(), horseSpeedValues, value);
}

void Options::OnSfxLevelChange(float value) {
  // The value is the percentage itself, rounded to a whole number. No selection sound plays here;
  // OnSfxLevelPointerUp gives the audible sample instead.
  int32_t level = static_cast<int32_t>(std::lround(value));
  MPlayer::instance().sfxLevel(level);
  if (engine::Text* text = sfxLevelText.get()) text->SetText(std::to_string(level) + "%");
}

void Options::OnMusicLevelChange(float value) {
  int32_t level = static_cast<int32_t>(std::lround(value));
  MPlayer::instance().musicLevel(level);
  if (engine::Text* text = musicLevelText.get()) text->SetText(std::to_string(level) + "%");
}

void Options::OnCombatAudioChange(bool on) {
  SelectButtonSound();
  // While the speed forces the sounds off, the toggle does not show the player's choice, so its
  // state must not overwrite that choice.
  if (m_fCombatAudioForcedOff) return;
  MPlayer::instance().combatAudioDisabled(!on);
}

void Options::OnRumbleChange(bool on) {
  SelectButtonSound();
  MPlayer::instance().rumble(on);
  // Raised after the setting is stored, since Rumble answers by reading it from the player again.
  onOptionsChanged().Invoke();
}

void Options::OnSfxLevelPointerUp() {
  // Runs from its template handler and also from StepSlider, where no pointer is involved.
  if (m_fAwake) PlayUI(UISound::SFXTEST);
}

// An empty key hides the tooltip panel, and so does a key that resolves to nothing or to empty
// text. The text is cleared too, so an old tooltip cannot show up later.
void Options::SetTooltip(std::string key) {
  std::optional<std::string> text;
  if (!key.empty()) text = DialogServices::Instance().StrResolveTooltip(key);
  bool show = text && !text->empty();
  Show(tooltipParent, show);
  if (engine::Text* t = tooltipText.get()) t->SetText(show ? *text : std::string());
}

void Options::Close() {
  if (onClose) onClose();
}

void Options::Quit() {
  if (onQuit) onQuit();
}

void Options::Surrender() {
  if (onSurrender) onSurrender();
}

void Options::MainMenu() {
  // Asks first only when the main component says the game cannot be continued from the title; in
  // every other case the callback runs at once.
  if (Gulchward::instance && !Gulchward::instance->allowContinueOnTitleScreen) {
    // The answer comes later, when this screen may be gone, so the callback holds a reference it
    // can test and not a bare this.
    engine::Ref<Options> self(this);
    DialogServices::Instance().PushConfirm("End the demo?", "You won't be able to continue with this character!", "Yes",
                                           "No", [self](bool fYes) {
                                             if (fYes && self.get() && self->onMainMenu) self->onMainMenu();
                                           });
    return;
  }
  if (onMainMenu) onMainMenu();
}

void Options::VideoOptions() {
  // Without a main component there is no stack, and the click does nothing.
  if (GameStateMachine* stack = MainStack()) stack->Push(std::make_shared<VideoOptionsState>());
}

void Options::KeyboardOptions() {
  if (GameStateMachine* stack = MainStack()) stack->Push(std::make_shared<KeyboardOptionsState>());
}

// --- key navigation ------------------------------------------------------------------------------

namespace {

// The top edge and left edge of a control in world units.
void Edges(const engine::Selectable& sel, float& top, float& left) {
  // Takes the extremes of all four corners, so the result does not depend on their order or on how
  // the control is turned.
  if (auto* rt = sel.gameObject().GetComponent<engine::RectTransform>()) {
    engine::Vec3 c[4];
    rt->GetWorldCorners(c);
    top = std::max({c[0].y, c[1].y, c[2].y, c[3].y});
    left = std::min({c[0].x, c[1].x, c[2].x, c[3].x});
    return;
  }
  // Without a rectangle transform the edges come from the centre and half the size: a centre at y
  // 10 with height 4 has its top at 12.
  engine::Vec3 center = sel.WorldCenter();
  engine::Rect r = sel.localRect();
  top = center.y + r.height * 0.5f;
  left = center.x - r.width * 0.5f;
}

}  // namespace

// Finds where key navigation starts: the highest interactable control and, within a row, the
// leftmost. The close buttons are left out so that the first confirm cannot close the screen.
// Returns null when nothing qualifies.
engine::Selectable* Options::TopMostSelectable() {
  engine::Selectable* best = nullptr;
  float bestTop = 0, bestLeft = 0;
  for (engine::Selectable* sel : gameObject().GetComponentsInChildren<engine::Selectable>()) {
    if (!sel->IsInteractable()) continue;
    if (&sel->gameObject() == closeButton.get() || &sel->gameObject() == closeButtonKeyboard.get()) continue;
    float top = 0, left = 0;
    Edges(*sel, top, left);
    // Tops within one unit count as the same row. After a control with top 100 and left 50, one at
    // 99.5 and 20 wins by its left edge, while one at 101.5 wins by height wherever it stands.
    bool better = !best || top > bestTop + 1.0f || (std::fabs(top - bestTop) <= 1.0f && left < bestLeft);
    if (better) {
      best = sel;
      bestTop = top;
      bestLeft = left;
    }
  }
  return best;
}

void Options::Update() {
  if (!m_fAwake) return;
  UpdateKeyNavigation();
}

void Options::UpdateKeyNavigation() {
  if (!contextControls.get()) return;
  // Keys belong to the screen on top; its hints go while another screen covers this one.
  bool fActive = ControlLegend::activeGroup() == m_ctrlgrp;
  // Done before the return below, so that the hints also disappear on frames in which this screen
  // is covered.
  contextControls->SetActive(fActive && m_selCur.get());
  if (!fActive) return;
  const Controls::InputProxy& ui = Controls::ui();
  engine::Selectable* sel = m_selCur.get();
  // A control that has since been hidden counts as no selection, and a new start is searched for.
  if (sel && !sel->gameObject().activeInHierarchy()) sel = nullptr;
  if (!sel) {
    Select(TopMostSelectable());
    // The fresh selection is used further down in this same frame, so a confirm pressed now
    // already acts on it, unlike after an arrow move.
    sel = m_selCur.get();
    if (!sel) return;
  } else {
    SEM::IgnoreList ignore;
    if (closeButton.get()) ignore.push_back(closeButton.get());
    if (closeButtonKeyboard.get()) ignore.push_back(closeButtonKeyboard.get());
    engine::GameObject* root = &gameObject();
    engine::Selectable* next = nullptr;
    // The tests are not exclusive, and a later one overwrites an earlier one: with several keys
    // down in a frame, right beats down, down beats left and left beats up. Vertical moves use the
    // wrapping searches.
    if (ui.GetKeyDown(Key::UI_Up)) next = SEM::SelNavUpWrap(sel, root, &ignore);
    if (ui.GetKeyDown(Key::UI_Left)) next = SEM::SelNavLeft(sel, root, &ignore);
    if (ui.GetKeyDown(Key::UI_Down)) next = SEM::SelNavDownWrap(sel, root, &ignore);
    if (ui.GetKeyDown(Key::UI_Right)) next = SEM::SelNavRight(sel, root, &ignore);
    if (next && next != sel) {
      Select(next);
      // The moved selection acts from the next frame on.
      return;
    }
  }

  if (auto* slider = dynamic_cast<engine::Slider*>(sel)) {
    StepSlider(*slider);
  } else if (auto* toggle = dynamic_cast<engine::Toggle*>(sel)) {
    if (ui.GetKeyDown(Key::UI_Confirm)) toggle->SetIsOn(!toggle->isOn());
    // The scroll keys set a fixed state, so pressing one twice does not flip the toggle back as
    // confirm would.
    if (ui.GetKeyDown(Key::UI_ScrollLeft)) toggle->SetIsOn(false);
    if (ui.GetKeyDown(Key::UI_ScrollRight)) toggle->SetIsOn(true);
  } else if (auto* button = dynamic_cast<engine::Button*>(sel)) {
    if (ui.GetKeyDown(Key::UI_Confirm)) button->Press();
  }
}

void Options::StepSlider(engine::Slider& slider) {
  if (!slider.IsInteractable()) return;
  const Controls::InputProxy& ui = Controls::ui();
  int range = static_cast<int>(slider.maxValue() - slider.minValue());
  // Short ranges such as speed lists move by one entry and longer ones by a tenth: 0 to 3 steps by
  // 1, 0 to 100 by 10, and a range of 25 by 2 after integer division.
  int step = range < 20 ? 1 : range / 10;
  using Dir = engine::Slider::Direction;
  bool horizontal = slider.direction == Dir::LeftToRight || slider.direction == Dir::RightToLeft;
  bool up = ui.GetKeyDown(horizontal ? Key::UI_ScrollRight : Key::UI_ScrollUp);
  bool down = ui.GetKeyDown(horizontal ? Key::UI_ScrollLeft : Key::UI_ScrollDown);
  // With both keys down in a frame, down wins.
  int sign = down ? -1 : up ? 1 : 0;
  if (sign == 0) return;
  // On a reversed slider the value grows towards the left or the bottom, so the sign flips to make
  // the handle follow the key.
  if (slider.direction == Dir::RightToLeft || slider.direction == Dir::TopToBottom) sign = -sign;
  // The sum may pass either end of the range; limiting it is left to SetValue.
  slider.SetValue(slider.value() + static_cast<float>(sign * step));
  // A key step has no pointer release, so the test sound is played from here.
  if (&slider == sfxLevelSlider.get()) OnSfxLevelPointerUp();
}

void Options::Select(engine::Selectable* sel) {
  // Calling with the current selection does no work, so the tooltip and hints are rebuilt only on
  // a change.
  if (sel == m_selCur.get()) return;
  m_selCur.reset(sel);
  // Casting null gives null, here and in the three casts below, so clearing the selection also
  // hides the tooltip and each kind of hint.
  auto* optionToggle = dynamic_cast<OptionsMenuToggle*>(sel);
  if (optionToggle && !optionToggle->tooltipKey().empty()) {
    SetTooltip(optionToggle->tooltipKey());
  } else {
    DialogServices::Instance().UnforceTooltip();
    SetTooltip({});
  }
  if (engine::GameObject* hints = contextControls.get()) {
    if (sel) {
      // The hints become a child of the selected control and sit at its origin, so they move with
      // it.
      hints->transform().SetParent(&sel->transform());
      hints->transform().SetLocalPosition({0, 0, 0});
    }
    hints->SetActive(sel != nullptr);
  }
  Show(sliderContextControl, dynamic_cast<engine::Slider*>(sel) != nullptr);
  Show(toggleContextControl, dynamic_cast<engine::Toggle*>(sel) != nullptr);
  Show(buttonContextControl, dynamic_cast<engine::Button*>(sel) != nullptr);
}

// Ties the template's names to members: Ref for objects, Field for plain values and Handler for
// methods its controls call. The names are strings, so renaming a member in code does not rename
// them.
void Options::Reflect(engine::Reflector& r) {
  Component::Reflect(r);
  r.Ref("mainOptions", mainOptions);
  r.Ref("titleButton", titleButton);
  r.Ref("quitButton", quitButton);
  r.Ref("videoButton", videoButton);
  r.Ref("surrenderButton", surrenderButton);
  r.Ref("keyboardButton", keyboardButton);
  r.Ref("dialogSpeedSlider", dialogSpeedSlider);
  r.Ref("dialogSpeedText", dialogSpeedText);
  r.Field("dialogSpeedValues", dialogSpeedValues);
  r.Ref("combatSpeedSlider", combatSpeedSlider);
  r.Ref("combatSpeedText", combatSpeedText);
  r.Field("combatSpeedValues", combatSpeedValues);
  r.Ref("horseSpeedSlider", horseSpeedSlider);
  r.Ref("horseSpeedText", horseSpeedText);
  r.Field("horseSpeedValues", horseSpeedValues);
  r.Ref("sfxLevelText", sfxLevelText);
  r.Ref("sfxLevelSlider", sfxLevelSlider);
  r.Ref("musicLevelText", musicLevelText);
  r.Ref("musicLevelSlider", musicLevelSlider);
  r.Ref("combatAudioToggle", combatAudioToggle);
  r.Ref("combatAudioToggleLabel", combatAudioToggleLabel);
  r.Field("combatAudioToggleLabelDisabledColor", combatAudioToggleLabelDisabledColor);
  r.Field("combatAudioToggleLabelEnabledColor", combatAudioToggleLabelEnabledColor);
  r.Ref("combatAudioDisabledObject", combatAudioDisabledObject);
  r.Ref("rumbleOptions", rumbleOptions);
  r.Ref("rumbleToggle", rumbleToggle);
  r.Ref("characterOptions", characterOptions);
  r.Field("dataDefinedTogglePrefab", dataDefinedTogglePrefab);
  r.Ref("dataDefinedToggleParent", dataDefinedToggleParent);
  r.Field("titleTooltip", titleTooltip);
  r.Ref("tooltipParent", tooltipParent);
  r.Ref("tooltipText", tooltipText);
  r.Ref("contextControls", contextControls);
  r.Ref("toggleContextControl", toggleContextControl);
  r.Ref("sliderContextControl", sliderContextControl);
  r.Ref("buttonContextControl", buttonContextControl);
  r.Ref("closeButton", closeButton);
  r.Ref("closeButtonKeyboard", closeButtonKeyboard);
  r.Handler("Close", &Options::Close);
  r.Handler("MainMenu", &Options::MainMenu);
  r.Handler("Quit", &Options::Quit);
  r.Handler("Surrender", &Options::Surrender);
  r.Handler("VideoOptions", &Options::VideoOptions);
  r.Handler("KeyboardOptions", &Options::KeyboardOptions);
  r.Handler("OnDialogSpeedChange", &Options::OnDialogSpeedChange);
  r.Handler("OnCombatSpeedChange", &Options::OnCombatSpeedChange);
  r.Handler("OnHorseSpeedChange", &Options::OnHorseSpeedChange);
  r.Handler("OnSfxLevelChange", &Options::OnSfxLevelChange);
  r.Handler("OnMusicLevelChange", &Options::OnMusicLevelChange);
  r.Handler("OnCombatAudioChange", &Options::OnCombatAudioChange);
  r.Handler("OnRumbleChange", &Options::OnRumbleChange);
  r.Handler("OnSfxLevelPointerUp", &Options::OnSfxLevelPointerUp);
  r.Handler("SetTooltip", &Options::SetTooltip);
  r.Handler("ClearTooltip", &Options::ClearTooltip);
}
