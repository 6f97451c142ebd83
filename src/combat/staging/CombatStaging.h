#pragma once
// The commands by which combat scripts stage their actions: animating an actor's body, walking
// or jumping it to a point, to the front of its target, to a cell or home, firing projectiles
// between bodies (the queue waits for the landing), bursting particles and ripples on actors or
// cells, and swapping the sprites of body parts. The bodies carry the requests out (through the
// area services); a queued ANIMATE, ANIMATESNAP, MOVETOTARGET, MOVEHOME or FIREPROJECTILE holds
// its queue until the event it started ends.

class CombatManager;
class MCommand;
class MEvalContext;

namespace CombatStaging {

// A depth z in a script is the world depth z × 1.5.
constexpr float SCRIPT_Z_SCALE = 1.5f;

// Performs a staging command for the fight; false for any other op.
bool FHandleCommand(CombatManager& cm, MEvalContext& ectx, MCommand& cmd);

}  // namespace CombatStaging
