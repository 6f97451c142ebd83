/*
 * Compares states by address within the stack they point to; without a stack, FIsTop is false and
 * WeakSelf gives an empty handle.
 */
#include "ui/confirm/ModalState.h"

#include "app/states/GameStateMachine.h"

namespace ModalState {

bool FIsTop(const GameState& state) {
  return state.statemachineCur && state.statemachineCur->state() == &state;
}

std::weak_ptr<GameState> WeakSelf(const GameState& state) {
  if (!state.statemachineCur) return {};
  for (const auto& s : state.statemachineCur->states())
    if (s.get() == &state) return s;
  return {};
}

}  // namespace ModalState
