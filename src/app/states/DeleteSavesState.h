#pragma once
// The developer's delete-all-saves screen: archives every save on request; closing it after a
// deletion brings the title back fresh.

#include "app/states/GameState.h"
#include "engine/core/Ref.h"

class DeleteSavesUI;

class DeleteSavesState : public GameState {
 public:
  static constexpr const char* NAME = "delete_saves";

  DeleteSavesState() : GameState(NAME, GameStateFlags::Default) {}

  void OnPush() override;
  void OnPop() override;
  void OnCloseUI();

  DeleteSavesUI* ui() const { return m_delsaves.get(); }

 private:
  engine::Ref<DeleteSavesUI> m_delsaves;
};
