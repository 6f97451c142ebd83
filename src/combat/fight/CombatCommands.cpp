// The commands combat scripts give the fight (flow, damage, roster, targets), cover, and target
// selection and scoring.

#include <algorithm>
#include <cctype>
#include <charconv>

#include "combat/fight/CombatManager.h"
#include "combat/staging/CombatStaging.h"
#include "data/records/MActor.h"
#include "data/text/NumberText.h"
#include "engine/Random.h"
#include "engine/core/Ref.h"
#include "script/MCommand.h"
#include "script/MEvalContext.h"
#include "script/ScriptContext.h"

namespace {

void ScriptError(const std::string& text) { MEvalContext::LogErrorStatic(text); }

std::string Raw(const MCommand& cmd) { return cmd.argChunk().value_or(""); }
std::string Name(const MCommand& cmd) { return MCommand::OpName(cmd.op); }

bool FEndsWith(const std::string& s, std::string_view suffix) {
  return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// An actor without a grid position reads as 0, which the cover code treats as standing in no row.
int32_t Cell(MData& actor) { return actor.GetInt(CombatManager::KEY_GRID_POSITION, 0); }

}  // namespace

// ---- Cover -------------------------------------------------------------------------------------

MActor* CombatManager::ActorCoverForActor(MActor* actor) const {
  // Finds who takes a ranged hit meant for this actor. The result is the actor itself when nobody
  // stands in front, and null just for a null actor.
  if (!actor) return nullptr;
  const int32_t cell = Cell(*actor);
  if (cell <= 0) return actor;
  // The front of a row is its highest cell on the player's side and its lowest on the enemy's, so
  // the search runs up or down accordingly.
  const int32_t dir = cell < FIRST_ENEMY_GRIDPOS ? 1 : -1;
  // The farther cell is tried first, so the foremost cover wins: cell 1 looks at 3 and then 2,
  // cell 12 at 10 and then 11.
  for (int32_t step : {2, 1}) {
    const int32_t other = cell + dir * step;
    if (!FIsValidGridpos(other) || (other < FIRST_ENEMY_GRIDPOS) != (cell < FIRST_ENEMY_GRIDPOS)) continue;
    // Rows are three cells long. From cell 2 a step of 2 lands on 4, which belongs to the next row
    // and gives no cover.
    if ((other - 1) / 3 != (cell - 1) / 3) continue;
    MActor* a = ActorAtGridPosition(other);
    // Besides cover objects, any living animate actor shields those behind it.
    if (a && (a->isCover() || (a->isAnimate() && !a->isCorpse()))) return a;
  }
  return actor;
}

void CombatManager::UpdateCover() {
  for (const auto* side : {&m_aryActorPlayerSide, &m_aryActorEnemySide})
    for (const std::shared_ptr<MActor>& a : *side) {
      // Worked out afresh for both sides, and the key is removed where cover has gone, so no stale
      // name remains.
      MActor* cover = ActorCoverForActor(a.get());
      if (cover && cover != a.get())
        a->SetString(KEY_COVEREDBY, cover->name());
      else
        a->RemoveKey(KEY_COVEREDBY);
    }
}

// ---- Scores ------------------------------------------------------------------------------------

CombatManager::NScoreTarget CombatManager::ScoreFnForName(const std::string& name) {
  // Lower scores win throughout. On the player's side cell 3 scores 1 and cell 1 scores 3; on the
  // enemy's side, whose cells count from 10, cell 10 scores 0 and cell 12 scores 2.
  auto front = [](MActor& a) {
    const int32_t c = Cell(a);
    return c < FIRST_ENEMY_GRIDPOS ? 3 - ((c - 1) % 3) : (c - 10) % 3;
  };
  auto rear = [](MActor& a) {
    const int32_t c = Cell(a);
    return c < FIRST_ENEMY_GRIDPOS ? (c - 1) % 3 : 3 - ((c - 10) % 3);
  };
  // Names that ask for the highest value subtract it from a fixed maximum, so that the lowest
  // score still wins: of 30 and 50 hp, "highesthp" gives the 50 the smaller score.
  static const std::vector<std::pair<std::string, NScoreTarget>> table = {
      {"highesthp", [](MActor& a) { return MAX_LEGITIMATE_SCORE - a.hp(); }},
      {"lowesthp", [](MActor& a) { return a.hp(); }},
      {"mostdamaged", [](MActor& a) { return MAX_LEGITIMATE_SCORE - (a.maxhp() - a.hp()); }},
      {"leastdamaged", [](MActor& a) { return a.maxhp() - a.hp(); }},
      {"highestmuscle", [](MActor& a) { return MAX_LEGITIMATE_SCORE - a.muscle(); }},
      {"lowestmuscle", [](MActor& a) { return a.muscle(); }},
      {"highestmoxie", [](MActor& a) { return MAX_LEGITIMATE_SCORE - a.moxie(); }},
      {"lowestmoxie", [](MActor& a) { return a.moxie(); }},
      {"highestmysticality", [](MActor& a) { return MAX_LEGITIMATE_SCORE - a.mysticality(); }},
      {"lowestmysticality", [](MActor& a) { return a.mysticality(); }},
      {"front", front},
      {"rear", rear},
      {"pardner", [](MActor& a) { return a.GetBool(KEY_ISPARDNER, false) ? 0 : 1; }},
  };
  for (const auto& [key, fn] : table)
    if (key == name) return fn;
  // An unknown name is no error: it prefers animate actors and leaves the rest to the tie-break.
  return [](MActor& a) { return a.isAnimate() ? 0 : 1; };
}

// Scans the cells of one side for the lowest score. The result is null when that side's cells are
// empty.
MData* CombatManager::DataTarget(bool fTargetFriendly, const NScoreTarget& nScoreFn) {
  const bool fPlayerSide = FTargetSidePlayer(fTargetFriendly);
  const int32_t lo = fPlayerSide ? 0 : FIRST_ENEMY_GRIDPOS, hi = fPlayerSide ? 9 : LAST_GRIDPOS;
  MActor* best = nullptr;
  int32_t bestScore = 0, ties = 0;
  for (int32_t cell = lo; cell <= hi; ++cell) {
    MActor* a = ActorAtGridPosition(cell);
    if (!a) continue;
    int32_t score = nScoreFn(*a);
    // Corpses and lifeless things that aren't cover stay in the running with a penalty, so they
    // can still be found when nothing else is there.
    if (a->isCorpse() || !(a->isAnimate() || a->isCover())) score += UNDESIRABLE_TARGET_SCORE_OFFSET;
    if (!best || score < bestScore) {
      best = a;
      bestScore = score;
      ties = 1;
    } else if (score == bestScore) {
      ++ties;
      // The k-th tied actor takes over with a chance of 1 in k, which leaves all tied actors
      // equally likely. With three, the first survives with 1/2 times 2/3, or 1/3.
      if (engine::Random::Range(0, ties) == 0) best = a;
    }
  }
  return best;
}

MActor* CombatManager::ActorDefaultTarget(bool fTargetFriendly) {
  const auto& side = SideFor(FTargetSidePlayer(fTargetFriendly));
  if (side.empty()) return nullptr;
  // This is the first actor in the side's list, wherever it stands on the grid. The grid is
  // searched just when that actor is a corpse.
  if (!side.front()->isCorpse()) return side.front().get();
  return dynamic_cast<MActor*>(DataTarget(fTargetFriendly, ScoreFnForName("front")));
}

// ---- The handler -------------------------------------------------------------------------------

bool CombatManager::HandleCommand(MEvalContext& ectx, MCommand& cmd) {
  // A command may bring about the end of this manager, so the Ref is asked again before cover is
  // updated.
  engine::Ref<CombatManager> self(this);
  switch (cmd.op) {
    case MCommand::SAY: {
      const std::string say = cmd.StrArgSay();
      LogLine(say.empty() ? " " : say);
      break;
    }
    case MCommand::WINFIGHT: m_combatresultForce = CombatResult::Won; break;
    case MCommand::LOSEFIGHT: m_combatresultForce = CombatResult::Lost; break;
    case MCommand::CONTINUETURN: m_fReadyForAction = true; break;
    case MCommand::ENDTURN: m_fReadyForAction = false; break;
    case MCommand::TARGET: Target(ectx, cmd, false); break;
    case MCommand::TARGETFRIENDLY: Target(ectx, cmd, true); break;
    case MCommand::DAMAGETARGET: Damage(ectx, cmd, false); break;
    case MCommand::DAMAGESELF: Damage(ectx, cmd, true); break;
    case MCommand::ADDACTOR: {
      const int n = cmd.argCount();
      // A wrong count is logged, but surplus arguments are then ignored and the command still
      // runs. Too few end it. The sound commands below work the same way.
      if (n != 2) ScriptError("Command [" + Name(cmd) + "] expects (space,actor), got [" + Raw(cmd) + "]");
      if (n < 2) break;
      PlaceActorAt(cmd.NArg(0), cmd.StrArg(1).value_or(""), {});
      break;
    }
    case MCommand::REPLACEME: ReplaceMe(ectx, cmd); break;
    case MCommand::LOOPOVERTARGETS: LoopOverTargets(ectx, cmd); break;
    case MCommand::POPTEXT: PopTextCommand(ectx, cmd); break;
    case MCommand::SPEECHBUBBLE: BubbleCommand(ectx, cmd, false); break;
    case MCommand::THOUGHTBUBBLE: BubbleCommand(ectx, cmd, true); break;
    case MCommand::ADDACTORPROP: AddActorProp(ectx, cmd); break;
    case MCommand::REMOVEACTORPROP: RemoveActorProp(ectx, cmd); break;
    case MCommand::WINSOUND:
    case MCommand::LOSESOUND: {
      const int n = cmd.argCount();
      if (n != 1) ScriptError("Command [" + Name(cmd) + "] expects a sound name, got [" + Raw(cmd) + "]");
      if (n < 1) break;
      (cmd.op == MCommand::WINSOUND ? m_strWinSound : m_strLoseSound) = cmd.StrArg(0).value_or("");
      break;
    }
    default:
      // A command that staging doesn't know either returns false to the caller, and cover is left
      // as it was.
      if (!CombatStaging::FHandleCommand(*this, ectx, cmd)) return false;
      break;
  }
  // Commands can move, kill or replace actors, so cover is renewed after each one handled.
  if (CombatManager* cm = self.get()) cm->UpdateCover();
  return true;
}

void CombatManager::Damage(MEvalContext& ectx, MCommand& cmd, bool fSelf) {
  const int n = cmd.argCount();
  if (n < 1 || n > 3)
    ScriptError("Command [" + Name(cmd) + "] expects hp and maybe element and range, got [" + Raw(cmd) + "]");
  auto* me = dynamic_cast<MActor*>(ectx.GetNamespace("me"));
  auto* target = dynamic_cast<MActor*>(ectx.GetNamespace("target"));
  MActor* actor = fSelf ? me : target;
  // A group has no hp of its own. LOOPOVERTARGETS splits it into single targets first.
  if (!actor || actor->GetBool(KEY_TARGET_IS_MULTIPLE, false)) return;
  const int32_t amount = n >= 1 ? cmd.NArg(0) : 0;
  const std::string element = n >= 2 ? cmd.StrArg(1).value_or("physical") : "physical";
  const std::string range = n >= 3 ? cmd.StrArg(2).value_or("melee") : "melee";
  // The hit moves to whoever stands in front, and from here on that actor loses the hp and runs
  // its own "ondamage".
  if (range == "ranged") actor = ActorCoverForActor(actor);
  // A negative amount counts as 0, so this command can't heal.
  const int32_t dHp = -std::max(amount, 0);
  const int32_t lost = ApplyDhp(*actor, dHp);
  if (std::optional<std::string> s = actor->GetString("ondamage"); s && !s->empty()) {
    // The second argument is the other party: the target when the script hurts its own actor,
    // otherwise the script's actor.
    std::shared_ptr<MEvalContext> dctx = EctxPrepare(actor, fSelf ? target : me);
    {
      // The context is pushed just for the three static setters, and the brace pops it before the
      // script is queued.
      MEvalContextPusher push(dctx);
      MEvalContext::SetString(KEY_DAMAGE_ELEMENT, element);
      MEvalContext::SetString(KEY_DAMAGE_RANGE, range);
      // Stored as the change in hp, so 7 points of damage are passed as -7.
      MEvalContext::SetInt(KEY_DAMAGE_AMOUNT, dHp);
    }
    QueueScript(*s, dctx);
  } else if (lost >= 1) {
    // Shown when no "ondamage" script takes over and some hp was really lost. The number is the
    // full blow: 7 against an actor with 3 hp still reads -7.
    PopText(actor, NumberText::FormatInt(dHp) + " hp");
  }
}

// Returns the hp lost, counted no further than zero: 5 hp and a change of -7 give 5. A gain comes
// back negative, so +3 gives -3.
int32_t CombatManager::ApplyDhp(MActor& actor, int32_t dHp) {
  const int32_t old = actor.hp();
  const int32_t now = old + dHp;
  // Exactly zero is stored as a missing key.
  if (now == 0)
    actor.RemoveKey("hp");
  else
    actor.hp(now);
  return old - std::max(now, 0);
}

void CombatManager::Target(MEvalContext& ectx, MCommand& cmd, bool fFriendly) {
  std::optional<std::string> arg = cmd.argCount() > 0 ? cmd.StrArg(0) : std::nullopt;
  if (!arg) {
    ScriptError("Command [" + Name(cmd) + "] expects a target name, got nothing");
    return;
  }
  std::string name = *arg;
  // The suffix turns a plain TARGET to the friendly side: "lowesthp_friendly" becomes "lowesthp"
  // there. The 9 is the length of the suffix.
  if (!fFriendly && FEndsWith(name, "_friendly")) {
    fFriendly = true;
    name.resize(name.size() - 9);
  }
  std::shared_ptr<MData> result;
  const bool fSidePlayer = FTargetSidePlayer(fFriendly);
  const auto& side = SideFor(fSidePlayer);
  // A group is a plain record marked as multiple. It holds actor ids, not actors, so whoever reads
  // it must look them up again.
  auto multi = [&](const std::vector<MActor*>& actors) {
    auto rec = std::make_shared<MData>(MData::FLAGS, "target");
    rec->SetInt(KEY_TARGET_IS_MULTIPLE, 1);
    for (MActor* a : actors) rec->AddToArray("name", a->GetStr(MActor::ACTORID_KEY));
    return rec;
  };
  if (!name.empty() && std::isdigit(static_cast<unsigned char>(name[0]))) {
    // A leading digit means a grid cell. A number too large to parse leaves no result, which
    // clears the target below.
    int32_t cell = 0;
    auto [ptr, ec] = std::from_chars(name.data(), name.data() + name.size(), cell);
    if (ec == std::errc()) {
      result = Keep(ActorAtGridPosition(cell));
      // Remembered even when the cell is empty, as "targetsrow" may start from it later.
      if (FIsValidGridpos(cell)) m_gridposPlayerTarget = cell;
    }
  } else if (name == "all") {
    if (side.empty()) {
      ScriptError("Command [" + Name(cmd) + "] tried to target 'all', but there's nobody on the target side...");
      // Leaves before anything is changed, so the earlier target stays in force.
      return;
    }
    if (side.size() == 1) {
      // A lone actor is passed as itself, so commands that need a single target work on it
      // directly.
      result = side.front();
    } else {
      std::vector<MActor*> all;
      for (const auto& a : side) all.push_back(a.get());
      result = multi(all);
    }
  } else if (name == "player" || name == "primary") {
    if (!side.empty()) result = side.front();
  } else if (name == "targetsrow") {
    MData* start = m_dataTarget.get();
    MActor* cur = actorCur();
    // With no single target chosen yet, a player-controlled actor falls back on the cell picked
    // last.
    if (!start && cur && cur->isPlayerControlled()) start = ActorAtGridPosition(m_gridposPlayerTarget);
    // This stays the result if the row turns out to hold fewer than two actors.
    result = Keep(start);
    if (start && !start->GetBool(KEY_TARGET_IS_MULTIPLE, false)) {
      const int32_t cell = Cell(*start);
      if (FIsValidGridpos(cell)) {
        std::vector<MActor*> row;
        if (cell >= FIRST_ENEMY_GRIDPOS) {
          const int32_t r = (cell - 10) / 3;
          // Listed from front to back. Enemy cell 14 gives r = 1 and the cells 13, 14, 15; on the
          // player's side cell 5 gives 6, 5, 4.
          for (int32_t c : {10 + 3 * r, 11 + 3 * r, 12 + 3 * r})
            if (MActor* a = ActorAtGridPosition(c)) row.push_back(a);
        } else {
          const int32_t r = (cell - 1) / 3;
          for (int32_t c : {3 + 3 * r, 2 + 3 * r, 1 + 3 * r})
            if (MActor* a = ActorAtGridPosition(c)) row.push_back(a);
        }
        if (row.size() >= 2) result = multi(row);
      }
    }
  } else {
    result = Keep(DataTarget(fFriendly, ScoreFnForName(name)));
  }
  if (result)
    ectx.AddNamespace("target", result);
  else
    ectx.RemoveNamespace("target");
  // Only a single actor is kept as the start for a later "targetsrow", while the shown target may
  // also be a group.
  m_dataTarget = dynamic_cast<MActor*>(result.get()) ? result : nullptr;
  m_dataTargetShown = result;
  m_fTargetDirty = true;
}

void CombatManager::ReplaceMe(MEvalContext& ectx, MCommand& cmd) {
  const int n = cmd.argCount();
  if (n > 1) ScriptError("Command [" + Name(cmd) + "] expects an actor id, got [" + Raw(cmd) + "]");
  auto* me = dynamic_cast<MActor*>(ectx.GetNamespace("me"));
  if (!me) return;
  const int32_t cell = Cell(*me);
  // Without a numbered cell there is no place to hand over, so nothing is removed.
  if (cell < 1) return;
  std::shared_ptr<MData> keep = Keep(me);  // lives until the context lets go of it
  // The cell is emptied before the newcomer is placed in it, and the script loses its "me" so that
  // it can't go on acting for the removed actor.
  RemoveActorAt(cell, me);
  ectx.RemoveNamespace("me");
  const std::string id = n >= 1 ? cmd.StrArg(0).value_or("") : "";
  // Without an id the command is a plain removal.
  if (id.empty()) return;
  PlaceActorAt(cell, id, {});
  // The rest of the script carries on as the new actor, provided one was really placed.
  if (MActor* now = ActorAtGridPosition(cell)) ectx.AddNamespace("me", Keep(now));
}

void CombatManager::LoopOverTargets(MEvalContext& ectx, MCommand& cmd) {
  const int n = cmd.argCount();
  if (n != 1) ScriptError("Command [" + Name(cmd) + "] expects a script label, got [" + Raw(cmd) + "]");
  if (n < 1) return;
  const std::string label = cmd.StrArg(0).value_or("");
  std::shared_ptr<MData> target = Keep(ectx.GetNamespace("target"));
  if (!target) return;
  // The targets are gathered and held before a script runs, so changes to the roster inside the
  // loop neither alter the list nor free an entry.
  std::vector<std::shared_ptr<MData>> each;
  if (target->GetBool(KEY_TARGET_IS_MULTIPLE, false)) {
    for (const std::string& id : target->GetArray("name"))
      if (MActor* a = PlacedActor(id)) each.push_back(Keep(a));
  } else if (dynamic_cast<MActor*>(target.get())) {
    each.push_back(target);
  }
  engine::Ref<CombatManager> self(this);
  for (const std::shared_ptr<MData>& t : each) {
    // Each run gets its own child context, so setting "target" there leaves the caller's target
    // alone.
    std::shared_ptr<MEvalContext> child = ectx.CloneChild();
    // Commands in the child come back to this manager through a Ref, and count as not handled once
    // it is gone.
    child->handleCommand = [self](MEvalContext& ctx, MCommand& c) {
      CombatManager* cm = self.get();
      return cm && cm->HandleCommand(ctx, c);
    };
    child->AddNamespace("target", t);
    ScriptContext ctx(ectx.strScriptContext, child);
    if (!ctx.isError) ctx.RunState(label);
    // The script just run may have ended the manager, and then no member may be touched, not even
    // the flag below.
    if (!self.get()) return;
  }
  m_fTargetDirty = true;
}
