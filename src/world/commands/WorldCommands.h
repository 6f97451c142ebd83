#pragma once
// The world-side command set: what a script command does to the world when no window, fight or
// collector took it. Elements and their animations, props and decals, sounds, the camera shake,
// the player's input and position, area teleports, the fight description, bubbles, ripples and
// particle bursts, and the hand-over of QUEUE and ASIDE blocks to the command queue. Failures
// (no area, no element, bad arguments) are reported to the context's error sink and the command
// does nothing else.

//
// Each op it performs has one step here, found by op; the argument counts it checks before the
// step are the op's entry in the command table (script/CommandTable.h).

#include "script/MCommand.h"

class MEvalContext;

class WorldCommands {
 public:
  // Performs the command; false when its op is not a world-side op (it then does nothing).
  static bool FPerform(MEvalContext& ctx, MCommand& cmd);
  // Whether the world side has a step for the op.
  static bool FPerforms(MCommand::Op op);
};
