// How the fight shows its target: the pooled markers on targeted cells, the flag on targeted
// actors, the description of the target (from the "ui_desctarget" script or a text of its
// stats), the player's keyboard target cursor, and the end panel.

#include <algorithm>

#include "app/input/Controls.h"
#include "combat/fight/CombatManager.h"
#include "data/keys/Key.h"
#include "data/records/MActor.h"
#include "data/text/NumberText.h"
#include "engine/core/GameObject.h"
#include "engine/core/Template.h"
#include "engine/ui/Text.h"
#include "script/MCommand.h"
#include "script/MEvalContext.h"
#include "script/ScriptContext.h"
#include "world/WaaServices.h"

namespace {

void ScriptError(const std::string& text) { MEvalContext::LogErrorStatic(text); }

}  // namespace

// ---- Markers -----------------------------------------------------------------------------------

std::vector<int32_t> CombatManager::targetIndicatorCells() const {
  // A map entry can outlive its marker object, so cells whose reference has gone dead are left
  // out.
  std::vector<int32_t> cells;
  for (const auto& [cell, indicator] : m_mpGridposGobjTargetIndicator)
    if (indicator.get()) cells.push_back(cell);
  return cells;
}

engine::GameObject* CombatManager::TargetIndicator(int32_t gridpos) const {
  auto it = m_mpGridposGobjTargetIndicator.find(gridpos);
  return it == m_mpGridposGobjTargetIndicator.end() ? nullptr : it->second.get();
}

// Puts a marker on a cell, taking the first that is available: the one already there, a hidden one
// from the pool, or a new instance of the prefab. With none of these the cell stays unmarked.
// Targeting the same cell twice therefore uses one marker.
void CombatManager::TargetGridpos(int32_t gridpos) {
  if (!FIsValidGridpos(gridpos)) {
    ScriptError("can't target invalid grid position [" + NumberText::FormatInt(gridpos) + "]!");
    return;
  }
  engine::GameObject* indicator = TargetIndicator(gridpos);
  if (!indicator) {
    // Pooled references may have died since they were hidden, so dead ones are popped and dropped
    // until a live one turns up or the pool is empty.
    while (!indicator && !m_aryGobjTargetDisplayHidden.empty()) {
      indicator = m_aryGobjTargetDisplayHidden.back().get();
      m_aryGobjTargetDisplayHidden.pop_back();
    }
    WaaServices& waa = WaaServices::Instance();
    if (!indicator && targetIndicatorPrefab) indicator = engine::Instantiate(*targetIndicatorPrefab, waa.ElementParent());
    if (!indicator) return;
    m_mpGridposGobjTargetIndicator[gridpos] = engine::Ref<engine::GameObject>(indicator);
    // A reused marker still stands at its former cell and has to be moved. If the tile or its
    // stand position can't be found, the marker keeps the position it had.
    if (engine::GameObject* tile = GridTileObject(gridpos))
      if (std::optional<engine::Vec3> stand = waa.GridTileStandPosition(*tile)) indicator->transform().SetPosition(*stand);
  }
  // Markers from the pool were deactivated by ClearTargetDisplay, so they show only after this.
  indicator->SetActive(true);
}

void CombatManager::TargetActor(MActor& actor) { actor.SetBool(KEY_IS_TARGET_ACTOR, true); }

void CombatManager::ClearTargetDisplay() {
  // Both sides are swept, because the flag sits on the actors themselves and there is no separate
  // list of who carries it.
  for (const auto* side : {&m_aryActorPlayerSide, &m_aryActorEnemySide})
    for (const std::shared_ptr<MActor>& a : *side) a->RemoveKey(KEY_IS_TARGET_ACTOR);
  for (auto& [cell, ref] : m_mpGridposGobjTargetIndicator)
    if (engine::GameObject* indicator = ref.get()) {
      indicator->SetActive(false);
      m_aryGobjTargetDisplayHidden.push_back(ref);
    }
  m_mpGridposGobjTargetIndicator.clear();
}

// ---- Description -------------------------------------------------------------------------------

std::string CombatManager::StrDescribeTarget(const std::string& strScript, MActor* actorMe, MData* dataTarget) {
  // The script may destroy the manager while it runs. This weak handle lets the command handler
  // and the code after the run notice that, instead of touching members of a dead object.
  engine::Ref<CombatManager> self(this);
  std::shared_ptr<MEvalContext> ectx = EctxPrepare(actorMe, dataTarget, [self](MEvalContext& ctx, MCommand& cmd) {
    CombatManager* cm = self.get();
    return !cm || cm->HandleCommandButtonDescription(ctx, cmd);
  });
  // SAY commands collect in this member, so it starts empty and is emptied again at the end; text
  // from one description can't leak into the next.
  m_strbButtonDescription.reset();
  bool fFailed = false;
  {
    ScriptContext ctx(strScript, ectx);
    if (ctx.isError)
      fFailed = true;
    else
      ctx.Run();
    fFailed = fFailed || ctx.isError;
  }
  if (!self.get()) return {};
  if (fFailed) {
    const std::string error = "Error running target description script [" + strScript + "]";
    // Text said before the failure is kept, with the error appended directly after it.
    m_strbButtonDescription = m_strbButtonDescription ? *m_strbButtonDescription + error : error;
  }
  std::string text = m_strbButtonDescription.value_or("");
  m_strbButtonDescription.reset();
  return text;
}

bool CombatManager::HandleCommandButtonDescription(MEvalContext&, MCommand& cmd) {
  if (cmd.op == MCommand::SAY) {
    const std::string say = cmd.StrArgSay();
    // Lines are joined by a newline only from the second on: saying "A" and then "B" gives "A\nB".
    if (m_strbButtonDescription)
      *m_strbButtonDescription += "\n" + say;
    else
      m_strbButtonDescription = say;
    return true;
  }
  ScriptError("Unhandled script command [" + cmd.ToString() + "]!");
  return true;
}

// ---- Refresh -----------------------------------------------------------------------------------

void CombatManager::ClearTargets() {
  m_dataTarget.reset();
  m_dataTargetShown.reset();
  ClearTargetDisplay();
}

void CombatManager::UpdateTargets() {
  // The display is cleared, not the manager's target: a target lasts until the next TARGET or
  // the next action, so a script may target, wait and then act on it.
  ClearTargetDisplay();
  MData* target = m_dataTargetShown.get();
  MActor* cur = actorCur();
  // While a player-controlled actor has the turn, the cursor decides what is shown: the actor
  // under it replaces m_dataTargetShown, and an empty cell is marked by itself. On other turns the
  // shown target gets its flag and description but no cell markers.
  const bool fMark = cur && cur->isPlayerControlled();
  if (fMark) {
    target = ActorAtGridPosition(m_gridposPlayerTarget);
    if (!target) TargetGridpos(m_gridposPlayerTarget);
  }
  std::string text;
  // A multiple target is a record whose "name" array lists actor ids. Ids that match no placed
  // actor are skipped. This test must precede the cast, which handles a single actor.
  if (target && target->GetBool(KEY_TARGET_IS_MULTIPLE, false)) {
    for (const std::string& id : target->GetArray("name"))
      if (MActor* a = PlacedActor(id)) {
        TargetActor(*a);
        if (fMark) TargetGridpos(a->GetInt(KEY_GRID_POSITION, 0));
      }
    text = "Multiple targets";
  } else if (auto* a = dynamic_cast<MActor*>(target)) {
    TargetActor(*a);
    if (fMark) TargetGridpos(a->GetInt(KEY_GRID_POSITION, 0));
    text = StrDescribeTarget(DESCRIBE_TARGET_SCRIPT, cur, a);
    // The built-in text is used only when the script said nothing; a failed script yields its
    // error message and so never gets here. Corpses are tested first, so a dead creature shows no
    // stats.
    if (text.empty()) {
      if (a->isCorpse())
        text = a->name() + " (a corpse)";
      else if (a->isAnimate())
        text = a->name() + "\n\nmus: " + NumberText::FormatInt(a->muscle()) + "\nmyst: " +
               NumberText::FormatInt(a->mysticality()) + "\nmox: " + NumberText::FormatInt(a->moxie()) +
               "\nhp: " + NumberText::FormatInt(a->hp());
      else
        text = a->name() + "\n\n(an object)";
      text = MCommand::MadlibString(text);
    }
  } else if (m_state == State::PlayerInput) {
    text = "No target";
  }
  m_strTargetDescription = text;
  if (engine::Text* shown = targetDescriptionText.get()) shown->SetText(text);
}

// ---- The keyboard target cursor ----------------------------------------------------------------

int32_t CombatManager::GridposMoved(int32_t gridpos, int32_t dx, int32_t dy) {
  // Cells 1 to 9 form the left 3x3 block and 10 to 18 the right one, numbered row by row; together
  // they are treated as a board six wide and three high. Cell 6 has t = 5, so x = 2 and y = 1; one
  // step right gives x = 3, and 3 * 1 + 3 + 7 = 13, the first cell of the right block's middle
  // row. Moves past an edge are clamped, not wrapped.
  const int32_t t = gridpos - 1;
  int32_t x = t < 9 ? t % 3 : t % 3 + 3;
  int32_t y = t < 9 ? t / 3 : t / 3 - 3;
  x = std::clamp(x + dx, 0, 5);
  y = std::clamp(y + dy, 0, 2);
  return x < 3 ? 3 * y + x + 1 : 3 * y + x + 7;
}

int32_t CombatManager::GridposNextAccepted(int32_t gridpos, const std::function<bool(MActor*)>& fIsTargetOK) const {
  if (!fIsTargetOK) return gridpos;
  int32_t cell = gridpos;
  // Starts after the given cell and wraps from LAST_GRIDPOS to 1, so a valid starting cell is
  // tried last. If no actor is accepted, the cursor stays where it is.
  for (int32_t i = 0; i < LAST_GRIDPOS; ++i) {
    cell = cell >= LAST_GRIDPOS || cell < 1 ? 1 : cell + 1;
    if (MActor* a = ActorAtGridPosition(cell); a && fIsTargetOK(a)) return cell;
  }
  return gridpos;
}

void CombatManager::UpdateTargetCursor(const std::function<bool(MActor*)>& fIsTargetOK) {
  const Controls::InputProxy& ui = Controls::ui();
  // Opposite keys pressed in the same frame cancel out, and two perpendicular ones move
  // diagonally.
  int32_t dx = 0, dy = 0;
  if (ui.GetKeyDown(Key::Combat_Target_Left)) dx -= 1;
  if (ui.GetKeyDown(Key::Combat_Target_Right)) dx += 1;
  if (ui.GetKeyDown(Key::Combat_Target_Up)) dy -= 1;
  if (ui.GetKeyDown(Key::Combat_Target_Down)) dy += 1;
  int32_t cell = dx || dy ? GridposMoved(m_gridposPlayerTarget, dx, dy) : m_gridposPlayerTarget;
  // The search starts from the cell already moved to, so an arrow and Next in one frame both
  // count.
  if (ui.GetKeyDown(Key::Combat_Target_Next)) cell = GridposNextAccepted(cell, fIsTargetOK);
  if (cell != m_gridposPlayerTarget) {
    m_gridposPlayerTarget = cell;
    m_fTargetDirty = true;
  }
}

bool CombatManager::FTakePlayerAction() {
  // Grants one action per player input: the first caller gets true, and later callers get false
  // while the flag stays set.
  if (m_state != State::PlayerInput || m_fPlayerActionTaken) return false;
  m_fPlayerActionTaken = true;
  return true;
}

// ---- The end panel -----------------------------------------------------------------------------

void CombatManager::ShowEndPanel(bool fShow) {
  for (const engine::Ref<engine::GameObject>& ref : endCombatHide)
    if (engine::GameObject* go = ref.get()) go->SetActive(!fShow);
  if (engine::GameObject* panel = endCombat.get()) panel->SetActive(fShow);
  // When hiding, the win and lose parts keep their state; the next showing sets both again. A
  // result that is neither Won nor Lost shows the panel with both off.
  if (!fShow) return;
  if (engine::GameObject* won = endCombatWin.get()) won->SetActive(m_combatresult == CombatResult::Won);
  if (engine::GameObject* lost = endCombatLose.get()) lost->SetActive(m_combatresult == CombatResult::Lost);
}
