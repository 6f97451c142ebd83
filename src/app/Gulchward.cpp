/*
 * Runs the game from one state stack: Update advances it, then, only while gameplay is on it,
 * handles the time played, the autosave and the demo checks. Menu keys go from HandleMenuKeys
 * through HandleKey to the overlay on top or to a newly opened screen. Static entry points reach
 * the live component through instance, set in Awake and cleared on destruction. Saves on the
 * timer, at pause and at quit go through MaybeSave, which refuses during combat, open dialogs and
 * after quitting.
 */
#include "app/Gulchward.h"

#include <cmath>

#include "app/assets/AssetBundleManager.h"
#include "app/ClockState.h"
#include "app/input/Controls.h"
#include "app/states/DelayState.h"
#include "app/states/DemoTimeoutState.h"
#include "app/input/GamepadGlyph.h"
#include "app/states/GameplayState.h"
#include "app/states/MenuOverlayState.h"
#include "app/Platform.h"
#include "app/states/ScreenStates.h"
#include "app/SocialOverlay.h"
#include "app/states/SocialOverlayState.h"
#include "app/states/TitleStateWaa.h"
#include "data/player/MPlayer.h"
#include "data/saves/SavedGame.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/core/Reflect.h"
#include "menus/MenuServices.h"
#include "render/RenderServices.h"
#include "script/ScriptContext.h"
#include "script/ScriptModel.h"
#include "ui/DialogServices.h"
#include "world/WaaServices.h"
#include "world/WaaServices.h"
#include "engine/core/Resets.h"
#include "engine/core/Template.h"

namespace {
// The constant exists for the call's side effect: static initialisation hands ResetStatics to the
// engine's resets.
const bool s_registeredReset = engine::Resets::Register(&Gulchward::ResetStatics);
}  // namespace

namespace {

using Window = DialogServices::Window;

// The screens that the character-sheet, inventory and map keys open, with their opening scripts.
struct MenuKeyScreen {
  Key key;
  const char* name;
  const char* script;
};
// Row order is test order: if two of these keys go down in one frame, the earlier row wins.
constexpr MenuKeyScreen MENU_KEY_SCREENS[] = {
    {Key::Menus_Inventory, "inventory", "ui_button_inventory"},
    {Key::Menus_CharacterSheet, "character_sheet", "ui_button_charsheet"},
    {Key::Menus_Map, "map", "ui_button_map"},
};

}  // namespace

Gulchward::Gulchward() : m_stateMachine(std::make_unique<GameStateMachine>()) {}

// The comparison keeps the end of an old component from clearing the pointer to a newer one.
Gulchward::~Gulchward() {
  if (instance == this) instance = nullptr;
}

void Gulchward::Awake() {
  instance = this;
  // Copied once, so a later change of showfloorDemo does not reach the code that reads the static.
  SHOWFLOORDEMO = showfloorDemo;
}

void Gulchward::OnDestroy() {
  if (instance == this) instance = nullptr;
}

void Gulchward::Update() {
  // Cleared before the states run, so the menu keys can be handled once again in this frame.
  m_fHandledMenuKeysThisFrame = false;
  Platform::OnUpdate();
  if (SocialOverlay::isOverlayActive() && !m_stateMachine->HasState(SocialOverlayState::NAME))
    m_stateMachine->Push(std::make_shared<SocialOverlayState>());

  m_stateMachine->OnUpdate();

  // Without gameplay both counters restart, so time spent on the title counts towards neither the
  // time played nor the next autosave.
  if (!m_stateMachine->HasState(GameplayState::NAME)) {
    m_dTAccum = 0;
    m_dTLastSave = 0;
    return;
  }

  if (showfloorDemo && demoTimeout > 0 && Controls::timeSinceLastInput() > demoTimeout &&
      !m_stateMachine->HasState(DemoTimeoutState::NAME))
    m_stateMachine->Push(std::make_shared<DemoTimeoutState>());

  MPlayer::instance().SetBool("hasgamepad",
                              GamepadGlyph::currentControllerGuid && !GamepadGlyph::currentControllerGuid->empty());

  // Only whole seconds are passed on and the fraction carries over: 0.7 left from before plus 0.5
  // makes 1.2, so 1 is added and about 0.2 stays.
  m_dTAccum += ClockState::Dt(ClockState::Clock::Dialog);
  float whole = std::floor(m_dTAccum);
  if (whole >= 1) {
    m_dTAccum -= whole;
    MPlayer::instance().AccumulateTimePlayed(static_cast<int32_t>(whole));
  }

  m_dTLastSave += ClockState::Dt(ClockState::Clock::Realtime);
  if (autoSaveInterval >= 1 && m_dTLastSave >= autoSaveInterval) {
    // Zeroed even if MaybeSave then refuses: with an interval of 30, a refused autosave is tried
    // again after 30 seconds, not on the next frame.
    m_dTLastSave = 0;
    MaybeSave();
  }

  if (showfloorDemo && MPlayer::instance().HasKey("demo_complete")) ReturnToTitle();
}

// Without a main component the save is made directly, and none of MaybeSave's refusals apply.
void Gulchward::AutoSave() {
  if (instance)
    instance->MaybeSave();
  else
    SavedGame::Save();
}

void Gulchward::MaybeSave() {
  if (s_fQuitting) return;
  if (!m_stateMachine->HasState(GameplayState::NAME) || m_stateMachine->HasState("combat")) return;
  DialogServices& dialogs = DialogServices::Instance();
  if (dialogs.FIsTriggered(Window::Main) || dialogs.FIsTriggered(Window::InventoryPopup)) return;
  // Zeroed before the attempt, so a save made for another reason, such as a pause, also puts off
  // the timer's next one.
  m_dTLastSave = 0;
  if (SavedGame::Save() || m_fToldSaveFailed) return;
  // Once a run: the player learns that progress is not kept, and where the game tried to keep it.
  m_fToldSaveFailed = true;
  dialogs.PushConfirm("Saving failed",
                      "The game could not save your progress in the folder " + SavedGame::strSavePath() +
                          ". You can keep playing, but nothing is kept until the folder can be written to.",
                      "Keep playing", "Quit the game", [](bool fKeep) {
                        // The answer comes after this call has returned, so the callback reads
                        // instance instead of capturing this, which may be gone by then.
                        if (!fKeep && instance) instance->QuitGame();
                      });
}

void Gulchward::ReturnToTitle() {
  DialogServices& dialogs = DialogServices::Instance();
  for (Window window : {Window::Main, Window::Popup, Window::SilentMovie, Window::TopTitle, Window::InventoryPopup})
    dialogs.ForceUntrigger(window);
  m_stateMachine->PopAll();
  m_stateMachine->Push(std::make_shared<TitleStateWaa>());
}

void Gulchward::StartGameplay(const std::optional<std::string>& strLoad) {
  m_stateMachine->PopAll();
  m_stateMachine->Push(std::make_shared<GameplayState>(strLoad));
}

// Opens, toggles or closes a screen by name. "close:map" calls OnClose on the map state if the
// stack has one; naming the current state pops it, except for choose_class, which stays.
void Gulchward::PushStateByName(const std::string& strState) {
  static const std::string CLOSE = "close:";
  if (strState.rfind(CLOSE, 0) == 0) {
    if (GameState* state = m_stateMachine->GetState(strState.substr(CLOSE.size()))) state->OnClose();
    return;
  }
  // Tested before the stack is touched, so an unknown name changes nothing.
  if (!ScreenStates::FKnows(strState)) return;

  if (m_stateMachine->IsState(strState)) {
    if (strState != "choose_class") m_stateMachine->Pop(strState);
    return;
  }
  // Close whatever lies above gameplay; without gameplay the stack is left as it is, so a screen
  // opened from the title does not take the title down with it.
  if (strState != "combat" && m_stateMachine->HasState(GameplayState::NAME)) m_stateMachine->PopTo(GameplayState::NAME);

  std::shared_ptr<GameState> stateNew = ScreenStates::Create(strState);
  if (!stateNew) return;
  // Combat and the screens that fade the interface first are wrapped in a DelayState, which goes
  // on the stack in their place.
  if (strState == "combat" || ScreenStates::FFadeUIFirst(strState, *stateNew))
    m_stateMachine->Push(std::make_shared<DelayState>(stateNew, 0.0f, true));
  else
    m_stateMachine->Push(stateNew);
}

void Gulchward::HandleMenuKeys() {
  if (instance) instance->HandleMenuKeysInternal();
}

// Keys are tried in a fixed order and the first hit ends the pass. Close, Escape and options come
// before the checks for disabled input, loading and fading, so those conditions do not block them;
// the screen keys need all the checks to pass.
void Gulchward::HandleMenuKeysInternal() {
  // Several callers may ask in one frame. Without the flag a second one would see the same key
  // press and could close what the first had just opened.
  if (m_fHandledMenuKeysThisFrame) return;
  m_fHandledMenuKeysThisFrame = true;

  const Controls::InputProxy& ui = Controls::ui();
  bool fGamepad = false;
  if (ui.GetKeyDownExtra(Key::Menus_CloseMenu, fGamepad)) {
    HandleKey(Key::Menus_CloseMenu, fGamepad);
    return;
  }
  if (ui.GetKeycodeDown(engine::KeyCode::Escape)) {
    // With a menu overlay on top, Escape closes it and stops here; otherwise the result is false
    // and Escape opens the options.
    if (HandleKey(Key::Menus_CloseMenu, false)) return;
    HandleKey(Key::Menus_Options, false);
    return;
  }
  // During combat the options key is the only one left; the inventory, character sheet and map
  // keys are not reached.
  if (m_stateMachine->HasState("combat")) {
    if (ui.GetKeyDownExtra(Key::Combat_Options, fGamepad)) HandleKey(Key::Combat_Options, fGamepad);
    return;
  }
  if (ui.GetKeyDownExtra(Key::Menus_Options, fGamepad)) {
    HandleKey(Key::Menus_Options, fGamepad);
    return;
  }
  WaaServices& waa = WaaServices::Instance();
  if (Controls::isPlayerInputDisabled()) return;
  if (waa.FExists() && (waa.FHidePlayer() || waa.FIsLoadingOrGoingToLoad())) return;
  if (RenderServices::Instance().FIsFading()) return;
  if (!m_stateMachine->HasState(GameplayState::NAME)) return;
  for (const MenuKeyScreen& screen : MENU_KEY_SCREENS) {
    if (ui.GetKeyDownExtra(screen.key, fGamepad)) {
      HandleKey(screen.key, fGamepad);
      return;
    }
  }
}

// Only the close key can report false, when no menu overlay is on top; Escape relies on that. The
// input's source is recorded even then.
bool Gulchward::HandleKey(Key key, bool fGamepad) {
  lastMenuKeyWasFromGamepad = fGamepad;
  switch (key) {
    case Key::Menus_CloseMenu:
      return FTryExitMenuOverlay(std::nullopt);
    case Key::Menus_Options:
    case Key::Combat_Options:
      // With options on top, the key just closes them. With the map on top, the map is popped, its
      // name does not match, and options open in its place.
      if (!FTryExitMenuOverlay("options"))
        if (auto options = ScreenStates::Create("options")) m_stateMachine->Push(options);
      return true;
    case Key::Menus_CharacterSheet:
    case Key::Menus_Inventory:
    case Key::Menus_Map:
      for (const MenuKeyScreen& screen : MENU_KEY_SCREENS) {
        if (screen.key != key) continue;
        // An unavailable map still uses up the key, and the overlay on top stays open.
        if (key == Key::Menus_Map && !MenuServices::Instance().FIsMapAvailable()) return true;
        if (!FTryExitMenuOverlay(std::string(screen.name))) {
          // A script that throws is logged here, so the frame goes on and the key still counts as
          // used.
          try {
            RunScriptNoSideEffects(screen.script);
          } catch (const std::exception& e) {
            engine::Log::Error(std::string("Script stopped due to exception:\n") + e.what());
          }
        }
      }
      return true;
    default:
      return true;
  }
}

// True if the popped overlay is the named one, or for no name at all. False has two meanings:
// nothing was popped, or a different overlay was, and the caller may now open its own.
bool Gulchward::FTryExitMenuOverlay(const std::optional<std::string>& name) {
  GameState* top = m_stateMachine->state();
  if (!top || !dynamic_cast<MenuOverlayState*>(top)) return false;
  // Copied first, because PopSelf may destroy the state.
  std::string nameTop = top->name;
  top->PopSelf();
  return !name || nameTop == *name;
}

void Gulchward::RunScriptNoSideEffects(const std::string& script) {
  ScriptModel& model = ScriptModel::Instance();
  ScriptContext ctx(script, model.Player(), model.LoadedWaa(), nullptr, false);
  ctx.dontIncrementScriptsRunCount = true;
  // Disposes of the context even when Run throws, before the exception reaches the caller.
  struct DisposeAtEnd {
    ScriptContext& c;
    ~DisposeAtEnd() { c.Dispose(); }
  } dispose{ctx};
  ctx.Run();
}

void Gulchward::SetPlatformConstantsOnPlayer() {
  MPlayer& player = MPlayer::instance();
  player.SetBool("haskeyboard", HAS_KEYBOARD);
  player.SetBool("releasebuild", RELEASE);
  player.SetBool("showfloordemo", SHOWFLOORDEMO);
  player.SetBool("platformswitch", PLATFORMSWITCH);
}

// Only asks the engine to stop; the save is made in OnQuit.
void Gulchward::QuitGame() {
  if (engine::Engine::instance) engine::Engine::instance->RequestQuit();
}

void Gulchward::OnQuit() {
  if (s_fInOnQuit || s_fQuitting) return;
  // Blocks a nested call while quitting is under way. The guard clears it even after an exception,
  // so a failed quit can be tried again.
  s_fInOnQuit = true;
  struct ClearInOnQuit {
    ~ClearInOnQuit() { s_fInOnQuit = false; }
  } clear;
  if (instance) instance->MaybeSave();
  Platform::OnShutdown();
  AssetBundleManager::CancelInit();
  // Set last, because MaybeSave above returns at once when it is already set.
  s_fQuitting = true;
}

// Logs a failure instead of letting the exception out into the engine's own shutdown.
void Gulchward::OnApplicationQuit() {
  try {
    OnQuit();
  } catch (const std::exception& e) {
    engine::Log::Error(std::string("Gulchward: quitting failed: ") + e.what());
  }
}

// The argument is ignored, so a call with either value tries to save, under MaybeSave's usual
// conditions.
void Gulchward::OnApplicationPause(bool /*paused*/) { MaybeSave(); }

void Gulchward::FreeMemory() {
  // Assets are shared and go away with their last holder; the loaders' caches age them out at
  // their checkpoints, so nothing is held here that could be released.
}

// Forgets the component without destroying it. A quitting flag left set would make MaybeSave
// refuse in the next test.
void Gulchward::ResetStatics() {
  s_fQuitting = false;
  s_fInOnQuit = false;
  SHOWFLOORDEMO = false;
  instance = nullptr;
  lastMenuKeyWasFromGamepad = false;
}

// The strings are the keys of the stored values: a renamed key no longer matches data saved under
// the old one. Run-time counters and flags are left out.
void Gulchward::Reflect(engine::Reflector& r) {
  r.Asset("waaPrefab", waaPrefab);
  r.Asset("playerPrefab", playerPrefab);
  r.Field("objectCacheCheckpointCount", objectCacheCheckpointCount);
  r.Field("maxSavedGames", maxSavedGames);
  r.Field("autoSaveInterval", autoSaveInterval);
  r.Field("DEBUG_AUTOSAVE_VERBOSE", DEBUG_AUTOSAVE_VERBOSE);
  r.Field("dialogAddStuffSounds", dialogAddStuffSounds);
  r.Field("timeBetweenAddStuffSounds", timeBetweenAddStuffSounds);
  r.Field("elVibratoMaterial", elVibratoMaterial);
  r.Field("elVibratoUIMaterial", elVibratoUIMaterial);
  r.Field("fadeToWhiteMaterial", fadeToWhiteMaterial);
  r.Asset("speechBubblePrefab", speechBubblePrefab);
  r.Asset("thoughtBubblePrefab", thoughtBubblePrefab);
  r.Field("dontShadowUpward", dontShadowUpward);
  r.Field("minLightHeightAboveShadowCaster", minLightHeightAboveShadowCaster);
  r.Field("shadowMinLightDistance", shadowMinLightDistance);
  r.Field("shadowGroupYMaxSinkRate", shadowGroupYMaxSinkRate);
  r.Field("verticalBackShadowWall", verticalBackShadowWall);
  r.Field("shadowCastFromBottom", shadowCastFromBottom);
  r.Field("audioMixer", audioMixer);
  r.Asset("positionalAudioPrefab", positionalAudioPrefab);
  r.Field("volumeFadeRate", volumeFadeRate);
  r.Field("uiMusicVolume", uiMusicVolume);
  r.Field("zeroVolume", zeroVolume);
  r.Field("defaultAudioSnapshotFadeTime", defaultAudioSnapshotFadeTime);
  r.Field("musicFadeTime", musicFadeTime);
  r.Field("showfloorDemo", showfloorDemo);
  r.Field("demoTimeout", demoTimeout);
  r.Field("allowContinueOnTitleScreen", allowContinueOnTitleScreen);
}
