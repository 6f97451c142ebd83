/*
 * Puts the options template over the game while the state is on the stack and turns the screen's
 * four callbacks into state changes. OnPush creates the screen, connects it, pauses the world
 * clock and pushes a blur; OnPop releases both, saves the settings and destroys the screen.
 * m_fDone lets only the first of closing, quitting and returning to the title take effect, and
 * m_uisndPop holds the sound OnPop will play.
 */
#include "app/options/OptionsState.h"

#include "app/ClockState.h"
#include "app/Gulchward.h"
#include "app/assets/PrefabLoader.h"
#include "app/options/Options.h"
#include "app/sound/SoundPlayer.h"
#include "app/states/DelayState.h"
#include "app/states/GameStateMachine.h"
#include "combat/CombatServices.h"
#include "data/saves/SavedGame.h"
#include "engine/core/GameObject.h"
#include "render/RenderServices.h"
#include "ui/DialogServices.h"
#include "ui/ScreenServices.h"

namespace {
void PlayUI(UISound sound) {
  if (sound == UISound::NIL) return;
  if (SoundPlayer* player = SoundPlayer::instance()) player->PlayUISound(sound);
}
}  // namespace

OptionsState::OptionsState() : MenuOverlayState(NAME, GameStateFlags::Default) {}

void OptionsState::OnPush() {
  DialogServices::Instance().ForceUntrigger(DialogServices::Window::Popup);
  if (engine::GameObject* go = PrefabLoader::Instantiate(PREFAB, ScreenServices::Instance().UIRoot())) {
    m_goScreen = go;
    m_options = go->GetComponent<Options>();
    if (!m_options.get()) m_options = go->GetComponentInChildren<Options>(true);
  }
  if (Options* screen = m_options.get()) {
    screen->onClose = [this] { OnCloseScreen(); };
    screen->onQuit = [this] { OnQuit(); };
    screen->onMainMenu = [this] { OnMainMenu(); };
    screen->onSurrender = [this] { OnSurrender(); };
  }
  // Pause and blur are pushed even if the template could not be made, because OnPop pops both
  // without a check.
  ClockState::PushPause(ClockState::Clock::World);
  RenderServices::Instance().PushBlur();
  PlayUI(UISound::OPTIONSOPEN);
  m_fDone = false;
}

void OptionsState::OnPop() {
  PlayUI(m_uisndPop);
  RenderServices::Instance().PopBlur();
  ClockState::PopPause(ClockState::Clock::World);
  SaveDeviceSettings();
  if (Options* screen = m_options.get()) {
    // The callbacks capture this state, so they are cleared before the screen is given up and
    // cannot call into a state that has gone.
    screen->onClose = screen->onQuit = screen->onMainMenu = screen->onSurrender = nullptr;
  }
  if (engine::GameObject* go = m_goScreen.get()) engine::Destroy(go);
  m_options = nullptr;
}

void OptionsState::SaveDeviceSettings() {
  // A failed write is logged by the save system; the settings stay on the player record.
  (void)SavedGame::SavePermaflags();
}

void OptionsState::OnCloseScreen() {
  if (m_fDone) return;
  m_fDone = true;
  PopSelf();
}

void OptionsState::OnQuit() {
  if (m_fDone) return;
  m_fDone = true;
  m_uisndPop = UISound::NIL;
  // Saving before QuitGame means the settings do not depend on OnPop running during shutdown.
  SaveDeviceSettings();
  if (Gulchward::instance) Gulchward::instance->QuitGame();
}

void OptionsState::OnMainMenu() {
  if (m_fDone) return;
  m_fDone = true;
  m_uisndPop = UISound::NIL;
  PlayUI(UISound::RETURNTOTITLE);
  // The delayed function captures nothing, so it does not need this state to be alive when it
  // runs.
  PushState(std::make_shared<DelayState>(
      [] {
        if (Gulchward::instance) Gulchward::instance->ReturnToTitle();
      },
      0.0f, true));
}

void OptionsState::OnSurrender() {
  if (m_fDone) return;
  PopSelf();
  CombatServices::Instance().ForceSurrender();
}
