// The first stage of every command: control flow, and the commands that change the game's
// records (flags, properties, effects, items, skills, experience, Meat, the random list, journal
// entries, stores). Everything else, and the reward commands after their effect, goes on to the
// callback.

#include <algorithm>
#include <climits>

#include "app/AppServices.h"
#include "data/records/MData.h"
#include "data/records/MItem.h"
#include "data/player/MPlayer.h"
#include "data/records/MSkill.h"
#include "data/store/ModelManager.h"
#include "data/text/NumberText.h"
#include "data/player/Store.h"
#include "data/util/TFN.h"
#include "engine/Random.h"
#include "script/CommandTable.h"
#include "script/MCommand.h"
#include "script/MEvalContext.h"
#include "script/MExpression.h"
#include "script/ScriptText.h"

namespace {

// A null pointer and an empty callback are treated alike: the command is handed to nobody, and the
// effect that the step has already had stands.
void Pass(MCommand& cmd, const MCommand::Callback* callback) {
  if (callback && *callback) (*callback)(cmd);
}

// With the prefix "dialog_state" and the key "mood" the result is "dialog_state.mood"; a null
// prefix leaves the key as the script wrote it.
std::string Prefixed(const char* prefix, const std::string& key) {
  return prefix ? std::string(prefix) + "." + key : key;
}

// The value stored under a resolved key, without the adjustments that the player record adds
// when it is read: an increment must not bake gear, skill and effect bonuses into the stored flag.
int32_t StoredInt(MData* record, const std::string& rk) {
  // Without a record an increment counts from 0, though SetFlagFromArgs then has nowhere to store
  // the sum.
  if (!record) return 0;
  // The player's text is looked up in the record's own data, then in the daily flags, then in the
  // permanent flags. The first place that holds the key decides, even with an empty text, which
  // counts as 0 without a look at the later places. A text that doesn't parse as a 32-bit number
  // is 0 too.
  if (auto* player = MPlayer::FromRecord(record)) {
    const std::string* text = player->data.Find(rk);
    if (!text && player->dailyflags) text = player->dailyflags->data.Find(rk);
    if (!text && player->permaflags) text = player->permaflags->data.Find(rk);
    if (!text || text->empty()) return 0;
    return NumberText::ParseInt(*text).value_or(0);
  }
  // Other records are read through their ordinary getter, as the adjustments to keep out are those
  // of the player record.
  return record->GetInt(rk, 0);
}

// The item count of additem and removeitem: the second argument, 1 when there is none; logs and
// gives none when it isn't positive.
std::optional<int32_t> ItemCountArg(MCommand& cmd) {
  // A plain number too large for 32 bits would otherwise be read as its wrapped value.
  if (cmd.argCount() > 1) {
    // The check is made on the raw text, before NArg evaluates it. It concerns plain numbers
    // alone: "4294967297" is all digits but fails to parse, so it is refused rather than read as
    // 1, while an expression such as "2+3" is not all digits and goes on to NArg.
    std::string raw = cmd.StrArgRaw(1).value_or("");
    std::string_view text = ScriptText::Trim(raw);
    std::string_view digits = text;
    // The sign is dropped for the digit test alone. ParseInt below still gets the whole trimmed
    // text, so that -2147483648 is judged with its sign.
    if (!digits.empty() && (digits.front() == '-' || digits.front() == '+')) digits.remove_prefix(1);
    if (!digits.empty() && std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }) &&
        !NumberText::ParseInt(text)) {
      cmd.LogError("needs a 'count' that fits in 32 bits, got [" + cmd.StrArgRaw(1).value_or("") + "]");
      return std::nullopt;
    }
  }
  // The count may be an expression, so its value is known only here. Zero and negative results are
  // refused below, which means that AddItem and RemoveItem hand the player a count of at least 1.
  int32_t count = cmd.argCount() > 1 ? cmd.NArg(1) : 1;
  if (count > 0) return count;
  cmd.LogError("needs a positive 'count' argument, got " + ScriptText::FormatInt(count) + " [" +
               cmd.StrArgRaw(1).value_or("") + "]");
  return std::nullopt;
}

}  // namespace

// Runs the commands in order until one returns false, and passes that false up. Since If returns
// the result of its branch, a stop deep inside nested conditions ends the outer blocks as well. A
// block that isn't there counts as run to its end.
bool MCommand::ExecuteBlock(CommandBlock& block, const Callback* callback) {
  if (!block) return true;
  for (MCommand& cmd : *block)
    if (!cmd.Execute(callback)) return false;
  return true;
}

// The name is trimmed before the prefix is joined to it; afterwards a leading blank would sit
// behind the dot, inside the key, and the trim would miss it.
void MCommand::DeleteFlag(const std::string& text, const char* prefix) {
  MEvalContext::RemoveKey(Prefixed(prefix, MData::TrimMore(text)));
}

// Argument i is the name and argument i + 1 the number, 1 when there is none. With increment the
// number is added to the stored one, else it replaces it. The add and inc steps for flags share
// this, and so does IncState.
void MCommand::SetFlagFromArgs(int i, bool increment, const char* prefix) {
  if (argCount() <= i) {
    LogError("requires more arguments, a name and an optional value.");
    return;
  }
  // The key is a view, either of the joined string or of the argument itself when there is no
  // prefix, which spares a copy. The joined string must therefore stay in scope until
  // ResolveContext has run. A name that can't be had is treated as empty.
  const std::string* name = ArgRef(i);
  std::string prefixed = prefix ? Prefixed(prefix, name ? *name : std::string()) : std::string();
  std::string_view key = prefix ? std::string_view(prefixed) : name ? std::string_view(*name) : std::string_view();
  int32_t value = argCount() > i + 1 ? NArg(i + 1) : 1;
  // The key is resolved once, for the stored value and the new one.
  std::string rk;
  MData* record = MEvalContext::ResolveContext(key, rk);
  // The sum is taken in unsigned arithmetic, since signed overflow would be undefined: 2147483647
  // plus 1 wraps to -2147483648.
  if (increment)
    value = static_cast<int32_t>(static_cast<uint32_t>(value) + static_cast<uint32_t>(StoredInt(record, rk)));
  // A key that resolves to no record is dropped silently; the command still counts as done.
  if (record) record->SetInt(rk, value);
}

// Unlike SetFlagFromArgs, this stores text. The value is everything from argument i + 1 on, not
// just one argument, and "1" when there is none.
void MCommand::SetPropertyFromArgs(int i, const char* prefix) {
  if (argCount() <= i) {
    LogError("requires more arguments, a name and an optional value");
    return;
  }
  std::string key = Prefixed(prefix, StrArg(i).value_or(""));
  std::string text = argCount() > i + 1 ? MData::TrimMore(StrArgRestRaw(i + 1)) : std::string("1");
  // A leading "=" asks for a calculation: "=2+3" is evaluated without its first character and
  // stored as "5". Other text goes through MadlibString instead and is stored as the text that
  // comes back.
  std::string value =
      text.starts_with("=") ? ScriptText::FormatInt(MExpression::Evaluate(text.substr(1))) : MadlibString(text);
  std::string rk;
  MData* record = MEvalContext::ResolveContext(key, rk);
  if (!record) return;
  // The player's record takes the value through AddProperty rather than a plain SetString, with
  // the key already resolved.
  if (auto* player = MPlayer::FromRecord(record))
    player->AddProperty(rk, value);
  else
    record->SetString(rk, value);
}

// Spends experience on one skill level at most per call. The skill being saved for comes first if
// it can still be raised, else the cheapest next level of the player's skills is chosen. If the
// experience suffices the level is bought, else the skill is remembered for the next call. AddXp
// calls this after each gain when automatic levelling is on.
void MCommand::AutoLevel(const Callback* callback) {
  MPlayer& player = MPlayer::instance();
  std::optional<std::string> remembered = player.GetString(MPlayer::KEY_AUTO_LEVEL_SKILL, std::nullopt);
  // An empty stored name means the same as none, and store then removes the key.
  if (remembered && remembered->empty()) remembered.reset();
  int32_t lastXp = player.GetInt(MPlayer::KEY_AUTO_LEVEL_LAST_XP, 0);

  // The captures are by reference, so this writes the values as they stand when it is called.
  // Every way out of the function goes through it; a new early return has to do the same, or a
  // changed choice is lost.
  auto store = [&] {
    if (remembered)
      player.SetString(MPlayer::KEY_AUTO_LEVEL_SKILL, *remembered);
    else
      player.RemoveKey(MPlayer::KEY_AUTO_LEVEL_SKILL);
    player.SetInt(MPlayer::KEY_AUTO_LEVEL_LAST_XP, lastXp);
  };
  // With no experience to spend, no skill is chosen and nothing is reported; the remembered skill
  // stays for a later call.
  if (player.xp() <= 0) return store();

  std::optional<std::string> target;
  int32_t targetLevel = 0;
  int32_t cost = 0;
  if (remembered) {
    MSkill* skill = ModelManager::GetSkill(*remembered);
    const int32_t* level = player.skills.Find(*remembered);
    // The remembered skill may have left the data, been removed from the player or reached its top
    // since the last call. The number of level entries is the cap: with 5 entries a skill at level
    // 4 can still go to 5, and one at 5 is passed over, so that a new choice is made below.
    if (skill && level && *level < static_cast<int32_t>(skill->levels.size())) {
      target = *remembered;
      targetLevel = *level + 1;
      cost = skill->XpToUpgrade(targetLevel);
    }
  }
  if (!target) {
    // k counts the skills that share the lowest cost found so far. Each further one replaces the
    // pick when its draw gives 0, so one pass settles ties without a list of them. With costs 30,
    // 20 and 20 the second skill replaces the first and sets k to 1, and the third makes k 2 and
    // draws.
    int k = 0;
    for (const auto& [id, level] : player.skills) {
      MSkill* skill = ModelManager::GetSkill(id);
      // Skills without data are skipped before their levels are read, as are those already at
      // their cap.
      if (!skill || level >= static_cast<int32_t>(skill->levels.size())) continue;
      int32_t next = skill->XpToUpgrade(level + 1);
      if (!target || next < cost) {
        target = id;
        targetLevel = level + 1;
        cost = next;
        k = 1;
      } else if (next == cost) {
        ++k;
        if (engine::Random::Range(0, k) == 0) {
          // The cost needs no update here, since the two skills cost the same.
          target = id;
          targetLevel = level + 1;
        }
      }
    }
  }
  // Every skill is at its cap or without data, or the player has none.
  if (!target) return store();

  Op report = PROGRESSSKILL;
  // A level that can be paid for clears the remembered skill, so that the next call chooses
  // afresh. Otherwise the choice is kept, and later calls go on saving for it even if another
  // skill has become cheaper.
  if (player.FTryRemoveXP(cost)) {
    player.AddSkill(*target, targetLevel);
    remembered.reset();
    report = LEVELSKILL;
  } else {
    remembered = target;
    // Written before the callback runs, so that a reader of the player's record already finds the
    // new choice there. After a purchase the old key is instead still in the record during the
    // callback, and goes when store runs.
    player.SetString(MPlayer::KEY_AUTO_LEVEL_SKILL, *target);
  }
  if (callback && *callback) {
    // The report carries the skill, the level aimed at, the experience at the last report, the
    // experience now and the cost. With 80 last time, 100 before a purchase and a cost of 60, the
    // last three numbers are 80, 40 and 60, because the experience is read after the payment.
    MCommand cmd(report, {*target + "," + ScriptText::FormatInt(targetLevel) + "," + ScriptText::FormatInt(lastXp) +
                          "," + ScriptText::FormatInt(player.xp()) + "," + ScriptText::FormatInt(cost)});
    (*callback)(cmd);
    // The mark moves on only when there was somebody to report to, so the next report covers the
    // gains made in between. It is read after the callback and includes what that may have
    // changed.
    lastXp = player.xp();
  }
  store();
}

namespace {

using enum MCommand::Op;
using Callback = MCommand::Callback;

// Control flow.
bool Stop(MCommand&, const Callback*) { return false; }
// Leaves its request in the context and returns false to end the block. Without an argument the
// exit argument isn't written, so a value set earlier stays.
bool Exit(MCommand& cmd, const Callback*) {
  MEvalContext::SetString(MCommand::KEY_EXIT_FLAG, "1");
  if (cmd.argCount() > 0) MEvalContext::SetString(MCommand::KEY_EXIT_ARGUMENT, cmd.StrArg(0).value_or(""));
  return false;
}
// The move to the other state isn't made here: the target is left in the goto buffer, and false
// unwinds the blocks that are running.
bool Goto(MCommand& cmd, const Callback*) {
  MEvalContext::SetString(MCommand::KEY_GOTO_BUFFER, cmd.StrArg(0).value_or(""));
  return false;
}
// Works as Goto does, with a buffer of its own.
bool RunScript(MCommand& cmd, const Callback*) {
  MEvalContext::SetString(MCommand::KEY_RUNSCRIPT_BUFFER, cmd.StrArg(0).value_or(""));
  return false;
}
// Any value other than 0 takes the first block. A missing else block gives true, so the commands
// after the condition go on.
bool If(MCommand& cmd, const Callback* callback) {
  return cmd.NArg(0) != 0 ? MCommand::ExecuteBlock(cmd.m_aryCmdBlock, callback)
                          : MCommand::ExecuteBlock(cmd.m_aryCmdElseBlock, callback);
}
// Returns true after logging, so that the rest of the block still runs.
bool StrayElse(MCommand& cmd, const Callback*) {
  cmd.LogError("should not have reached Execute, this is an internal error!");
  return true;
}
// No action at all, and nothing handed on.
bool Nothing(MCommand&, const Callback*) { return true; }

bool Tracking(MCommand& cmd, const Callback*) {
  AppServices::Instance().Track(cmd.StrArg(0).value_or(""), cmd.argCount() >= 2 ? cmd.NArg(1) : 1);
  return true;
}

// Flags, states and properties.
const char* FlagPrefix(MCommand::Op op) {
  switch (op) {
    case DELDAILYFLAG: case ADDDAILYFLAG: case INCDAILYFLAG: return MEvalContext::KEY_DAILYFLAGS;
    case DELPERMAFLAG: case ADDPERMAFLAG: case INCPERMAFLAG: return MEvalContext::KEY_PERMAFLAGS;
    // Null stands for the plain flag ops, whose names are resolved just as they are written.
    default: return nullptr;
  }
}
// Serves the plain, daily and permanent delete ops; the op picks the prefix.
bool DelFlag(MCommand& cmd, const Callback*) {
  MCommand::DeleteFlag(cmd.StrArg(0).value_or(""), FlagPrefix(cmd.op));
  return true;
}
bool AddFlag(MCommand& cmd, const Callback*) {
  // Six ops share this step. The op settles two things apart from each other: whether to add or
  // replace, and which set of flags the name belongs to.
  const bool increment = cmd.op == INCFLAG || cmd.op == INCDAILYFLAG || cmd.op == INCPERMAFLAG;
  cmd.SetFlagFromArgs(0, increment, FlagPrefix(cmd.op));
  return true;
}
// Stores text, or the result of an "=" expression, whereas IncState below reads a number and adds
// it to the stored one.
bool AddState(MCommand& cmd, const Callback*) {
  cmd.SetPropertyFromArgs(0, "dialog_state");
  return true;
}
bool IncState(MCommand& cmd, const Callback*) {
  cmd.SetFlagFromArgs(0, true, "dialog_state");
  return true;
}
bool AddProperty(MCommand& cmd, const Callback*) {
  cmd.SetPropertyFromArgs(0, nullptr);
  return true;
}

bool GiveAchievement(MCommand& cmd, const Callback*) {
  AppServices::Instance().GiveAchievement(cmd.StrArg(0).value_or(""));
  return true;
}

// Effects.
bool Effect(MCommand& cmd, const Callback* callback) {
  std::string id = cmd.StrArg(0).value_or("");
  // An unknown effect is refused for adding and removing alike, but returns true: a bad name costs
  // this command and not the rest of the block.
  if (!ModelManager::GetEffect(id)) {
    cmd.LogError("got effect name [" + id + "], which isn't in the data!");
    return true;
  }
  if (cmd.op == ADDEFFECT) {
    MPlayer::instance().AddEffect(id);
    // Only a gained effect is handed on; a removal stays silent.
    Pass(cmd, callback);
  } else {
    MPlayer::instance().RemoveEffect(id);
  }
  return true;
}
bool RemoveDailyFlags(MCommand&, const Callback*) {
  MPlayer::instance().RemoveDailyFlags();
  return true;
}
bool RemoveAllEffects(MCommand&, const Callback*) {
  MPlayer::instance().RemoveAllEffects();
  return true;
}

// Items.
bool AddItem(MCommand& cmd, const Callback* callback) {
  MPlayer& player = MPlayer::instance();
  // The count is settled before the item is looked up, so a bad count is the one error logged even
  // when the item is unknown too.
  std::optional<int32_t> count = ItemCountArg(cmd);
  if (!count) return true;
  // A missing third argument is kept apart from an explicit 0: the first gives Nil, the second
  // False.
  TFN equip = cmd.argCount() > 2 ? (cmd.NArg(2) != 0 ? TFN::True : TFN::False) : TFN::Nil;
  std::string id = cmd.StrArg(0).value_or("");
  MItem* item = ModelManager::GetItem(id);
  if (!item) {
    cmd.LogError("got [" + id + "] for an item name, but that item isn't in the data.");
    return true;
  }
  // Each unit of an item that doesn't stack is its own entry with its own acquisition script:
  // both one command and the whole inventory are bounded, so that a loop cannot add without end.
  if (!item->isStackable() && *count > MCommand::MAX_UNSTACKED_ITEM_COUNT) {
    cmd.LogError("can add at most " + ScriptText::FormatInt(MCommand::MAX_UNSTACKED_ITEM_COUNT) + " of [" + id +
                 "] at once, since it doesn't stack; got " + ScriptText::FormatInt(*count));
    return true;
  }
  // ItemCountArg has made the count positive, so the cast to an unsigned type can't turn it into a
  // huge number. Reaching the limit exactly is allowed. Stackable items skip both bounds.
  if (!item->isStackable() && player.items.size() + static_cast<size_t>(*count) > MCommand::MAX_INVENTORY_ENTRIES) {
    cmd.LogError("can't add " + ScriptText::FormatInt(*count) + " of [" + id + "]: the inventory would hold more than " +
                 ScriptText::FormatInt(MCommand::MAX_INVENTORY_ENTRIES) + " entries");
    return true;
  }
  // Set before the command is handed on, so that the callback can already refer to the item just
  // added.
  MCommand::invidLastAdded = player.AddItem(item, *count, equip);
  Pass(cmd, callback);
  return true;
}
bool RemoveItem(MCommand& cmd, const Callback*) {
  std::optional<int32_t> count = ItemCountArg(cmd);
  if (!count) return true;
  MPlayer::instance().RemoveItem(cmd.StrArg(0).value_or(""), *count);
  return true;
}

// Skills, experience and Meat.
bool AddSkill(MCommand& cmd, const Callback* callback) {
  // The level is 1 when the script gives none, and the ID isn't looked up in the data here.
  MPlayer::instance().AddSkill(cmd.StrArg(0).value_or(""), cmd.argCount() > 1 ? cmd.NArg(1) : 1);
  Pass(cmd, callback);
  return true;
}
bool RemoveSkill(MCommand& cmd, const Callback* callback) {
  // The dialog names the skill while the player still has it.
  std::string id = cmd.StrArg(0).value_or("");
  Pass(cmd, callback);
  MPlayer::instance().RemoveSkill(id);
  return true;
}
// The five experience ops all come here and feed the same total, whichever name the script used.
// Levelling follows the hand-over, so the gain is reported before the level it pays for.
bool AddXp(MCommand& cmd, const Callback* callback) {
  MPlayer& player = MPlayer::instance();
  player.AddXP(cmd.NArg(0));
  Pass(cmd, callback);
  if (player.autoLevel()) MCommand::AutoLevel(callback);
  return true;
}
bool AddMeat(MCommand& cmd, const Callback* callback) {
  MPlayer& player = MPlayer::instance();
  int64_t meat = cmd.NArg(0);
  // The bonus is a percentage, rounded up, and applies to gains alone, when the second argument
  // isn't 0. For 10 Meat and a bonus of 25 it is (250 + 99) / 100 = 3, so the player gets 13. A
  // loss is taken as it stands.
  if (meat > 0 && cmd.argCount() > 1 && cmd.NArg(1) != 0) {
    // The product is taken in 64 bits: a large amount times the bonus does not wrap.
    meat += (meat * player.meatbonus() + 99) / 100;
  }
  // The 64-bit sum is cut to the 32-bit range before the cast: 2000000000 with a bonus of 50 would
  // be 3000000000 and is added as 2147483647.
  player.AddMeat(static_cast<int32_t>(std::clamp<int64_t>(meat, INT32_MIN, INT32_MAX)));
  Pass(cmd, callback);
  return true;
}

// The random list.
bool PushRandom(MCommand& cmd, const Callback*) {
  // Without a list nothing is pushed, and the reported size isn't written either.
  std::vector<std::string>* list = MEvalContext::RandomQueue();
  if (!list) return true;
  // The values are kept as a comma list would give them back: trimmed, blank ones left out,
  // though the size reported now counts every value pushed.
  size_t size = list->size();
  // Pushing "a", a blank and "b" onto an empty list stores two entries but reports a size of 3,
  // since size grows once per argument and not per stored entry.
  for (int k = 0; k < cmd.argCount(); ++k, ++size)
    for (std::string& value : MData::SplitArray(MData::EscapeComma(cmd.StrArg(k).value_or("")), true))
      list->push_back(std::move(value));
  MEvalContext::SetInt(MCommand::KEY_SIZEOFRANDOM_FULL, static_cast<int32_t>(std::min<size_t>(size, INT32_MAX)));
  return true;
}
bool ClearRandom(MCommand&, const Callback*) {
  // The size is set to 0 even when there is no list, unlike in PushRandom.
  if (std::vector<std::string>* list = MEvalContext::RandomQueue()) list->clear();
  MEvalContext::SetInt(MCommand::KEY_SIZEOFRANDOM_FULL, 0);
  return true;
}

// The map, the journal and stores.
bool MapUnlock(MCommand& cmd, const Callback* callback) {
  // The callback hears of it only when FTryMapUnlock returns true.
  if (MPlayer::instance().FTryMapUnlock(cmd.StrArg(0).value_or(""))) Pass(cmd, callback);
  return true;
}
bool AddJournal(MCommand& cmd, const Callback* callback) {
  // The key is made from the whole rest of the arguments, so an ID with a comma in it isn't cut at
  // the comma. A permanent flag marks each entry as received: the ID "cave" ends in
  // ".journal_cave".
  std::string key = std::string(MEvalContext::KEY_PERMAFLAGS) + ".journal_" + cmd.StrArgRest(0);
  if (MEvalContext::GetInt(key, 0) == 0) {
    // The flag is set before the hand-over, so the same command run again from within the callback
    // finds it set and does nothing. Repeats are silent and count as done.
    MEvalContext::SetInt(key, 1);
    Pass(cmd, callback);
  }
  return true;
}
bool NpcStore(MCommand& cmd, const Callback* callback) {
  // The store is made current first, so that it is already set when the callback runs. Both
  // numbers are 0 when the script leaves them out.
  Store::SetCurrent(cmd.StrArg(0).value_or(""), cmd.argCount() > 1 ? cmd.NArg(1) : 0,
                    cmd.argCount() > 2 ? cmd.NArg(2) : 0);
  Pass(cmd, callback);
  return true;
}
bool AddNpcStoreItem(MCommand& cmd, const Callback* callback) {
  std::string id = cmd.StrArg(1).value_or("");
  MItem* item = ModelManager::GetItem(id);
  if (!item) {
    cmd.LogError("refers to item [" + id + "], which wasn't found in the data.");
    return true;
  }
  int32_t qty = cmd.argCount() > 2 ? cmd.NArg(2) : 1;
  // The item's own price stands in for a missing argument only; an explicit 0 stays 0. This reads
  // the item, so the check for an unknown one has to come first.
  int32_t price = cmd.argCount() > 3 ? cmd.NArg(3) : item->buyValue();
  Store::AddStockItem(cmd.StrArg(0).value_or(""), item, qty, price);
  Pass(cmd, callback);
  return true;
}
bool RemoveNpcStoreItem(MCommand& cmd, const Callback*) {
  // Here the item ID goes to the store as text without a look at the data, and one unit is removed
  // unless the script gives a number.
  Store::RemoveItem(cmd.StrArg(0).value_or(""), cmd.StrArg(1).value_or(""), cmd.argCount() > 2 ? cmd.NArg(2) : 1);
  return true;
}

using A = CommandArity;
constexpr A ANY = A::Any();

// The model side's entry: a step, its counts, and whether a refused count still ends the state.
constexpr CommandEntry Model(MCommand::Op op, CommandEntry::ModelStep step, CommandArity arity = ANY) {
  return {op, step, false, arity, false};
}
// Differs from Model in the last field. A goto without its argument doesn't run its step, yet
// Execute returns false, so the commands behind it don't run as if the jump had never been
// written.
constexpr CommandEntry Jump(MCommand::Op op, CommandEntry::ModelStep step, CommandArity arity = ANY) {
  return {op, step, false, arity, true};
}
// An op for the world side (when no window or fight takes it), with the counts it checks there.
constexpr CommandEntry World(MCommand::Op op, CommandArity arity = ANY) { return {op, nullptr, true, arity, false}; }
// An op that only a window, a fight or the command queue performs.
constexpr CommandEntry Handed(MCommand::Op op) { return {op, nullptr, false, ANY, false}; }

constexpr const char* FLAG_ARGS = "requires a flag name, and optionally a value (defaults to '1').";
constexpr const char* XP_ARGS = "requires one argument, the amount of XP to give.";
constexpr const char* STORE_ITEM_ARGS = "expects at least a store name and an item name, but got {}";
constexpr const char* SOUND_ARGS = "expected at least <soundname>, got no arguments";
constexpr const char* FIGHT_SCRIPT_ARGS = "expects a state or script label, got no arguments";
constexpr const char* AT_LEAST_1 = "expects at least 1 arguments, got [{}]";
constexpr const char* AT_LEAST_2 = "expects at least 2 arguments, got [{}]";
constexpr const char* AT_LEAST_3 = "expects at least 3 arguments, got [{}]";
// The companion of AT_LEAST_3 in the entries that take 3 to 5 arguments: that one is the text for
// too few, this one for too many.
constexpr const char* MOVE_MORE = "has more arguments than <element>,<x>,<depth>,<speed>,<animation>: [{}]";
constexpr const char* WAA_ARGS = "has arguments [{}], should be [<waaid>] or [<waaid>, <x>, <y>]";

// Indexed directly by op, so a row's place matters as much as its content: a new op needs its row
// at the same position as in the enum. A row without a model step makes Execute hand the command
// straight on.
constexpr CommandEntry kEntries[] = {
    Model(NOP, Nothing),
    Model(INVALID, Nothing),
    Model(LOG, Nothing),
    Model(TRACKING, Tracking, A::Between(1, 2, "expects 1 or 2 arguments, got [{}]")),
    Jump(STOP, Stop),
    Jump(EXIT, Exit),
    Jump(GOTO, Goto, A::AtLeast(1, "requires 1 argument (the state to goto to), but didn't get it!")),
    Jump(RUNSCRIPT, RunScript, A::AtLeast(1, "requires arguments (the script to run), didn't get any.")),
    Model(IF, If, A::AtLeast(1, "requires a condition, for checking.")),
    Handed(NOGUTTERS),
    Model(ELSE, StrayElse),
    World(CLOSEPOPUP),
    Handed(OPTION), Handed(SAYOPTION), Handed(GREYOPTION), Handed(GRAYOPTION), Handed(GREYSAYOPTION),
    Handed(GRAYSAYOPTION), Handed(ANYKEYOPTION),
    Handed(SAY), Handed(SAYCENTER), Handed(SAYCENTERED), Handed(SAYCOLUMN), Handed(SAYCOLUMNS), Handed(LEFTSAY),
    Handed(RIGHTSAY), Handed(SAYLEFT), Handed(SAYRIGHT), Handed(LEFTSPEAK), Handed(RIGHTSPEAK), Handed(SPEAKLEFT),
    Handed(SPEAKRIGHT),
    Handed(PICTURE), Handed(LEFTPICTURE), Handed(RIGHTPICTURE), Handed(PICTURELEFT), Handed(PICTURERIGHT),
    Handed(LEFTPORTRAIT), Handed(RIGHTPORTRAIT), Handed(CLEAR), Handed(CLS), Handed(PROMPT), Handed(PROMPTDIALS),
    Model(DELFLAG, DelFlag, A::AtLeast(1, "requires a flag name, for deleting")),
    Model(ADDFLAG, AddFlag, A::AtLeast(1, FLAG_ARGS)),
    Model(INCFLAG, AddFlag, A::AtLeast(1, FLAG_ARGS)),
    Model(DELDAILYFLAG, DelFlag, A::AtLeast(1, "requires a flag name, for deleting")),
    Model(ADDDAILYFLAG, AddFlag, A::AtLeast(1, FLAG_ARGS)),
    Model(INCDAILYFLAG, AddFlag, A::AtLeast(1, FLAG_ARGS)),
    Model(DELPERMAFLAG, DelFlag, A::AtLeast(1, "requires a flag name, for deleting.")),
    Model(ADDPERMAFLAG, AddFlag, A::AtLeast(1, FLAG_ARGS)),
    Model(INCPERMAFLAG, AddFlag, A::AtLeast(1, FLAG_ARGS)),
    Model(GIVEACHIEVEMENT, GiveAchievement, A::Exactly(1, "requires an achievement name, got [{}]")),
    Model(ADDEFFECT, Effect, A::AtLeast(1, "requires an effect name")),
    Model(REMOVEEFFECT, Effect, A::AtLeast(1, "requires an effect name")),
    Model(REMOVEDAILYFLAGS, RemoveDailyFlags),
    Model(REMOVEALLEFFECTS, RemoveAllEffects),
    Model(ADDSTATE, AddState, A::AtLeast(1, "requires a state and an optional value.")),
    Model(INCSTATE, IncState, A::AtLeast(1, "requires a state and an optional value.")),
    Model(ADDITEM, AddItem, A::AtLeast(1, "needs at least an item ID, got no arguments.")),
    Model(REMOVEITEM, RemoveItem,
          A::AtLeast(1, "requires arguments, such as [removeitem(item)] or [removeitem(item,count)]")),
    Model(ADDPROPERTY, AddProperty, A::AtLeast(1, "requires a property name and optionally a value for it.")),
    Model(ADDSKILL, AddSkill, A::AtLeast(1, "requires arguments, either [addskill(skill)] or [addskill(skill,level)].")),
    Model(LEVELSKILL, Nothing),
    Model(PROGRESSSKILL, Nothing),
    Model(REMOVESKILL, RemoveSkill, A::Exactly(1, "requires one argument, the skill ID to remove, got [{}]")),
    Model(ADDXP, AddXp, A::AtLeast(1, XP_ARGS)),
    Model(ADDMUSXP, AddXp, A::AtLeast(1, XP_ARGS)),
    Model(ADDMYSXP, AddXp, A::AtLeast(1, XP_ARGS)),
    Model(ADDMYSTXP, AddXp, A::AtLeast(1, XP_ARGS)),
    Model(ADDMOXXP, AddXp, A::AtLeast(1, XP_ARGS)),
    Model(ADDMEAT, AddMeat,
          A::Between(1, 2,
                     "requires one or two arguments, the amount of meat to add/remove and a flag to indicate whether "
                     "the player's \"meatbonus\" should be applied.")
              .Refusing(A::Others)),
    World(CONSUME),
    World(MARKUSED),
    World(ANIMATE, A::AtLeast(2, AT_LEAST_2)),
    World(ANIMATESNAP, A::AtLeast(2, AT_LEAST_2)),
    World(IDLE, A::AtLeast(1, AT_LEAST_1)),
    World(RESETANIMATION, A::Exactly(1, "expects one argument, got [{}]")),
    World(RESETANIMATIONS, A::Exactly(1, "expects one argument, got [{}]")),
    World(SOUND, A::AtLeast(1, SOUND_ARGS)),
    World(PLAYSOUND, A::AtLeast(1, SOUND_ARGS)),
    World(PLAYSOUNDLOCAL, A::AtLeast(1, SOUND_ARGS)),
    World(PLAYSOUNDS, A::AtLeast(3, "expected at least <prefix>,<offset>,<firstsuffix>, got [{}]")),
    World(PLAYEREXPRESSION,
          A::Exactly(2, "expects <expression>,<duration> and a player, got [{}]").Refusing(A::Others)),
    World(SCREENSHAKE),
    World(DISABLEPLAYERINPUT, A::AtLeast(1, "expects the milliseconds to block the player's keys, got no arguments")),
    World(REFRESHWAA),
    World(CHANGEWAAPROPERTY, A::AtLeast(2, AT_LEAST_2)),
    World(CHANGEELEMENTPROPERTY, A::AtLeast(3, AT_LEAST_3)),
    World(REMOVEELEMENTPROPERTY, A::AtLeast(2, AT_LEAST_2)),
    Model(PUSHRANDOM, PushRandom, A::AtLeast(1, "requires a value to add to the random queue")),
    Model(POPRANDOM, Nothing),
    Model(CLEARRANDOM, ClearRandom),
    World(MOVEELEMENT, A::Between(3, 5, AT_LEAST_3, MOVE_MORE)),
    World(TELEPORTELEMENT, A::Between(3, 5, AT_LEAST_3, MOVE_MORE)),
    World(INITFIGHT),
    World(WINFIGHT, A::AtLeast(1, FIGHT_SCRIPT_ARGS)),
    World(LOSEFIGHT, A::AtLeast(1, FIGHT_SCRIPT_ARGS)),
    World(RUNAWAYFIGHT, A::AtLeast(1, FIGHT_SCRIPT_ARGS)),
    World(ADDCOMBATANT, A::Exactly(2, "expects 2 arguments, got [{}]")),
    World(ADDCOMBATANTPROPERTY, A::Exactly(3, "expects 3 arguments, got [{}]")),
    World(REMOVECOMBATANTPROPERTY, A::Exactly(2, "expects 2 arguments, got [{}]")),
    World(REMOVECOMBATANT, A::Exactly(1, "expects 1 arguments, got [{}]")),
    World(STARTFIGHT),
    Handed(CONTINUETURN), Handed(ENDTURN), Handed(DISABLESKILL), Handed(SUPERDISABLESKILL), Handed(TARGET),
    Handed(TARGETFRIENDLY), Handed(DAMAGETARGET), Handed(DAMAGESELF), Handed(ADDACTOR), Handed(REPLACEME),
    Handed(POPTEXT),
    // Silent: a bubble without its element or text is simply not shown.
    World(SPEECHBUBBLE, A::AtLeast(1, nullptr)),
    World(THOUGHTBUBBLE, A::AtLeast(1, nullptr)),
    World(WAA, A::OneOf(1, 3, WAA_ARGS).Refusing(A::Never)),
    World(WAAFORCE, A::OneOf(1, 3, WAA_ARGS).Refusing(A::Never)),
    World(SHOWCLASSCHOOSER),
    Model(MAPUNLOCK, MapUnlock, A::AtLeast(1, "expects a flag name and a location name, but got no arguments!")),
    Model(ADDJOURNAL, AddJournal, A::AtLeast(1, "expects a journal entry id, but got nothing!")),
    // The model side sets the store up and checks the counts; the world side then opens it.
    {NPCSTORE, NpcStore, true, A::AtLeast(1, "expects a store name as an argument, but got nothing."), false},
    // The model side stocks the store; the world side takes it without more to do.
    {ADDNPCSTOREITEM, AddNpcStoreItem, true, A::AtLeast(2, STORE_ITEM_ARGS), false},
    Model(REMOVENPCSTOREITEM, RemoveNpcStoreItem, A::AtLeast(2, STORE_ITEM_ARGS)),
    World(TELEPORTPLAYER, A::AtLeast(2, "expects <x>,<depth>[,<facing>], got [{}]")),
    World(QUEUE),
    // The command queue waits it out; nothing outside a queue.
    Model(DELAY, Nothing),
    World(ASIDE),
    Handed(FIREPROJECTILE), Handed(MOVETO), Handed(MOVETOTARGET), Handed(MOVETOSPACE), Handed(MOVEHOME),
    Handed(TELEPORTTO), Handed(TELEPORTTOTARGET), Handed(TELEPORTTOSPACE), Handed(TELEPORTHOME),
    Handed(LOOPOVERTARGETS), Handed(PARTICLEBURST),
    World(PARTICLEBURSTWAA, A::AtLeast(2, AT_LEAST_2)),
    World(RIPPLE, A::AtLeast(2, AT_LEAST_2)),
    Handed(SWAPSPRITE), Handed(SWAMPSPRITE), Handed(ADDACTORPROP), Handed(REMOVEACTORPROP),
    World(ADDELEMENTPROP, A::AtLeast(3, AT_LEAST_3)),
    World(ADDELEMENTDECAL, A::AtLeast(3, AT_LEAST_3)),
    World(REMOVEELEMENTPROP, A::AtLeast(2, AT_LEAST_2)),
    World(REMOVEELEMENTDECAL, A::AtLeast(2, AT_LEAST_2)),
    World(WINSOUND, A::AtLeast(1, "expects a sound name, got no arguments")),
    World(LOSESOUND, A::AtLeast(1, "expects a sound name, got no arguments")),
};

// Checked while compiling. The length comes first, as a table that is merely too short would pass
// the comparison of its rows.
constexpr bool FInOpOrder() {
  if (std::size(kEntries) != MCommand::OP_COUNT) return false;
  for (size_t i = 0; i < std::size(kEntries); ++i)
    if (kEntries[i].op != static_cast<MCommand::Op>(i)) return false;
  return true;
}
// Both Entry and Execute use the op as an index with no search, and would pick another command's
// step if a row were out of place.
static_assert(FInOpOrder(), "the command table holds every op once, in op order");

}  // namespace

// The table is a constant with static lifetime, so the span may be kept.
std::span<const CommandEntry> CommandTable::Entries() { return kEntries; }

// There is no range check here: the caller must pass an op below OP_COUNT, as Execute makes sure
// of for itself.
const CommandEntry& CommandTable::Entry(MCommand::Op op) { return kEntries[op]; }

// Looks up the op's entry, checks the argument count and runs the model step, which decides itself
// whether to hand the command on. The result tells ExecuteBlock whether to go on: false ends the
// block.
bool MCommand::Execute(const Callback* callback) {
  // The caches are emptied however the command ends, so that the next run reads afresh.
  struct Unresolve {
    MCommand& cmd;
    // The destructor runs after the return value has been worked out, so the step can use the
    // resolved arguments to its end, and the early returns below are covered as well.
    ~Unresolve() { cmd.UnresolveArgs(); }
  } unresolve{*this};
  // Values without a name (a decimal op from a file) do nothing.
  if (op >= OP_COUNT) return true;
  const CommandEntry& entry = kEntries[op];
  // Commands without a model step are handed on before any count is checked here, and the block
  // goes on whatever the callback does with them.
  if (!entry.model) {
    Pass(*this, callback);
    return true;
  }
  // With a refused count the step is skipped. The block goes on, except for the entries made with
  // Jump, where it ends.
  if (!CommandTable::FArgsAccepted(*this, entry.arity)) return !entry.fEndsState;
  return entry.model(*this, callback);
}
