/*
 * Drives a button tray that slides along x as it opens or closes and along y as it is hidden or
 * shown, and a text that shows the player's Meat. Start records the resting position, restores the
 * saved state and runs one step of zero time; after that, Update runs a step per frame while the
 * Dialog clock is not paused. A step reads the key, refreshes buttons and marks, then moves two
 * fractions between 0 and 1 toward their targets and derives the position from them.
 */
#include "menus/hud/OverlayButtonPanel.h"

#include <algorithm>

#include "app/ClockState.h"
#include "app/Gulchward.h"
#include "app/input/Controls.h"
#include "app/input/SimulateKeyButton.h"
#include "app/sound/SoundPlayer.h"
#include "data/records/MOptions.h"
#include "data/player/MPlayer.h"
#include "data/records/MWaa.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/core/Resets.h"
#include "engine/core/Transform.h"
#include "engine/render/RenderReflect.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "menus/journal/Journal.h"
#include "menus/states/MapState.h"
#include "script/ScriptContext.h"
#include "world/WaaServices.h"

namespace {
// The bool exists so that the call runs during static initialisation.
const bool s_registeredReset = engine::Resets::Register(&OverlayButtonPanel::Reset);

// Shows the mark exactly when f, once per change of f.
void FollowMark(engine::GameObject* mark, bool f, bool& fLast) {
  // A missing mark returns before fLast is updated, so the change stays pending until there is a
  // mark to apply it to.
  if (!mark || f == fLast) return;
  fLast = f;
  mark->SetActive(f);
}

bool FAnyOptionUnseen() {
  MPlayer& player = MPlayer::instance();
  for (const OptionInfo& info : MOptions::optionInfo())
    if ((info.always || player.FHasOption(info.flag)) && !player.FHasSeenOption(info.flag)) return true;
  return false;
}

bool FAreaHidesOverlays() {
  WaaServices& waa = WaaServices::Instance();
  if (!waa.FExists()) return false;
  MWaa* record = waa.LoadedWaa();
  return record && record->GetBool("nooverlays");
}
}  // namespace

engine::Event<bool>& OverlayButtonPanel::onToggleOpen() {
  static engine::Event<bool> s_event;
  return s_event;
}

void OverlayButtonPanel::Reset() { onToggleOpen().Clear(); }

float OverlayButtonPanel::UNext(float u, float target, float step) {
  // The clamp lands exactly on the target: 0.9 with step 0.2 toward 1 gives 1, not 1.1.
  if (u < target) return std::min(u + step, target);
  if (u > target) return std::max(u - step, target);
  return u;
}

void OverlayButtonPanel::ToggleOpen() {
  SoundPlayer::ButtonClick();
  SetState(m_state == State::Closed ? State::Open : State::Closed);
}

void OverlayButtonPanel::SetState(State s) {
  // m_state begins as Nil, so the first call from Start passes this test and sets the sprite for
  // either saved state.
  if (s == m_state) return;
  m_state = s;
  if (engine::Image* image = stateImage.get()) {
    if (s == State::Closed) image->SetSprite(hideSprite);
    else if (s == State::Open) image->SetSprite(showSprite);
  }
  MPlayer::instance().SetBool(KEY_OVERLAYS_CLOSED, s == State::Closed);
}

void OverlayButtonPanel::Start() {
  engine::Vec3 pos = transform().localPosition();
  m_xOpen = pos.x;
  m_yVisible = pos.y;
  // The tray begins out of view and slides in, while m_uOpen below jumps straight to the saved
  // state.
  m_uVisible = 0;
  MPlayer& player = MPlayer::instance();
  const bool closed = player.GetBool(KEY_OVERLAYS_CLOSED, false);
  SetState(closed ? State::Closed : State::Open);
  m_uOpen = closed ? 0.0f : 1.0f;
  // The opposite of the current marks, so the first step applies both.
  m_fHasNewItems = !player.hasNewItems();
  m_fHasNewMapLocations = !player.hasNewMapLocations();
  m_cScriptLast = -1;
  Step(0);
}

void OverlayButtonPanel::Update() {
  if (ClockState::IsPaused(ClockState::Clock::Dialog)) return;
  Step(ClockState::Dt(ClockState::Clock::Dialog));
}

void OverlayButtonPanel::Step(float dt) {
  if (Controls::player().GetKeyDown(Key::Menus_ShowHideOverlay)) {
    ToggleOpen();
    onToggleOpen().Invoke(m_state == State::Open);
  }
  MPlayer& player = MPlayer::instance();
  FollowMark(inventoryButtonNewLabel.get(), player.hasNewItems(), m_fHasNewItems);

  int cHidden = 0;
  if (engine::GameObject* map = mapButton.get()) {
    if (MapState::isMapAvailable()) {
      map->SetActive(true);
      // While the map is unavailable its mark is not followed; a change is applied once the map is
      // back.
      FollowMark(mapButtonNewLabel.get(), player.hasNewMapLocations(), m_fHasNewMapLocations);
    } else {
      map->SetActive(false);
      ++cHidden;
    }
  }
  if (engine::GameObject* journal = journalButton.get()) {
    const bool fShow = Journal::isAvailable();
    journal->SetActive(fShow);
    if (!fShow) ++cHidden;
  }
  if (engine::GameObject* mark = optionsButtonNewLabel.get()) {
    // The options are searched again only when the script count has moved or m_cScriptLast was put
    // back to -1, not on each step.
    const int64_t cScripts = ScriptContext::HOW_MANY_SCRIPTS_HAVE_RUN_LIKE_EVER;
    if (cScripts != m_cScriptLast) {
      m_cScriptLast = cScripts;
      m_fHasNewOptions = FAnyOptionUnseen();
      mark->SetActive(m_fHasNewOptions);
    }
  }

  // A paused World clock hides the tray, but the slide still plays because dt comes from the
  // Dialog clock.
  const bool fHidden = FAreaHidesOverlays() || ClockState::IsPaused(ClockState::Clock::World) ||
                       !Gulchward::instance || Gulchward::instance->hideUI();
  if (fHidden != m_fHidden) {
    m_fHidden = fHidden;
    for (engine::Button* button : GetComponentsInChildren<engine::Button>(true)) button->interactable = !fHidden;
    m_cScriptLast = -1;
  }

  // With showHideTime 0.5 and dt 0.1 the step is 0.2, so a full slide takes five frames. A time of
  // zero or less finishes in one step and avoids the division.
  const float step = showHideTime > 0 ? dt / showHideTime : 1.0f;
  m_uOpen = UNext(m_uOpen, m_state == State::Open ? 1.0f : 0.0f, step);
  m_uVisible = UNext(m_uVisible, fHidden ? 0.0f : 1.0f, step);

  engine::Vec3 pos = transform().localPosition();
  // Each unavailable button shifts the closed position. With the default offsets a closed tray
  // sits at +50 with none hidden, 50 - 95 = -45 with one and -140 with two.
  pos.x = m_xOpen + (closeOffset - closeOffsetPerButton * static_cast<float>(cHidden)) * (1 - m_uOpen);
  pos.y = m_yVisible + hideOffset * (1 - m_uVisible);
  transform().SetLocalPosition(pos);
}

void OverlayButtonPanel::Reflect(engine::Reflector& r) {
  r.Field("hideOffset", hideOffset);
  r.Field("closeOffset", closeOffset);
  r.Field("closeOffsetPerButton", closeOffsetPerButton);
  r.Field("showHideTime", showHideTime);
  r.Ref("stateImage", stateImage);
  r.Asset("showSprite", showSprite);
  r.Asset("hideSprite", hideSprite);
  r.Ref("journalButton", journalButton);
  r.Ref("mapButton", mapButton);
  r.Ref("inventoryButtonNewLabel", inventoryButtonNewLabel);
  r.Ref("mapButtonNewLabel", mapButtonNewLabel);
  r.Ref("optionsButtonNewLabel", optionsButtonNewLabel);
  r.Handler("ToggleOpen", &OverlayButtonPanel::ToggleOpen);
}

// --- Meat counter ------------------------------------------------------------------------------

void MeatDisplay::UpdateMeat() {
  const int32_t meat = MPlayer::instance().meat();
  // m_meatPrev starts at -1, so a Meat of 0 is still written on the first call.
  if (meat == m_meatPrev) return;
  m_meatPrev = meat;
  engine::Text* text = meatText.get();
  if (!text) return;
  std::string out = format;
  const std::string amount = std::to_string(meat);
  // The search resumes after the inserted number, so replaced text is not scanned again. ":{0}"
  // with 1200 gives ":1200".
  for (size_t at = out.find("{0}"); at != std::string::npos; at = out.find("{0}", at + amount.size()))
    out.replace(at, 3, amount);
  text->SetText(out);
}

void MeatDisplay::Reflect(engine::Reflector& r) {
  r.Ref("meatText", meatText);
  r.Field("format", format);
}
