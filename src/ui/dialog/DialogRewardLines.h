#pragma once
// The reward lines of a dialog page (items, Meat, experience, skills, effects, journal entries,
// map unlocks): the dialog window offers each reward command here after its model step.

class Dialog;
class MCommand;
class MEvalContext;

class DialogRewardLines {
 public:
  // Shows the line of a reward command; false when it shows nothing for it.
  bool Show(Dialog& dialog, MEvalContext& ectx, MCommand& cmd);
  // A new run of the window's context starts its reward sounds over.
  void OnPostRun() {}
};
