#pragma once
// Connects the data layer's hooks to the script language: expressions, text substitution, the
// "scripts" section reader, the evaluation contexts of records, argument splitting, and the runs
// of scripts that the player record, the inventory, the save loader and the command queue ask
// for. The function hooks are installed when the script language is linked in, the hooks held in
// other files' objects when first needed; Install sets them all again (after a test reset them).

class MEvalContext;
class MCommand;

struct ScriptHooks {
  static void Install();
  // The plain function hooks only: safe while other files' objects may not be constructed yet,
  // which is how the script language installs itself at start-up.
  static void InstallFunctionHooks();
  // Set the hooks that live in other files' objects when they are unset: the save loader's (whenever an evaluation context is made,
  // which start-up does long before a save is loaded) and the command queue's (whenever a script
  // context is made, which comes before anything is queued).
  static void EnsureSaveHooks();
  static void EnsureQueueHooks();
  // The handler of the text collector runs (the player's statistics pages): each SAY text goes to
  // MPlayer::CollectParagraphLine; every other command is taken without effect and reported.
  static bool HandleCommandPlayerStats(MEvalContext& ctx, MCommand& cmd);
};
