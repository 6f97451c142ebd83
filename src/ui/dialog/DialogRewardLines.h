#pragma once
// The reward lines of a dialog page (items, Meat, experience, skills, effects, journal entries,
// map unlocks): the dialog window offers each reward command here after its model step. Each line
// is made from the window's template for the command, joins the page with side None, and (all but
// map unlocks) carries a sound that plays as it fades in: the lines of one run sound one after
// another, the interval of the main component apart.

#include <cstdint>

#include "engine/core/TemplateHandle.h"

class Dialog;
class MCommand;
class MEvalContext;
class OptionsIconAndSay;

namespace engine {
class GameObject;
}

class DialogRewardLines {
 public:
  // Shows the line of a reward command; false when it shows nothing for it. Argument errors go to
  // the script error sink.
  bool Show(Dialog& dialog, MEvalContext& ectx, MCommand& cmd);
  // A new run of the window's context starts its reward sounds over.
  void OnPostRun() { m_iStrNextAddStuffSound = 0; }

  // The Meat a line shows: a gain with the bonus flag adds the bonus percentage, rounded up for a
  // positive bonus; losses and unflagged gains show as they are.
  static int32_t NMeatShown(int32_t amount, bool fBonus, int32_t bonusPercent);

 private:
  // A line from the template, added to the page; none without a template or its component.
  OptionsIconAndSay* AddLine(Dialog& dialog, const engine::TemplateHandle& prefab);
  // Arms the line's sound: the next of the main component's list (the last one once they run out),
  // at the interval times the lines sounded so far in this run.
  void CompAddStuff(engine::GameObject& line);

  bool ShowEffect(Dialog& dialog, MCommand& cmd);
  bool ShowItem(Dialog& dialog, MCommand& cmd);
  bool ShowAddSkill(Dialog& dialog, MCommand& cmd);
  bool ShowSkillProgress(Dialog& dialog, MCommand& cmd, bool fLevelUp);
  bool ShowRemoveSkill(Dialog& dialog, MCommand& cmd);
  bool ShowXp(Dialog& dialog, MCommand& cmd);
  bool ShowMeat(Dialog& dialog, MCommand& cmd);
  bool ShowMapUnlock(Dialog& dialog, MCommand& cmd);
  bool ShowJournal(Dialog& dialog);

  int m_iStrNextAddStuffSound = 0;
};
