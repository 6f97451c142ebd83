/*
 * Turns reward commands into icon-and-text lines on the dialog page. Show picks a handler by
 * command; the handler checks its arguments, has AddLine place a line from the dialog's template,
 * then fills in text, icon and tooltip from the game's records. Handlers read the player and the
 * records but change neither. An unknown effect, item or skill still gets a line, with its id in
 * brackets, while missing arguments or a missing template give false. The one shared state is the
 * sound counter, which CompAddStuff advances and OnPostRun resets, so lines depend on the order in
 * which they are shown.
 */
#include "ui/dialog/DialogRewardLines.h"

#include <algorithm>
#include <limits>
#include <string>

#include "app/ClockState.h"
#include "app/Gulchward.h"
#include "app/assets/SpriteLoader.h"
#include "app/sound/UIPlaySoundWhenFirstVisible.h"
#include "data/records/MEffect.h"
#include "data/records/MItem.h"
#include "data/records/MMap.h"
#include "data/player/MPlayer.h"
#include "data/records/MSkill.h"
#include "data/store/ModelManager.h"
#include "engine/core/GameObject.h"
#include "engine/core/Template.h"
#include "script/MCommand.h"
#include "ui/dialog/Dialog.h"
#include "ui/dialog/OptionsIconAndSay.h"
#include "ui/dialog/ProgressBar.h"

namespace {

// The arguments as one text, for error messages; empty when there are none.
std::string Args(MCommand& cmd) { return cmd.argChunk().value_or(""); }

SpriteLoader::SpritePtr Sprite(const std::optional<std::string>& name) {
  // A missing name and an empty one both give a null sprite, without asking the loader.
  if (!name || name->empty()) return nullptr;
  return SpriteLoader::SpriteForName(name, -1);
}

// A share of the goal; a goal of 0 or less counts as reached.
float Share(int32_t value, int32_t goal) {
  // Guards the division. The ratio is not clamped: 30 of 120 gives 0.25, but 30 of 20 gives 1.5.
  if (goal <= 0) return 1;
  return static_cast<float>(value) / static_cast<float>(goal);
}

std::string Decimal(int32_t n) { return std::to_string(n); }

}  // namespace

int32_t DialogRewardLines::NMeatShown(int32_t amount, bool fBonus, int32_t bonusPercent) {
  // Zero and losses leave here too, so the bonus cannot enlarge a loss.
  if (amount < 1 || !fBonus) return amount;
  // The product of two 32-bit values needs 64 bits. Adding 99 before dividing by 100 rounds a
  // positive bonus up: 7 at 25 percent is 7 + (175 + 99) / 100 = 9, while 10 at 50 percent is 10 +
  // 599 / 100 = 15, so an exact bonus gains nothing extra.
  int64_t a = amount;
  int64_t shown = a + (a * bonusPercent + 99) / 100;  // integer division truncates toward zero
  // Held to the 32-bit range first, because a plain cast of a larger sum would not keep its value.
  return static_cast<int32_t>(
      std::clamp<int64_t>(shown, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

// The component is checked before the object joins the page, so a template of the wrong kind
// leaves nothing behind. Handlers fill in the line after it has been placed.
OptionsIconAndSay* DialogRewardLines::AddLine(Dialog& dialog, const engine::TemplateHandle& prefab) {
  if (!prefab) return nullptr;
  engine::GameObject* go = engine::Instantiate(*prefab);
  if (!go) return nullptr;
  auto* line = go->GetComponent<OptionsIconAndSay>();
  if (!line) {
    engine::Destroy(go);
    return nullptr;
  }
  dialog.AddContent(*go, OptionsContentBlock::Side::None);
  return line;
}

void DialogRewardLines::CompAddStuff(engine::GameObject& line) {
  Gulchward* main = Gulchward::instance;
  // Without sounds the line stays silent and the counter does not move. The check also keeps the
  // size() - 1 below from wrapping around on an empty list.
  if (!main || main->dialogAddStuffSounds.empty()) return;
  const auto& sounds = main->dialogAddStuffSounds;
  int n = m_iStrNextAddStuffSound;
  // With three sounds, five lines use entries 0, 1, 2, 2 and 2.
  const std::string& name = sounds[std::min(static_cast<size_t>(n), sounds.size() - 1)];
  auto* play = line.GetComponent<UIPlaySoundWhenFirstVisible>();
  // A component that the template already carries is reused, so a line does not get two.
  if (!play) play = line.AddComponent<UIPlaySoundWhenFirstVisible>();
  // The time is a point on the dialog clock, not a delay. With an interval of 0.2, lines added at
  // time 10 are given 10, 10.2 and 10.4. The offset goes on growing after the list has run out, so
  // repeats of the last sound stay apart.
  play->SetSound(name, ClockState::T(ClockState::Clock::Dialog) + main->timeBetweenAddStuffSounds * n);
  ++m_iStrNextAddStuffSound;
}

// False covers both a command of another kind and a handler that could not make its line. The
// evaluation context is not used here.
bool DialogRewardLines::Show(Dialog& dialog, MEvalContext&, MCommand& cmd) {
  switch (cmd.op) {
    case MCommand::ADDEFFECT: return ShowEffect(dialog, cmd);
    case MCommand::ADDITEM: return ShowItem(dialog, cmd);
    case MCommand::ADDSKILL: return ShowAddSkill(dialog, cmd);
    // Both skill commands carry the same five arguments; the flag selects the template, the
    // inserts and where the bar ends.
    case MCommand::LEVELSKILL: return ShowSkillProgress(dialog, cmd, true);
    case MCommand::PROGRESSSKILL: return ShowSkillProgress(dialog, cmd, false);
    case MCommand::REMOVESKILL: return ShowRemoveSkill(dialog, cmd);
    case MCommand::ADDXP: case MCommand::ADDMUSXP: case MCommand::ADDMYSXP: case MCommand::ADDMYSTXP:
    case MCommand::ADDMOXXP:
      return ShowXp(dialog, cmd);
    case MCommand::ADDMEAT: return ShowMeat(dialog, cmd);
    case MCommand::MAPUNLOCK: return ShowMapUnlock(dialog, cmd);
    case MCommand::ADDJOURNAL: return ShowJournal(dialog);
    default: return false;
  }
}

bool DialogRewardLines::ShowEffect(Dialog& dialog, MCommand& cmd) {
  int count = cmd.argCount();
  // Surplus arguments are logged and the line is shown regardless; having none ends the command.
  if (count != 1) cmd.LogError("expects an effect name, got [" + Args(cmd) + "]");
  if (count == 0) return false;
  std::string id = cmd.StrArg(0).value_or("");
  OptionsIconAndSay* line = AddLine(dialog, dialog.addEffectPrefab);
  if (!line) return false;
  if (MEffect* effect = ModelManager::GetEffect(id)) {
    line->SetTextInsert(MCommand::MadlibString(effect->name()));
    line->SetIcon(Sprite(effect->GetString("icon")));
    line->SetTooltipText(effect->StrFullDescriptionNoName(1));
  } else {
    // The placeholder puts a mistyped id in plain view on the page, and the line still gets its
    // sound.
    line->SetTextInsert("[unknown effect " + id + "]");
  }
  CompAddStuff(line->gameObject());
  return true;
}

bool DialogRewardLines::ShowItem(Dialog& dialog, MCommand& cmd) {
  int count = cmd.argCount();
  if (count == 0) {
    cmd.LogError("expects an item and maybe a count, got [" + Args(cmd) + "]");
    return false;
  }
  std::string id = cmd.StrArg(0).value_or("");
  // The item the model step just added, but only when it is the one this command named: after a
  // failed step the last added item is an earlier command's.
  MItem* item = nullptr;
  if (auto* held = MPlayer::instance().items.Find(MCommand::invidLastAdded); held && *held && (*held)->id == id)
    item = held->get();
  // The general record stands in when the player does not hold the named item. It can be missing
  // as well, which leads to the placeholder below.
  if (!item) item = ModelManager::GetItem(id);
  OptionsIconAndSay* line = AddLine(dialog, dialog.addItemPrefab);
  if (!line) return false;
  if (!item) {
    line->SetTextInsert("[unknown item " + id + "]");
  } else {
    std::string name = MCommand::MadlibString(item->name());
    // No count means one. A count of 1 shows the name alone; other values, 0 included, use the
    // alternate wording with name and number.
    int32_t n = count > 1 ? cmd.NArg(1) : 1;
    if (n == 1)
      line->SetTextInsert(name);
    else
      line->SetAlternateInserts({name, Decimal(n)});
    // The icon is set when the item names one; otherwise the template's own picture remains.
    if (auto icon = item->GetString("icon"); icon && !icon->empty()) line->SetIcon(Sprite(icon));
    line->SetTooltipText(item->StrFullDescription());
  }
  CompAddStuff(line->gameObject());
  return true;
}

bool DialogRewardLines::ShowAddSkill(Dialog& dialog, MCommand& cmd) {
  int count = cmd.argCount();
  if (count < 1 || count > 2) cmd.LogError("expects a skill name and possibly a level, got [" + Args(cmd) + "]");
  if (count == 0) return false;
  std::string id = cmd.StrArg(0).value_or("");
  MSkill* skill = ModelManager::GetSkill(id);
  // The template has to be chosen before the line exists, so the skill is looked up first. An
  // unknown skill takes the ordinary skill template.
  OptionsIconAndSay* line = AddLine(dialog, skill && skill->isPerk() ? dialog.addPerkPrefab : dialog.addSkillPrefab);
  if (!line) return false;
  if (skill) {
    line->SetTextInsert(MCommand::MadlibString(skill->name()));
    // The icon follows the player's present level in the skill, while the tooltip follows the
    // level in the command, or 1 when none is given.
    if (auto icon = skill->StrIcon(MPlayer::instance().NSkillLevel(id))) line->SetIcon(Sprite(icon));
    line->SetTooltipText(skill->StrTooltipAtLevel(count > 1 ? cmd.NArg(1) : 1, false));
  } else {
    line->SetTextInsert("[unknown skill " + id + "]");
  }
  CompAddStuff(line->gameObject());
  return true;
}

bool DialogRewardLines::ShowSkillProgress(Dialog& dialog, MCommand& cmd, bool fLevelUp) {
  int count = cmd.argCount();
  if (count != 5)
    cmd.LogError("expects a skill, a level, previous xp, current xp, and goal xp; got [" + Args(cmd) + "]");
  // All five values are needed for the text and the bar, so a shorter command shows nothing.
  if (count < 5) return false;
  std::string id = cmd.StrArg(0).value_or("");
  OptionsIconAndSay* line = AddLine(dialog, fLevelUp ? dialog.levelSkillPrefab : dialog.progressSkillPrefab);
  if (!line) return false;
  if (MSkill* skill = ModelManager::GetSkill(id)) {
    // A level-up names the skill and its level; progress adds current and goal xp. The order of
    // the inserts has to match the placeholders in the template's text.
    int32_t level = cmd.NArg(1), prev = cmd.NArg(2), cur = cmd.NArg(3), goal = cmd.NArg(4);
    std::string name = MCommand::MadlibString(skill->name());
    if (fLevelUp)
      line->SetAlternateInserts({name, Decimal(level)});
    else
      line->SetAlternateInserts({name, Decimal(level), Decimal(cur), Decimal(goal)});
    line->SetIcon(Sprite(skill->StrIcon(level)));
    // The message needs the level-up kind of line; a template with the plain component goes
    // without. A level that has no message gets an empty one.
    if (auto* levelLine = dynamic_cast<OptionsLevelSkill*>(line); levelLine && fLevelUp)
      levelLine->SetLevelUpMessage(skill->GetStringAtLevel(level, "levelup", std::nullopt).value_or(""));
    if (auto* bar = line->gameObject().GetComponentInChildren<ProgressBar>(true)) {
      // The bar starts at the old share and is given a target. From 20 to 50 of 80 that is 0.25 to
      // 0.625. A level-up aims at a full bar, whatever the current xp says.
      bar->SetCurrentValue(Share(prev, goal));
      bar->target = fLevelUp ? 1.0f : Share(cur, goal);
    }
    line->SetTooltipText(skill->StrTooltipAtLevel(level, true));
  } else {
    line->SetTextInsert("[unknown skill " + id + "]");
  }
  CompAddStuff(line->gameObject());
  return true;
}

bool DialogRewardLines::ShowRemoveSkill(Dialog& dialog, MCommand& cmd) {
  int count = cmd.argCount();
  if (count != 1) cmd.LogError("expected one argument, the name of the removed skill, got [" + Args(cmd) + "]");
  if (count == 0) return false;
  std::string id = cmd.StrArg(0).value_or("");
  MSkill* skill = ModelManager::GetSkill(id);
  // As in ShowAddSkill, perks have a template of their own and an unknown skill falls back to the
  // plain one.
  OptionsIconAndSay* line =
      AddLine(dialog, skill && skill->isPerk() ? dialog.removePerkPrefab : dialog.removeSkillPrefab);
  if (!line) return false;
  if (skill) {
    line->SetTextInsert(MCommand::MadlibString(skill->name()));
    if (auto icon = skill->StrIcon(MPlayer::instance().NSkillLevel(id)); icon && !icon->empty())
      line->SetIcon(Sprite(icon));
  } else {
    line->SetTextInsert("[unknown skill " + id + "]");
  }
  CompAddStuff(line->gameObject());
  return true;
}

// Serves all five xp commands with one template; the line shows the amount but not which kind it
// was.
bool DialogRewardLines::ShowXp(Dialog& dialog, MCommand& cmd) {
  int count = cmd.argCount();
  if (count != 1) cmd.LogError("expects an xp count, got [" + Args(cmd) + "]");
  if (count == 0) return false;
  OptionsIconAndSay* line = AddLine(dialog, dialog.addXpPrefab);
  if (!line) return false;
  line->SetTextInsert(Decimal(cmd.NArg(0)));
  CompAddStuff(line->gameObject());
  return true;
}

bool DialogRewardLines::ShowMeat(Dialog& dialog, MCommand& cmd) {
  int count = cmd.argCount();
  if (count < 1 || count > 2) cmd.LogError("expects a meat count and possibly a flag, got [" + Args(cmd) + "]");
  if (count == 0) return false;
  // The flag is read when a second argument exists. 100 with the flag and a bonus of 10 shows as
  // 110.
  int32_t a = NMeatShown(cmd.NArg(0), count > 1 && cmd.FArg(1), MPlayer::instance().meatbonus());
  // The sign picks the template, which has to convey gain or loss because the text below carries
  // no minus. Zero counts as a gain.
  OptionsIconAndSay* line = AddLine(dialog, a < 0 ? dialog.loseMeatPrefab : dialog.addMeatPrefab);
  if (!line) return false;
  // The magnitude, in 64 bits so that the smallest integer has one too.
  line->SetTextInsert(std::to_string(a < 0 ? -static_cast<int64_t>(a) : static_cast<int64_t>(a)));
  CompAddStuff(line->gameObject());
  return true;
}

bool DialogRewardLines::ShowMapUnlock(Dialog& dialog, MCommand& cmd) {
  int count = cmd.argCount();
  if (count != 2) cmd.LogError("expects a flag name and a location name, but got [" + Args(cmd) + "].");
  // The second argument is the text shown and the first finds the icon, so both are required.
  if (count < 2) return false;
  OptionsIconAndSay* line = AddLine(dialog, dialog.mapUnlockPrefab);
  if (!line) return false;
  line->SetTextInsert(cmd.StrArg(1).value_or(""));
  // The icon comes from the map the player is on now. With no map set, or one that is not found,
  // the line keeps its template's icon. No sound is armed here, so the counter stays put and the
  // next reward line takes the following slot.
  std::string map = MPlayer::instance().GetStr("map");
  if (!map.empty())
    if (std::shared_ptr<MMap> mmap = MMap::MapFind(map))
      line->SetIcon(Sprite(mmap->NodeForLocation(cmd.StrArg(0).value_or("")).icon));
  return true;
}

// Takes no arguments and sets no text: the template supplies the whole line.
bool DialogRewardLines::ShowJournal(Dialog& dialog) {
  OptionsIconAndSay* line = AddLine(dialog, dialog.addJournalPrefab);
  if (!line) return false;
  CompAddStuff(line->gameObject());
  return true;
}
