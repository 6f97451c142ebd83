/*
 * Runs character creation as a chain of callbacks from the gallery to the start of play. An
 * accepted finish leads, after a short delay, to a confirm dialog; a yes creates the save and
 * pushes the gameplay start behind a fade. A no, or a failed save, leaves m_fDone unset, so a
 * later finish is still taken. Once m_fDone is set, OnUpdate pops the state.
 */
#include "app/states/CreateCharacterStateWaa.h"

#include <memory>

#include "app/states/DelayState.h"
#include "app/states/GameStateMachine.h"
#include "app/Gulchward.h"
#include "app/states/StartGameplayState.h"
#include "combat/CreatorServices.h"
#include "data/saves/SavedGame.h"
#include "engine/Log.h"
#include "ui/DialogServices.h"
#include "world/WaaServices.h"

CreateCharacterStateWaa::CreateCharacterStateWaa() : GameState(NAME, GameStateFlags::AllowDebugOverlay) {}

CreateCharacterStateWaa::~CreateCharacterStateWaa() { Unsubscribe(); }

void CreateCharacterStateWaa::OnPush() {
  CreatorServices& creator = CreatorServices::Instance();
  if (!creator.FFindGallery(WaaServices::Instance().AreaObject())) {
    // Without a gallery nothing could ever finish: go back to the title.
    engine::Log::Error("CreateCharacterStateWaa: no character creator in the title area");
    // Push still enters this state after the hook returns, so popping here would enter a state
    // already off the stack; OnUpdate does it instead.
    m_fDone = true;
    return;
  }
  m_fHasGallery = true;
  // Subscribed before activation, so the handler is in place for the earliest finish.
  m_tokenFinished = creator.SubscribeGalleryFinished([this](bool fAccepted) { OnFinished(fAccepted); });
  creator.ActivateGallery();
}

void CreateCharacterStateWaa::OnFinished(bool fAccepted) {
  // With the delay on top this state is not the current one, so a second finish during the delay
  // cannot queue a second dialog.
  if (m_fDone || !statemachineCur || !statemachineCur->IsState(NAME)) return;
  if (!fAccepted) {
    m_fDone = true;
    return;
  }
  std::string title = "Play as " + CreatorServices::Instance().GalleryCharacter().fullName + "?";
  PushState(std::make_shared<DelayState>(
      [this, title] {
        DialogServices::Instance().PushConfirm(title, "We're ready to get going! Are you?", "Yeah!", "No...",
                                               [this](bool fYes) { OnConfirmStartGame(fYes); });
      },
      0.5f, false));
}

void CreateCharacterStateWaa::OnConfirmStartGame(bool fYes) {
  if (!fYes) return;
  CreatorServices::Character c = CreatorServices::Instance().GalleryCharacter();
  std::optional<std::string> id =
      SavedGame::NewGame(c.firstName, c.lastName, c.fullName, c.isCowgirl, c.meatReward, c.animal.value_or(""));
  if (!id || id->empty()) {
    DialogServices::Instance().PushConfirm(
        "Something went wrong!",
        "We tried to write save file data to your computer, but were not able to!  We can\u2019t let you keep "
        "playing, because you\u2019d never be able to save your progress.\n\nThe game saves in the folder " +
            SavedGame::strSavePath() + ": check that it exists and that you may write to it, then try again.",
        "Let me try again", "Quit the game", [this](bool fYes) { OnConfirmFailedNewGameCreation(fYes); });
    return;
  }
  PushState(std::make_shared<DelayState>(std::make_shared<StartGameplayState>(*id), 0.5f, true));
  // Covered by the delay, this state gets no updates; it pops itself only once it is on top again.
  m_fDone = true;
}

void CreateCharacterStateWaa::OnConfirmFailedNewGameCreation(bool fYes) {
  if (!fYes && Gulchward::instance) Gulchward::instance->QuitGame();
}

void CreateCharacterStateWaa::OnUpdate() {
  if (m_fDone) PopSelf();
}

void CreateCharacterStateWaa::OnPop() { Unsubscribe(); }

// Reached from both the pop and the destructor; zeroing the token makes the second call do
// nothing. The handler captures this, so it must not outlive the state.
void CreateCharacterStateWaa::Unsubscribe() {
  if (m_fHasGallery && m_tokenFinished) CreatorServices::Instance().UnsubscribeGalleryFinished(m_tokenFinished);
  m_tokenFinished = 0;
}
