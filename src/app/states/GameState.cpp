/*
 * Lets a state act on its own stack through the pointer set at its first push.
 */
#include "app/states/GameState.h"

#include "app/states/GameStateMachine.h"

GameState::GameState(std::string nameIn, GameStateFlags flagsIn) : name(std::move(nameIn)), flags(flagsIn) {}

GameState::~GameState() = default;

// statemachineCur stays set after the pop, so the None check keeps a late callback from popping
// another state of the same name.
void GameState::PopSelf() {
  if (state != GameStateState::None && statemachineCur) statemachineCur->Pop(name);
}

void GameState::PushState(std::shared_ptr<GameState> stateNew) {
  if (statemachineCur && stateNew) statemachineCur->Push(std::move(stateNew));
}

bool GameState::FTryGetWaareq(WaaRequest& /*waareq*/) { return false; }
