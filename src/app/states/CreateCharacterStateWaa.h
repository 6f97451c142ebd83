#pragma once
// Character creation: the shooting gallery of the title area makes the character; on acceptance
// and confirmation the first save is written and gameplay starts. Supplies no area request, so
// the title area stays loaded.

#include "app/states/GameState.h"

class CreateCharacterStateWaa : public GameState {
 public:
  static constexpr const char* NAME = "create_character_waa";

  CreateCharacterStateWaa();
  ~CreateCharacterStateWaa() override;

  void OnPush() override;
  void OnUpdate() override;
  void OnPop() override;

  void OnFinished(bool fAccepted);
  void OnConfirmStartGame(bool fYes);
  void OnConfirmFailedNewGameCreation(bool fYes);

  bool done() const { return m_fDone; }

 private:
  void Unsubscribe();

  int m_tokenFinished = 0;
  bool m_fHasGallery = false;
  bool m_fDone = false;
};
