#pragma once
// The two screen covers an area load hides behind: the interface fader (world and interface)
// and the world fader. Pushes and pops go where the game-state stack sends its own.

namespace WaaFaders {

void Push(bool fUI);
void Pop(bool fUI);
// That fader's cover is settled fully on.
bool FIsOn(bool fUI);

}  // namespace WaaFaders
