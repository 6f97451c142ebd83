#include "app/states/StartupState.h"

#include <exception>
#include <locale>

#include "app/assets/AssetBundleManager.h"
#include "app/input/Controls.h"
#include "app/Gulchward.h"
#include "app/Platform.h"
#include "data/store/ModelLoader.h"
#include "data/saves/SavedGame.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "app/SplashScreen.h"
#include "app/states/TitleStateWaa.h"
#include "world/WaaServices.h"
#include "engine/core/Template.h"

namespace {

// The loader of the game data, made by the data step when nobody made one before.
std::unique_ptr<ModelLoader>& OwnLoader() {
  static std::unique_ptr<ModelLoader> s_loader;
  return s_loader;
}

constexpr const char* MAIN_SCENE = "Gulchward";

}  // namespace

StartupState::StartupState(std::function<void()> onComplete)
    : GameState(NAME, GameStateFlags::RunApplicationInBackground), m_onComplete(std::move(onComplete)) {}

void StartupState::OnPush() { FindSplash(); }

void StartupState::FindSplash() {
  if (engine::GameObject* go = engine::GameObject::Find("splash_screen")) m_splash = go->GetComponent<SplashScreen>();
}

// Single precision, like the step's start time: a step of exactly MAX_STATE_TIME is not yet over.
float StartupState::TimeInState() const { return static_cast<float>(engine::Time::unscaledTime()) - m_tState; }

void StartupState::OnUpdate() {
  if (m_state == State::Done) return;
  if (m_state != State::Nil && !FStepDone()) {
    // The splash fading out leaves time in its frames: the title's area is read meanwhile.
    if (m_state == State::HideSplash && !m_fReadAhead)
      m_fReadAhead = WaaServices::Instance().FReadAhead(TitleStateWaa::TITLE_WAA, READ_AHEAD_MS);
    return;
  }
  SetState(static_cast<State>(static_cast<int32_t>(m_state) + 1));
  engine::Engine* engine = engine::Engine::instance;
  if (!engine) return;
  // The next frame comes without a sleep: a new step waits at most for that frame (the loads
  // finish in it). The fades stay timed, and a load still going is polled at the frame rate.
  if (m_state != State::ShowSplash && m_state != State::HideSplash) engine->SkipNextPace();
  // Between the splash's fades the screen shows the splash alone, fully shown since the frame
  // before the first of these steps: their frames would draw that same picture again.
  SplashScreen* splash = m_splash.get();
  if (m_state > State::LoadPermaFlags && m_state < State::HideSplash && splash && splash->isFullyOn())
    engine->SkipDrawingThisFrame();
}

bool StartupState::FStepDone() {
  SplashScreen* splash = m_splash.get();
  switch (m_state) {
    case State::ShowSplash:
      return !splash || splash->isFullyOn() || TimeInState() > MAX_STATE_TIME;
    case State::HideSplash:
      return !splash || splash->isFullyOff() || TimeInState() > MAX_STATE_TIME;
    case State::Beat:
    case State::BeatBeforeDone:
      if (m_cBeat <= 0) return true;
      --m_cBeat;
      return false;
    case State::LoadAssetBundles:
      return AssetBundleManager::FTryCompleteInit();
    case State::LoadMainScene:
      return !m_asyncLoadScene || m_asyncLoadScene->isDone;
    default:
      return true;
  }
}

void StartupState::SetState(State state) {
  if (state == m_state) return;
  m_state = state;
  m_tState = static_cast<float>(engine::Time::unscaledTime());
  if (s_onStep) s_onStep(state);
  Enter(state);
}

void StartupState::Enter(State state) {
  SplashScreen* splash = m_splash.get();
  switch (state) {
    case State::SetCulture:
      // Numbers are formatted locale-free throughout; the global locale is the classic one too.
      std::locale::global(std::locale::classic());
      break;
    case State::PatchSaveFilePath:
      SavedGame::EnsureProperSavePath();
      break;
    case State::ShowSplash:
      // The bootstrap may be made before the splash object of its own scene.
      if (!splash) FindSplash();
      splash = m_splash.get();
      if (splash) splash->show = true;
      break;
    case State::LoadPermaFlags:
      SavedGame::LoadPermaflags();
      break;
    case State::StartPlatformStuff:
      Platform::OnStart();
      break;
    case State::Beat:
    case State::BeatBeforeDone:
      m_cBeat = 0;
      break;
    case State::LoadAssetBundles:
      AssetBundleManager::Init();
      break;
    case State::LoadMainScene:
      m_asyncLoadScene = AssetBundleManager::LoadSceneAdditiveAsync(MAIN_SCENE);
      if (!m_asyncLoadScene)
        engine::Log::Error(std::string("The main scene [") + MAIN_SCENE +
                           "] was not found in the asset packs, or could not be read.");
      break;
    case State::LoadData:
      try {
        if (!OwnLoader()) OwnLoader() = std::make_unique<ModelLoader>();
        if (ModelLoader* loader = ModelLoader::Instance()) loader->LoadLocal();
      } catch (const std::exception& e) {
        engine::Log::Error(e.what());
      }
      break;
    case State::ChooseKeymapping:
      Controls::InitializeKeyMappings();
      break;
    case State::CreateWaa:
      // Without a main component there is nothing to read; the bootstrap reports it at the end.
      if (Gulchward::instance && Gulchward::instance->waaPrefab) engine::Instantiate(*Gulchward::instance->waaPrefab);
      break;
    case State::HideSplash:
      if (splash) splash->show = false;
      break;
    case State::SetPlatformConstants:
      Gulchward::SetPlatformConstantsOnPlayer();
      break;
    case State::Done:
      if (m_onComplete) m_onComplete();
      break;
    default:
      break;
  }
}

const char* StartupState::StrState(State state) {
  static const char* const NAMES[] = {"Nil",
                                      "SetCulture",
                                      "SetResolution",
                                      "PatchSaveFilePath",
                                      "ShowSplash",
                                      "LoadPermaFlags",
                                      "ProcessArguments",
                                      "StartPlatformStuff",
                                      "Beat",
                                      "LoadAssetBundles",
                                      "LoadMainScene",
                                      "LoadData",
                                      "ChooseKeymapping",
                                      "AcquireFocus",
                                      "WaitForPlatformStuff",
                                      "CreateWaa",
                                      "HideSplash",
                                      "SetPlatformConstants",
                                      "BeatBeforeDone",
                                      "Done"};
  auto i = static_cast<int32_t>(state);
  return i >= 0 && i <= 19 ? NAMES[i] : "";
}
