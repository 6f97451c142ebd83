#pragma once
// What the modal question states share: whether a state object is the top of its stack, and a
// weak handle to it that the state's window compares with the top.

#include <memory>

class GameState;

namespace ModalState {

// The state is the top of the stack it was pushed on (the object, not only its name).
bool FIsTop(const GameState& state);
// The stack's own handle of the state, weakly; empty when the state is not on its stack.
std::weak_ptr<GameState> WeakSelf(const GameState& state);

}  // namespace ModalState
