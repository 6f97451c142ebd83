/*
 * Forwards each call to the fader stack owned by GameStateHooks; true picks the interface fader,
 * false the world fader, and nothing is stored here.
 */
#include "world/areas/WaaFaders.h"

#include "app/GameStateHooks.h"

namespace WaaFaders {

void Push(bool fUI) {
  if (fUI)
    GameStateHooks::fades().PushFadeUI();
  else
    GameStateHooks::fades().PushFadeWorld();
}

void Pop(bool fUI) {
  if (fUI)
    GameStateHooks::fades().PopFadeUI();
  else
    GameStateHooks::fades().PopFadeWorld();
}

bool FIsOn(bool fUI) { return fUI ? GameStateHooks::fades().FIsUIFaderOn() : GameStateHooks::fades().FIsWorldFaderOn(); }

}  // namespace WaaFaders
