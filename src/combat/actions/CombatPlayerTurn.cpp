// The player's turn in a fight: the action bar of skill and item buttons built for the acting
// combatant, the action-points line, the DO IT button with its caption, cost and availability,
// the bar's keys (selection and DO IT) and the keyboard target cursor, and the running of the
// chosen action, which queues the skill's or item's script against the target.

#include <algorithm>

#include "app/input/Controls.h"
#include "app/input/NavDirection.h"
#include "combat/actions/CombatActionButton.h"
#include "combat/actions/CombatActionGrid.h"
#include "combat/fight/CombatManager.h"
#include "data/keys/Key.h"
#include "data/player/MPlayer.h"
#include "data/records/MActor.h"
#include "data/records/MItem.h"
#include "data/records/MSkill.h"
#include "data/store/ModelManager.h"
#include "data/text/NumberText.h"
#include "engine/Log.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "script/MCommand.h"
#include "script/MEvalContext.h"
#include "world/WaaServices.h"

namespace {

// Replaces every {0}, then every {1}. The search resumes after the inserted value, so a value that
// contains its own token cannot loop forever; a {1} inside a0 is still replaced by the second
// pass.
std::string Format(std::string text, const std::string& a0, const std::string& a1 = "") {
  for (const auto& [token, value] : {std::pair<std::string, const std::string&>{"{0}", a0}, {"{1}", a1}})
    for (size_t at = text.find(token); at != std::string::npos; at = text.find(token, at + value.size()))
      text.replace(at, token.size(), value);
  return text;
}

void Show(engine::GameObject* go, bool f) {
  if (go) go->SetActive(f);
}

void SetText(engine::Text* text, const std::string& value) {
  if (text) text->SetText(value);
}

// Entries are not trimmed, and "a,,b" yields an empty middle entry, which is then looked up as a
// skill id like the others.
std::vector<std::string> SplitCommas(const std::string& text) {
  std::vector<std::string> out;
  if (text.empty()) return out;
  size_t start = 0;
  for (;;) {
    const size_t comma = text.find(',', start);
    out.push_back(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
    if (comma == std::string::npos) return out;
    start = comma + 1;
  }
}

// The "icon" of the item in a gear slot, none when nothing with an icon is worn there.
std::optional<std::string> GearIcon(const std::string& slot) {
  MItem* item = MPlayer::instance().ItemGetGear(slot);
  std::optional<std::string> icon = item ? item->GetString("icon", std::nullopt) : std::nullopt;
  // An empty icon counts as none, so the caller falls back to the skill's own icon.
  if (icon && icon->empty()) icon.reset();
  return icon;
}

// Cells count from 1, so the 0 that SelectPreviousTarget reads for an actor without a grid
// position is rejected here.
bool FIsValidCell(int32_t cell) { return cell >= 1 && cell <= CombatManager::LAST_GRIDPOS; }

}  // namespace

void CombatManager::ReflectActionBar(engine::Reflector& r) {
  r.Ref("playerActionGroup", playerActionGroup);
  r.Ref("skillActionGrid", skillActionGrid);
  r.Ref("itemActionGrid", itemActionGrid);
  r.Ref("itemsLabel", itemsLabel);
  r.Ref("totalApText", totalApText);
  r.Field("totalApFormat", totalApFormat);
  r.Field("noApFormat", noApFormat);
  r.Ref("doItButton", doItButton);
  r.Ref("doItButtonActionText", doItButtonActionText);
  r.Field("doItButtonDefaultActionText", doItButtonDefaultActionText);
  r.Ref("doItButtonApText", doItButtonApText);
  r.Field("doItButtonApCost", doItButtonApCost);
  r.Ref("doItButtonFirstThreeFights", doItButtonFirstThreeFights);
  r.Ref("doItDisabledOverlay", doItDisabledOverlay);
  r.Ref("actionDescriptionText", actionDescriptionText);
  r.Handler("OnDoItButton", &CombatManager::OnDoItButton);
  r.Handler("OnEndCombatButton", &CombatManager::OnEndCombatButton);
}

// ---- Building the bar --------------------------------------------------------------------------

void CombatManager::ClearOptions() {
  // The grids detach and destroy their buttons first; ClearAll then empties the static list, which
  // SetupActionButtons later searches for the previous action.
  if (CombatActionGrid* grid = skillActionGrid.get()) grid->Clear();
  if (CombatActionGrid* grid = itemActionGrid.get()) grid->Clear();
  CombatActionButton::ClearAll();
}

// Disabled buttons count as well, since only the children of the two grids are counted.
bool CombatManager::haveOptions() const {
  const CombatActionGrid* skills = skillActionGrid.get();
  const CombatActionGrid* items = itemActionGrid.get();
  return (skills && skills->actionCount() > 0) || (items && items->actionCount() > 0);
}

// Rebuilds the bar from nothing: old buttons go first, then items and skills are added, the skills
// are sorted, and one button is selected. A null actor leaves the bar empty. The player gets
// inventory items and learned skills; any other actor gets only the skills named in its "skills"
// text.
void CombatManager::SetupActionButtons(MActor* actorCur) {
  ClearOptions();
  if (!actorCur) return;
  // Written by OnDoItButton, so the action used last is selected again when the bar is rebuilt.
  const std::optional<std::string> prev = actorCur->GetString(KEY_PREVIOUS_ACTION, std::nullopt);
  engine::Ref<CombatManager> self(this);
  // The callbacks hold the actor weakly, so a button does not keep it alive; if it is gone, the
  // once mark is skipped.
  std::weak_ptr<MData> wActor = Keep(actorCur);
  auto onSelect = [self](CombatActionButton* cab) {
    if (CombatManager* cm = self.get()) cm->OnCombatActionButton(cab);
  };
  // A skill's do handler: a once-per-fight skill marks the actor first.
  auto doSkill = [self, wActor](std::string skillId, bool once, std::string script, MData* ench) {
    // ench is captured as a raw pointer into the skill's level data, so that data must outlive the
    // button. The script text is captured by value.
    return [self, wActor, skillId, once, script, ench] {
      CombatManager* cm = self.get();
      if (!cm) return;
      // The mark is set before the script is queued, and addSkill reads the same key at the next
      // rebuild to add the button disabled.
      if (once)
        if (std::shared_ptr<MData> actor = wActor.lock()) actor->SetBool(KEY_PREFIX_USE_ONCE + skillId, true);
      cm->OnDoSkill(script, ench);
    };
  };
  CombatActionGrid* skills = skillActionGrid.get();
  CombatActionGrid* items = itemActionGrid.get();

  // Adds nothing when the level does not exist or has no script, since the button would have
  // nothing to run.
  auto addSkill = [&](MSkill& skill, const std::string& id, int32_t level, int32_t apDefault, const std::optional<std::string>& icon) {
    MSkill::MLevel* lvl = skill.Level(level);
    if (!lvl || !skills) return;
    std::optional<std::string> script = skill.GetStringAtLevel(level, "script", std::nullopt);
    if (!script || script->empty()) return;
    // The default applies only when the skill gives no cost: 0 for the player's skills, 1 for
    // those of other actors.
    const int32_t apcost = skill.GetIntAtLevel(level, "apcost", apDefault);
    const bool once = skill.GetBoolAtLevel(level, "once", false);
    const bool enabled = !once || !actorCur->GetBool(KEY_PREFIX_USE_ONCE + id, false);
    MData* ench = lvl->enchantments.get();
    CombatActionButton* cab = skills->AddAction(onSelect, doSkill(id, once, *script, ench), icon.value_or(""), enabled);
    if (!cab) return;
    // These must be set before the sort and the selection below: both match on action_id, and
    // SelectPreviousTarget reads skill and level.
    cab->skill = &skill;
    cab->level = level;
    cab->action_id = id;
    cab->apCost = apcost;
  };

  if (actorCur->isPlayer) {
    MPlayer& player = MPlayer::instance();
    if (items)
      for (auto& [invid, item] : player.items) {
        if (!item) continue;
        std::string slot = item->GetStr("slot", "");
        // Lowercased before the comparison, so "CombatItem" in the data matches too.
        std::transform(slot.begin(), slot.end(), slot.begin(), [](unsigned char c) { return std::tolower(c); });
        if (slot != "combatitem") continue;
        // The callback owns a share of the item, so it can still be used after the inventory entry
        // is gone.
        std::shared_ptr<MItem> kept = item;
        auto onDo = [self, kept] {
          if (CombatManager* cm = self.get()) cm->OnDoUseItem(kept);
        };
        CombatActionButton* cab = items->AddAction(onSelect, onDo, item->GetStr("icon", ""), true);
        if (!cab) continue;
        cab->item(kept);
        cab->action_id = item->id;
        cab->apCost = 0;
      }
    // A copy: nothing here changes the skills, but the list is the player's own.
    const std::vector<std::pair<std::string, int32_t>> list(player.skills.begin(), player.skills.end());
    for (const auto& [id, level] : list) {
      MSkill* skill = ModelManager::GetSkill(id);
      if (!skill || !skill->isCombat() || !skill->Level(level)) continue;
      std::optional<std::string> icon;
      // The two basic attacks show the worn weapon or pistol; with no such gear icon, the skill's
      // icon for this level is used.
      if (id == CombatActionGrid::BASIC_MELEE) icon = GearIcon("weapon");
      if (id == CombatActionGrid::BASIC_RANGED) icon = GearIcon("pistol");
      if (!icon) icon = skill->StrIcon(level);
      addSkill(*skill, id, level, 0, icon);
    }
  } else {
    // These actors use every skill at level 1, and unlike the player's list this one is not
    // filtered by isCombat.
    for (const std::string& id : SplitCommas(actorCur->GetStr("skills", ""))) {
      MSkill* skill = ModelManager::GetSkill(id);
      if (!skill || !skill->Level(1)) continue;
      addSkill(*skill, id, 1, 1, skill->StrIcon(1));
    }
  }
  // Sorting comes before the choice below because firstButton returns whichever child is in front.
  if (skills) skills->AutoSortCombatSkills();

  // The search does not stop at a match, so the last created button with that id wins: a skill
  // over an item, as items are added first. Otherwise the first skill is taken, then the first
  // item.
  CombatActionButton* select = nullptr;
  if (prev)
    for (const engine::Ref<CombatActionButton>& ref : CombatActionButton::all())
      if (CombatActionButton* cab = ref.get(); cab && cab->action_id == *prev) select = cab;
  if (!select && skills) select = skills->firstButton();
  if (!select && items) select = items->firstButton();
  if (select) CombatActionButton::SetSelected(select);
}

// ---- Selection and the DO IT button ------------------------------------------------------------

void CombatManager::OnCombatActionButton(CombatActionButton* cab) {
  // Shows the action with its present state, then picks a fitting target. If that changes the
  // cell, the target is marked dirty; AfterTargetRefresh recomputes the states and fills the DO IT
  // button again.
  UpdateCombatAction(cab);
  SelectPreviousTarget(cab);
}

void CombatManager::UpdateCombatAction(CombatActionButton* cab) {
  if (!cab) return;
  SetupDoItButton(cab->buttonText, cab->description, cab->apCost, cab->isEnabled() && !cab->fDisallowedByScript());
}

void CombatManager::SetupDoItButton(const std::optional<std::string>& strButtonText,
                                    const std::optional<std::string>& strAction, int32_t apCost, bool fAvailable) {
  // Kept in members so that UpdateDoItButton can redraw later without a button at hand, as
  // AfterTargetRefresh does when nothing is selected.
  m_strTextDoIt = strButtonText;
  m_strActionDoIt = strAction;
  m_apCostDoIt = apCost;
  m_fAvailableDoIt = fAvailable;
  UpdateDoItButton();
}

void CombatManager::UpdateDoItButton() {
  if (engine::Button* button = doItButton.get()) button->SetInteractable(m_fAvailableDoIt);
  if (engine::Image* overlay = doItDisabledOverlay.get()) overlay->gameObject().SetActive(!m_fAvailableDoIt);
  // Outside PlayerInput only the availability is updated and the description cleared. The caption
  // is left alone, which lets the "WAIT" set by ShowActionBarForState stay.
  if (m_state != State::PlayerInput) {
    SetText(actionDescriptionText.get(), "");
    return;
  }
  MActor* cur = actorCur();
  if (engine::Text* ap = doItButtonApText.get()) {
    // The cost is hidden when it is 0, while the help object is shown, and for a non-player whose
    // maximum is below 2. A non-player with maxap 1 and cost 1 therefore shows no cost.
    const bool fShow = !m_fShowDoItHelp && cur && (cur->isPlayer || cur->maxap() >= 2) && m_apCostDoIt != 0;
    ap->gameObject().SetActive(fShow);
    if (fShow) ap->SetText(Format(doItButtonApCost, NumberText::FormatInt(m_apCostDoIt)));
  }
  Show(doItButtonFirstThreeFights.get(), m_fShowDoItHelp);
  // The player's target is whoever stands on the cursor cell, null if it is empty; for other
  // actors it is the stored target.
  MData* target = cur && cur->isPlayer ? ActorAtGridPosition(m_gridposPlayerTarget) : m_dataTarget.get();
  // Must come before the two MadlibString calls and stay in scope until both are done, as they
  // expand text for this actor and target.
  MEvalContextPusher push(EctxPrepare(cur, target));
  if (engine::Text* caption = doItButtonActionText.get())
    caption->SetText(MCommand::MadlibString(m_strTextDoIt ? *m_strTextDoIt : doItButtonDefaultActionText));
  SetText(actionDescriptionText.get(), m_strActionDoIt ? MCommand::MadlibString(*m_strActionDoIt) : std::string());
}

// Shared by the click and the key. FTakePlayerAction is tested last, so it is called only once the
// state, the availability and the empty queue have all passed.
void CombatManager::OnDoItButton() {
  CombatActionButton* cab = CombatActionButton::selected();
  if (!cab) {
    engine::Log::Error("The player clicked \"DO IT\", but there's no combat action selection. This should not happen!");
    return;
  }
  // The bar is clickable only in PlayerInput; a click that reaches it elsewhere does nothing, and a
  // click and a key in one frame act once: the first choice is already queued.
  if (m_state != State::PlayerInput || !m_fAvailableDoIt || !FIsEventQueueEmpty() || !FTakePlayerAction()) return;
  // Stored before the action runs, for SetupActionButtons to find at the next rebuild.
  if (MActor* cur = actorCur()) cur->SetString(KEY_PREVIOUS_ACTION, cab->action_id);
  if (cab->actionDo) cab->actionDo();
}

void CombatManager::OnDoSkill(const std::string& strScript, MData* dataContext) {
  // An occupied cursor cell replaces the stored target; an empty one leaves the earlier target in
  // place for the script.
  if (MActor* onCell = ActorAtGridPosition(m_gridposPlayerTarget)) m_dataTarget = Keep(onCell);
  QueueScript(strScript, actorCur(), m_dataTarget.get(), std::string("skill"), dataContext);
}

void CombatManager::OnDoUseItem(const std::shared_ptr<MItem>& item) {
  if (!item) return;
  if (MActor* onCell = ActorAtGridPosition(m_gridposPlayerTarget)) m_dataTarget = Keep(onCell);
  std::string category = item->GetStr("category", "");
  std::transform(category.begin(), category.end(), category.begin(), [](unsigned char c) { return std::tolower(c); });
  // Only consumables are used up, one per use; an item of any other category stays in the
  // inventory.
  if (category == "consumable") MPlayer::instance().RemoveItem(item->invid(), 1);
  // The queued context owns the item record: using up the last one takes it from the inventory
  // before its script runs.
  std::shared_ptr<MEvalContext> ectx = EctxPrepare(actorCur(), m_dataTarget.get());
  // Lets the script reach the item under the name "item"; it has to be added before the context is
  // queued.
  ectx->AddNamespace("item", std::static_pointer_cast<MData>(item));
  QueueScript(item->GetStr("script", ""), ectx);
}

// ---- Targets -----------------------------------------------------------------------------------

void CombatManager::SelectPreviousTarget(CombatActionButton* cab) {
  // Tries three choices in order: the current cell if it is on the right side and allowed, the
  // cell last used with this action, then the default target. If none fits, the cursor stays where
  // it is.
  MActor* cur = actorCur();
  if (!cur || !cab) return;
  bool friendly = false;
  if (cab->skill)
    friendly = cab->skill->GetBoolAtLevel(cab->level, "friendly", false);
  else if (MItem* item = cab->item())
    friendly = item->GetBool("friendly", false);
  const bool fSidePlayer = FTargetSidePlayer(friendly);
  // Cells below FIRST_ENEMY_GRIDPOS are the player's side, the rest the enemy's, so an allowed
  // target on the wrong side is not kept.
  auto onSide = [fSidePlayer](int32_t cell) { return (cell < FIRST_ENEMY_GRIDPOS) == fSidePlayer; };
  const int32_t before = m_gridposPlayerTarget;
  if (FIsValidCell(before) && onSide(before))
    if (MActor* there = ActorAtGridPosition(before); there && cab->FIsTargetOK(cur, there)) return;
  const int32_t prev = cur->GetPreviousTarget(cab->action_id);
  if (FIsValidCell(prev) && cab->FIsTargetOK(cur, ActorAtGridPosition(prev))) {
    m_gridposPlayerTarget = prev;
  } else if (MActor* def = ActorDefaultTarget(friendly)) {
    const int32_t cell = def->GetInt(KEY_GRID_POSITION, 0);
    if (FIsValidCell(cell)) m_gridposPlayerTarget = cell;
  }
  // Marked only on a real change, so choosing another action with the same target causes no
  // refresh.
  if (m_gridposPlayerTarget != before) m_fTargetDirty = true;
}

// Button states are recomputed first, because UpdateCombatAction copies the caption, description
// and availability from the selected button.
void CombatManager::AfterTargetRefresh() {
  MActor* cur = actorCur();
  if (m_state == State::PlayerInput) {
    // For an actor the player does not control, the cursor cell is ignored and the buttons are
    // updated without a target.
    MData* target = cur && cur->isPlayerControlled() ? ActorAtGridPosition(m_gridposPlayerTarget) : nullptr;
    CombatActionButton::UpdateAllStates(cur, dynamic_cast<MActor*>(target) ? target : nullptr);
  }
  if (CombatActionButton* cab = CombatActionButton::selected()) {
    // Remembered per action, so each skill or item returns to its own last cell in
    // SelectPreviousTarget.
    if (cur) cur->SetPreviousTarget(cab->action_id, m_gridposPlayerTarget);
    UpdateCombatAction(cab);
  } else {
    UpdateDoItButton();
  }
}

// ---- The bar in each state ---------------------------------------------------------------------

void CombatManager::ShowActionBarForState() {
  if (engine::Text* label = itemsLabel.get()) {
    engine::Color c = label->color();
    const CombatActionGrid* items = itemActionGrid.get();
    // The label is dimmed to half when there are no items to use.
    c.a = items && items->actionCount() > 0 ? 1.0f : 0.5f;
    label->SetColor(c);
  }
  if (engine::CanvasGroup* group = playerActionGroup.get()) {
    const bool fInput = m_state == State::PlayerInput;
    group->alpha = fInput ? 1.0f : 0.5f;
    group->interactable = fInput;
    group->blocksRaycasts = fInput;
    // The group's interactable flag has just changed, so each control beneath it has to refresh
    // its tint.
    for (engine::Selectable* s : group->GetComponentsInChildren<engine::Selectable>(true)) s->UpdateTint();
  }
  if (m_state == State::ReadyToStart) {
    // UpdateDoItButton writes no caption in this state, so it is set here, and the cost is hidden
    // with it.
    SetText(doItButtonActionText.get(), "WAIT");
    if (engine::Text* ap = doItButtonApText.get()) ap->gameObject().SetActive(false);
  }
}

void CombatManager::UpdateApLine(MActor* actor) {
  engine::Text* line = totalApText.get();
  if (!line || !actor) return;
  // The line is shown for the player at any maximum, but for others only when they can have more
  // than one point.
  line->gameObject().SetActive(actor->isPlayer || actor->maxap() > 1);
  const int32_t ap = actor->ap();
  // The second value is a plural ending: 1 point passes "" and 3 points pass "s". At 0 or below,
  // noApFormat is shown as it stands.
  line->SetText(ap <= 0 ? noApFormat : Format(totalApFormat, NumberText::FormatInt(ap), ap == 1 ? "" : "s"));
}

// Takes one direction per call; with several keys down, left beats right, then down, then up. The
// move comes before the DO IT key, so OnDoItButton reads the selection as it stands after the
// move.
void CombatManager::UpdateActionBarKeys() {
  const Controls::InputProxy& keys = Controls::ui();
  NavDirection dir = NavDirection::None;
  if (keys.GetKeyDown(Key::Combat_Action_Left)) dir = NavDirection::Left;
  else if (keys.GetKeyDown(Key::Combat_Action_Right)) dir = NavDirection::Right;
  else if (keys.GetKeyDown(Key::Combat_Action_Down)) dir = NavDirection::Down;
  else if (keys.GetKeyDown(Key::Combat_Action_Up)) dir = NavDirection::Up;
  CombatActionGrid::TryNavigate(dir);
  engine::Button* button = doItButton.get();
  // Without a button object, the stored availability decides whether the key works.
  const bool fInteractable = button ? button->IsInteractable() : m_fAvailableDoIt;
  if (fInteractable && keys.GetKeyDown(Key::Combat_Action)) OnDoItButton();
}

void CombatManager::RefreshOptions() {
  WaaServices& waa = WaaServices::Instance();
  for (const auto& [cell, tile] : m_mpGridposGridtile)
    if (engine::GameObject* go = tile.get()) waa.RefreshGridTileVisibility(*go);
}
