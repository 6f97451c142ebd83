#pragma once
// Connects the data layer's hooks to the script language: expressions, text substitution, the
// "scripts" section reader, the evaluation contexts of records, argument splitting, and the runs
// of scripts that the player record, the inventory, the save loader and the command queue ask
// for. The hooks are installed when the script language is linked in; Install does it again
// (after a test reset them, say).

class MEvalContext;
class MCommand;

struct ScriptHooks {
  static void Install();
  // Set again the hooks that live in objects which may be constructed after Install ran at
  // start-up, when they are unset: the save loader's (whenever an evaluation context is made,
  // which start-up does long before a save is loaded) and the command queue's (whenever a script
  // context is made, which comes before anything is queued).
  static void EnsureSaveHooks();
  static void EnsureQueueHooks();
  // The handler of the text collector runs (the player's statistics pages): each SAY text goes to
  // MPlayer::CollectParagraphLine; every other command is taken without effect and reported.
  static bool HandleCommandPlayerStats(MEvalContext& ctx, MCommand& cmd);
};
