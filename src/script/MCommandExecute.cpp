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
#include "script/MCommand.h"
#include "script/MEvalContext.h"
#include "script/MExpression.h"
#include "script/ScriptText.h"

namespace {

void Pass(MCommand& cmd, const MCommand::Callback* callback) {
  if (callback && *callback) (*callback)(cmd);
}

std::string Prefixed(const char* prefix, const std::string& key) {
  return prefix ? std::string(prefix) + "." + key : key;
}

// The value stored under a resolved key, without the adjustments that the player record adds
// when it is read: an increment must not bake gear, skill and effect bonuses into the stored flag.
int32_t StoredInt(MData* record, const std::string& rk) {
  if (!record) return 0;
  if (auto* player = dynamic_cast<MPlayer*>(record)) {
    const std::string* text = player->data.Find(rk);
    if (!text && player->dailyflags) text = player->dailyflags->data.Find(rk);
    if (!text && player->permaflags) text = player->permaflags->data.Find(rk);
    if (!text || text->empty()) return 0;
    return NumberText::ParseInt(*text).value_or(0);
  }
  return record->GetInt(rk, 0);
}

// The item count of additem and removeitem: the second argument, 1 when there is none; logs and
// gives none when it isn't positive.
std::optional<int32_t> ItemCountArg(MCommand& cmd) {
  // A plain number too large for 32 bits would otherwise be read as its wrapped value.
  if (cmd.argCount() > 1) {
    std::string raw = cmd.StrArgRaw(1).value_or("");
    std::string_view text = ScriptText::Trim(raw);
    std::string_view digits = text;
    if (!digits.empty() && (digits.front() == '-' || digits.front() == '+')) digits.remove_prefix(1);
    if (!digits.empty() && std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }) &&
        !NumberText::ParseInt(text)) {
      cmd.LogError("needs a 'count' that fits in 32 bits, got [" + cmd.StrArgRaw(1).value_or("") + "]");
      return std::nullopt;
    }
  }
  int32_t count = cmd.argCount() > 1 ? cmd.NArg(1) : 1;
  if (count > 0) return count;
  cmd.LogError("needs a positive 'count' argument, got " + ScriptText::FormatInt(count) + " [" +
               cmd.StrArgRaw(1).value_or("") + "]");
  return std::nullopt;
}

const char* const kFlagArgsError = "requires a flag name, and optionally a value (defaults to '1').";

}  // namespace

bool MCommand::Execute(const Callback* callback) {
  // The caches are emptied however the command ends, so that the next run reads afresh.
  struct Unresolve {
    MCommand& cmd;
    ~Unresolve() { cmd.UnresolveArgs(); }
  } unresolve{*this};
  return ExecuteInternal(callback);
}

bool MCommand::ExecuteBlock(CommandBlock& block, const Callback* callback) {
  if (!block) return true;
  for (MCommand& cmd : *block)
    if (!cmd.Execute(callback)) return false;
  return true;
}

void MCommand::DeleteFlag(const std::string& text, const char* prefix) {
  MEvalContext::RemoveKey(Prefixed(prefix, MData::TrimMore(text)));
}

void MCommand::SetFlagFromArgs(int i, bool increment, const char* prefix) {
  if (argCount() <= i) {
    LogError("requires more arguments, a name and an optional value.");
    return;
  }
  std::optional<std::string> name = StrArg(i);
  std::string key = prefix ? Prefixed(prefix, name.value_or("")) : std::move(name).value_or("");
  int32_t value = argCount() > i + 1 ? NArg(i + 1) : 1;
  // The key is resolved once, for the stored value and the new one.
  std::string rk;
  MData* record = MEvalContext::ResolveContext(key, rk);
  if (increment)
    value = static_cast<int32_t>(static_cast<uint32_t>(value) + static_cast<uint32_t>(StoredInt(record, rk)));
  if (record) record->SetInt(rk, value);
}

void MCommand::SetPropertyFromArgs(int i, const char* prefix) {
  if (argCount() <= i) {
    LogError("requires more arguments, a name and an optional value");
    return;
  }
  std::string key = Prefixed(prefix, StrArg(i).value_or(""));
  std::string text = argCount() > i + 1 ? MData::TrimMore(StrArgRestRaw(i + 1)) : std::string("1");
  std::string value =
      text.starts_with("=") ? ScriptText::FormatInt(MExpression::Evaluate(text.substr(1))) : MadlibString(text);
  std::string rk;
  MData* record = MEvalContext::ResolveContext(key, rk);
  if (!record) return;
  if (auto* player = dynamic_cast<MPlayer*>(record))
    player->AddProperty(rk, value);
  else
    record->SetString(rk, value);
}

void MCommand::AutoLevel(const Callback* callback) {
  MPlayer& player = MPlayer::instance();
  std::optional<std::string> remembered = player.GetString(MPlayer::KEY_AUTO_LEVEL_SKILL, std::nullopt);
  if (remembered && remembered->empty()) remembered.reset();
  int32_t lastXp = player.GetInt(MPlayer::KEY_AUTO_LEVEL_LAST_XP, 0);

  auto store = [&] {
    if (remembered)
      player.SetString(MPlayer::KEY_AUTO_LEVEL_SKILL, *remembered);
    else
      player.RemoveKey(MPlayer::KEY_AUTO_LEVEL_SKILL);
    player.SetInt(MPlayer::KEY_AUTO_LEVEL_LAST_XP, lastXp);
  };
  if (player.xp() <= 0) return store();

  std::optional<std::string> target;
  int32_t targetLevel = 0;
  int32_t cost = 0;
  if (remembered) {
    MSkill* skill = ModelManager::GetSkill(*remembered);
    const int32_t* level = player.skills.Find(*remembered);
    if (skill && level && *level < static_cast<int32_t>(skill->levels.size())) {
      target = *remembered;
      targetLevel = *level + 1;
      cost = skill->XpToUpgrade(targetLevel);
    }
  }
  if (!target) {
    int k = 0;
    for (const auto& [id, level] : player.skills) {
      MSkill* skill = ModelManager::GetSkill(id);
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
          target = id;
          targetLevel = level + 1;
        }
      }
    }
  }
  if (!target) return store();

  Op report = PROGRESSSKILL;
  if (player.FTryRemoveXP(cost)) {
    player.AddSkill(*target, targetLevel);
    remembered.reset();
    report = LEVELSKILL;
  } else {
    remembered = target;
    player.SetString(MPlayer::KEY_AUTO_LEVEL_SKILL, *target);
  }
  if (callback && *callback) {
    MCommand cmd(report, {*target + "," + ScriptText::FormatInt(targetLevel) + "," + ScriptText::FormatInt(lastXp) +
                          "," + ScriptText::FormatInt(player.xp()) + "," + ScriptText::FormatInt(cost)});
    (*callback)(cmd);
    lastXp = player.xp();
  }
  store();
}

bool MCommand::ExecuteInternal(const Callback* callback) {
  MPlayer& player = MPlayer::instance();
  switch (op) {
    // Control flow.
    case STOP:
      return false;
    case EXIT:
      MEvalContext::SetString(KEY_EXIT_FLAG, "1");
      if (argCount() > 0) MEvalContext::SetString(KEY_EXIT_ARGUMENT, StrArg(0).value_or(""));
      return false;
    case GOTO:
      if (argCount() > 0)
        MEvalContext::SetString(KEY_GOTO_BUFFER, StrArg(0).value_or(""));
      else
        LogError("requires 1 argument (the state to goto to), but didn't get it!");
      return false;
    case RUNSCRIPT:
      if (argCount() > 0)
        MEvalContext::SetString(KEY_RUNSCRIPT_BUFFER, StrArg(0).value_or(""));
      else
        LogError("requires arguments (the script to run), didn't get any.");
      return false;
    case IF:
      if (argCount() == 0) {
        LogError("requires a condition, for checking.");
        return true;
      }
      return NArg(0) != 0 ? ExecuteBlock(m_aryCmdBlock, callback) : ExecuteBlock(m_aryCmdElseBlock, callback);
    case ELSE:
      LogError("should not have reached Execute, this is an internal error!");
      return true;

    // No action at all.
    case NOP: case INVALID: case LOG: case LEVELSKILL: case PROGRESSSKILL: case POPRANDOM: case DELAY:
      return true;

    case TRACKING: {
      int n = argCount();
      if (n != 1 && n != 2) LogError("expects 1 or 2 arguments, got [" + argChunk().value_or("") + "]");
      if (n >= 1) AppServices::Instance().Track(StrArg(0).value_or(""), n >= 2 ? NArg(1) : 1);
      return true;
    }
    case DELFLAG:
    case DELDAILYFLAG:
    case DELPERMAFLAG:
      if (argCount() == 0) {
        LogError(op == DELPERMAFLAG ? "requires a flag name, for deleting." : "requires a flag name, for deleting");
        return true;
      }
      DeleteFlag(StrArg(0).value_or(""), op == DELFLAG ? nullptr : op == DELDAILYFLAG ? MEvalContext::KEY_DAILYFLAGS
                                                                                       : MEvalContext::KEY_PERMAFLAGS);
      return true;
    case ADDFLAG: case INCFLAG: case ADDDAILYFLAG: case INCDAILYFLAG: case ADDPERMAFLAG: case INCPERMAFLAG: {
      if (argCount() == 0) {
        LogError(kFlagArgsError);
        return true;
      }
      bool increment = op == INCFLAG || op == INCDAILYFLAG || op == INCPERMAFLAG;
      const char* prefix = (op == ADDFLAG || op == INCFLAG)           ? nullptr
                           : (op == ADDDAILYFLAG || op == INCDAILYFLAG) ? MEvalContext::KEY_DAILYFLAGS
                                                                        : MEvalContext::KEY_PERMAFLAGS;
      SetFlagFromArgs(0, increment, prefix);
      return true;
    }
    case GIVEACHIEVEMENT:
      if (argCount() != 1) LogError("requires an achievement name, got [" + argChunk().value_or("") + "]");
      if (argCount() >= 1) AppServices::Instance().GiveAchievement(StrArg(0).value_or(""));
      return true;
    case ADDEFFECT:
    case REMOVEEFFECT: {
      if (argCount() == 0) {
        LogError("requires an effect name");
        return true;
      }
      std::string id = StrArg(0).value_or("");
      if (!ModelManager::GetEffect(id)) {
        LogError("got effect name [" + id + "], which isn't in the data!");
        return true;
      }
      if (op == ADDEFFECT) {
        player.AddEffect(id);
        Pass(*this, callback);
      } else {
        player.RemoveEffect(id);
      }
      return true;
    }
    case REMOVEDAILYFLAGS:
      player.RemoveDailyFlags();
      return true;
    case REMOVEALLEFFECTS:
      player.RemoveAllEffects();
      return true;
    case ADDSTATE:
      if (argCount() == 0)
        LogError("requires a state and an optional value.");
      else
        SetPropertyFromArgs(0, "dialog_state");
      return true;
    case INCSTATE:
      if (argCount() == 0)
        LogError("requires a state and an optional value.");
      else
        SetFlagFromArgs(0, true, "dialog_state");
      return true;
    case ADDITEM: {
      if (argCount() == 0) {
        LogError("needs at least an item ID, got no arguments.");
        return true;
      }
      std::optional<int32_t> count = ItemCountArg(*this);
      if (!count) return true;
      TFN equip = argCount() > 2 ? (NArg(2) != 0 ? TFN::True : TFN::False) : TFN::Nil;
      std::string id = StrArg(0).value_or("");
      MItem* item = ModelManager::GetItem(id);
      if (!item) {
        LogError("got [" + id + "] for an item name, but that item isn't in the data.");
        return true;
      }
      // Each unit of an item that doesn't stack is its own entry with its own acquisition script:
      // both one command and the whole inventory are bounded, so that a loop cannot add without end.
      if (!item->isStackable() && *count > MAX_UNSTACKED_ITEM_COUNT) {
        LogError("can add at most " + ScriptText::FormatInt(MAX_UNSTACKED_ITEM_COUNT) + " of [" + id +
                 "] at once, since it doesn't stack; got " + ScriptText::FormatInt(*count));
        return true;
      }
      if (!item->isStackable() && player.items.size() + static_cast<size_t>(*count) > MAX_INVENTORY_ENTRIES) {
        LogError("can't add " + ScriptText::FormatInt(*count) + " of [" + id + "]: the inventory would hold more than " +
                 ScriptText::FormatInt(MAX_INVENTORY_ENTRIES) + " entries");
        return true;
      }
      invidLastAdded = player.AddItem(item, *count, equip);
      Pass(*this, callback);
      return true;
    }
    case REMOVEITEM: {
      if (argCount() == 0) {
        LogError("requires arguments, such as [removeitem(item)] or [removeitem(item,count)]");
        return true;
      }
      std::optional<int32_t> count = ItemCountArg(*this);
      if (!count) return true;
      player.RemoveItem(StrArg(0).value_or(""), *count);
      return true;
    }
    case ADDPROPERTY:
      if (argCount() == 0)
        LogError("requires a property name and optionally a value for it.");
      else
        SetPropertyFromArgs(0, nullptr);
      return true;
    case ADDSKILL:
      if (argCount() == 0) {
        LogError("requires arguments, either [addskill(skill)] or [addskill(skill,level)].");
        return true;
      }
      player.AddSkill(StrArg(0).value_or(""), argCount() > 1 ? NArg(1) : 1);
      Pass(*this, callback);
      return true;
    case REMOVESKILL:
      if (argCount() != 1) LogError("requires one argument, the skill ID to remove, got [" + argChunk().value_or("") + "]");
      if (argCount() >= 1) {
        // The dialog names the skill while the player still has it.
        std::string id = StrArg(0).value_or("");
        Pass(*this, callback);
        player.RemoveSkill(id);
      }
      return true;
    case ADDXP: case ADDMUSXP: case ADDMYSXP: case ADDMYSTXP: case ADDMOXXP:
      if (argCount() == 0) {
        LogError("requires one argument, the amount of XP to give.");
        return true;
      }
      player.AddXP(NArg(0));
      Pass(*this, callback);
      if (player.autoLevel()) AutoLevel(callback);
      return true;
    case ADDMEAT: {
      if (argCount() == 0 || argCount() > 2) {
        LogError("requires one or two arguments, the amount of meat to add/remove and a flag to indicate whether the "
                 "player's \"meatbonus\" should be applied.");
        return true;
      }
      int64_t meat = NArg(0);
      if (meat > 0 && argCount() > 1 && NArg(1) != 0) {
        // The product is taken in 64 bits: a large amount times the bonus does not wrap.
        meat += (meat * player.meatbonus() + 99) / 100;
      }
      player.AddMeat(static_cast<int32_t>(std::clamp<int64_t>(meat, INT32_MIN, INT32_MAX)));
      Pass(*this, callback);
      return true;
    }
    case PUSHRANDOM: {
      if (argCount() == 0) {
        LogError("requires a value to add to the random queue");
        return true;
      }
      std::vector<std::string>* list = MEvalContext::RandomQueue();
      if (!list) return true;
      // The values are kept as a comma list would give them back: trimmed, blank ones left out,
      // though the size reported now counts every value pushed.
      size_t size = list->size();
      for (int k = 0; k < argCount(); ++k, ++size)
        for (std::string& value : MData::SplitArray(MData::EscapeComma(StrArg(k).value_or("")), true))
          list->push_back(std::move(value));
      MEvalContext::SetInt(KEY_SIZEOFRANDOM_FULL, static_cast<int32_t>(std::min<size_t>(size, INT32_MAX)));
      return true;
    }
    case CLEARRANDOM:
      if (std::vector<std::string>* list = MEvalContext::RandomQueue()) list->clear();
      MEvalContext::SetInt(KEY_SIZEOFRANDOM_FULL, 0);
      return true;
    case MAPUNLOCK:
      if (argCount() == 0) {
        LogError("expects a flag name and a location name, but got no arguments!");
        return true;
      }
      if (player.FTryMapUnlock(StrArg(0).value_or(""))) Pass(*this, callback);
      return true;
    case ADDJOURNAL: {
      if (argCount() == 0) {
        LogError("expects a journal entry id, but got nothing!");
        return true;
      }
      std::string key = std::string(MEvalContext::KEY_PERMAFLAGS) + ".journal_" + StrArgRest(0);
      if (MEvalContext::GetInt(key, 0) == 0) {
        MEvalContext::SetInt(key, 1);
        Pass(*this, callback);
      }
      return true;
    }
    case NPCSTORE:
      if (argCount() == 0) {
        LogError("expects a store name as an argument, but got nothing.");
        return true;
      }
      Store::SetCurrent(StrArg(0).value_or(""), argCount() > 1 ? NArg(1) : 0, argCount() > 2 ? NArg(2) : 0);
      Pass(*this, callback);
      return true;
    case ADDNPCSTOREITEM: {
      if (argCount() < 2) {
        LogError("expects at least a store name and an item name, but got " + argChunk().value_or(""));
        return true;
      }
      std::string id = StrArg(1).value_or("");
      MItem* item = ModelManager::GetItem(id);
      if (!item) {
        LogError("refers to item [" + id + "], which wasn't found in the data.");
        return true;
      }
      int32_t qty = argCount() > 2 ? NArg(2) : 1;
      int32_t price = argCount() > 3 ? NArg(3) : item->buyValue();
      Store::AddStockItem(StrArg(0).value_or(""), item, qty, price);
      Pass(*this, callback);
      return true;
    }
    case REMOVENPCSTOREITEM:
      if (argCount() < 2) {
        LogError("expects at least a store name and an item name, but got " + argChunk().value_or(""));
        return true;
      }
      Store::RemoveItem(StrArg(0).value_or(""), StrArg(1).value_or(""), argCount() > 2 ? NArg(2) : 1);
      return true;

    default:
      if (op > LOSESOUND) return true;
      Pass(*this, callback);
      return true;
  }
}
