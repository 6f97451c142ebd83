/*
 * Builds the rows of a list from the player record and turns clicks into selection changes and
 * skill upgrades. A row reports its clicks through events to the list that made it; the list
 * updates the one selection shared by the lists and passes the news on through its own events.
 * Awake has to run before Fill, since it sets the type by which Fill picks rows. Whatever a row
 * shows is redrawn from its fields by UpdateInfo, which also reads the shared upgrade flag and the
 * player's XP.
 */
#include "menus/charsheet/SkillListing.h"

#include <algorithm>

#include "data/records/MEffect.h"
#include "data/player/MPlayer.h"
#include "data/records/MSkill.h"
#include "data/store/ModelManager.h"
#include "engine/Log.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/core/Resets.h"
#include "engine/core/Template.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"

namespace {

// Created on first use, so it is ready whatever order static objects are initialized in.
engine::Ref<SkillListingLine>& Selected() {
  static engine::Ref<SkillListingLine> s_sllSelected;
  return s_sllSelected;
}
// Initializing this constant is what registers the reset; its value is not read here.
const bool s_registeredReset = engine::Resets::Register(&SkillListing::Reset);

void SetText(engine::Ref<engine::Text>& text, const std::string& value) {
  if (engine::Text* t = text.get()) t->SetText(value);
}
void Show(engine::GameObject* go, bool f) {
  if (go) go->SetActive(f);
}

}  // namespace

bool SkillListingLine::upgradesEnabled = true;

namespace SkillListingDefs {

const char* Name(SkillType type) {
  switch (type) {
    case SkillType::Yourself: return "Yourself";
    case SkillType::Stats: return "Stats";
    case SkillType::CombatSkills: return "CombatSkills";
    case SkillType::Miscellaneous: return "Miscellaneous";
    case SkillType::Perks: return "Perks";
    case SkillType::Effects: return "Effects";
  }
  // Reached only by a number cast to the type that matches no enumerator.
  return "Yourself";
}

SkillType Clamped(int32_t stored, const std::string& where) {
  // A stored 9 becomes 5 (Effects) and -1 becomes 0 (Yourself).
  int32_t kept = std::clamp<int32_t>(stored, 0, SKILL_TYPE_COUNT - 1);
  if (kept != stored)
    engine::Log::Warning("Skill list type [" + std::to_string(stored) + "] of [" + where + "] is out of range; using [" +
                         Name(static_cast<SkillType>(kept)) + "]");
  return static_cast<SkillType>(kept);
}

}  // namespace SkillListingDefs

// --- SkillListing ------------------------------------------------------------------------------

SkillListingLine* SkillListing::selected() { return Selected().get(); }

// The highlight goes off while the row can still be reached, then the reference is cleared. No
// onSelectionChange is raised.
void SkillListing::DeselectAll() {
  if (SkillListingLine* line = Selected().get()) line->SetHighlighted(false);
  Selected() = nullptr;
}

// Drops the selection without touching the row, unlike DeselectAll.
void SkillListing::Reset() {
  Selected() = nullptr;
  SkillListingLine::upgradesEnabled = true;
}

SkillListingLine* SkillListing::FirstLine() const {
  for (const auto& line : m_lines)
    if (line.get()) return line.get();
  return nullptr;
}

SkillListingLine* SkillListing::AddLine() {
  if (!linePrefab) return nullptr;
  auto* line = engine::Instantiate<SkillListingLine>(*linePrefab, &transform(), false);
  if (!line) return nullptr;
  line->onClickHighlight.Subscribe([this](SkillListingLine* l) { OnHighlightLine(l); });
  line->onUpgrade.Subscribe([this](SkillListingLine* l) { OnUpgradeLine(l); });
  m_lines.push_back(line);
  return line;
}

void SkillListing::Fill() {
  if (m_fFilled) return;
  // Set before any row is made, so a second call adds nothing even if the first found no rows.
  m_fFilled = true;
  MPlayer& player = MPlayer::instance();
  // Has to precede the rows: Init draws each one at once, and UpdateInfo reads this flag.
  SkillListingLine::upgradesEnabled = !player.autoLevel();
  if (skillType == SkillType::Effects) {
    for (const auto& [id, count] : player.effects)
      if (MEffect* effect = ModelManager::GetEffect(id))
        if (SkillListingLine* line = AddLine()) line->Init(skillType, effect, count);
    return;
  }
  if (skillType == SkillType::Yourself) {
    if (SkillListingLine* line = AddLine()) line->Init(skillType);
    return;
  }
  for (const auto& [id, level] : player.skills) {
    MSkill* skill = ModelManager::GetSkill(id);
    // Whether a skill is hidden can depend on its level, so the level is passed along.
    if (!skill || skill->FIsNotOnCharacterSheet(level)) continue;
    // The first match wins, so each skill has exactly one kind: one that is both stat and combat
    // counts as Stats, and one that is none of the three as Miscellaneous.
    SkillType kind = skill->isStat()     ? SkillType::Stats
                     : skill->isCombat() ? SkillType::CombatSkills
                     : skill->isPerk()   ? SkillType::Perks
                                         : SkillType::Miscellaneous;
    if (kind != skillType) continue;
    if (SkillListingLine* line = AddLine())
      line->Init(skillType, skill, level, kind == SkillType::CombatSkills || kind == SkillType::Miscellaneous);
  }
}

void SkillListing::OnHighlightLine(SkillListingLine* line) {
  SkillListingLine* old = Selected().get();
  // Clicking the selected row again deselects it, and listeners then receive null. The shared
  // selection is updated before the event, so a handler that calls selected() sees the new state.
  SkillListingLine* now = old == line ? nullptr : line;
  if (old) old->SetHighlighted(false);
  Selected() = now;
  if (now) now->SetHighlighted(true);
  onSelectionChange.Invoke(now);
}

void SkillListing::Awake() { skillType = SkillListingDefs::Clamped(m_nSkillTypeStored, gameObject().name()); }

// The row has already paid, stored its level and redrawn itself by now.
void SkillListing::OnUpgradeLine(SkillListingLine*) { onStatChange.Invoke(); }

void SkillListing::Reflect(engine::Reflector& r) {
  // The raw number is reflected instead of skillType, so that Awake can clamp it first.
  r.Field("skillType", m_nSkillTypeStored);
  r.Asset("linePrefab", linePrefab);
  r.Event("onSelectionChange", onSelectionChange);
  r.Event("onStatChange", onStatChange);
}

// --- SkillListingLine --------------------------------------------------------------------------

void SkillListingLine::Awake() {
  if (engine::Button* b = upgradeButton.get()) b->onClick.Subscribe([this] { OnClickUpgrade(); });
  if (engine::Button* b = highlightButton.get()) b->onClick.Subscribe([this] { OnClickHighlight(); });
  Show(highlight.get(), false);
}

void SkillListingLine::Init(SkillType t) {
  type = t;
  m_skill = nullptr;
  m_effect = nullptr;
  m_level = 0;
  m_fShowMaxLevel = false;
  UpdateInfo();
}

// An effect's count is kept in the level field.
void SkillListingLine::Init(SkillType t, MEffect* effect, int32_t count) {
  type = t;
  m_skill = nullptr;
  m_effect = effect;
  m_level = count;
  m_fShowMaxLevel = false;
  UpdateInfo();
}

void SkillListingLine::Init(SkillType t, MSkill* skill, int32_t level, bool fShowMaxLevel) {
  type = t;
  m_skill = skill;
  m_effect = nullptr;
  m_level = level;
  m_fShowMaxLevel = fShowMaxLevel;
  UpdateInfo();
}

// Leaves the effect alone; UpdateInfo tests that first, so a row with an effect goes on showing
// it.
void SkillListingLine::SetSkill(MSkill* skill) {
  if (skill == m_skill) return;
  m_skill = skill;
  UpdateInfo();
}
void SkillListingLine::SetEffect(MEffect* effect) {
  if (effect == m_effect) return;
  m_effect = effect;
  UpdateInfo();
}
void SkillListingLine::SetLevel(int32_t level) {
  if (level == m_level) return;
  m_level = level;
  UpdateInfo();
}
void SkillListingLine::SetShowMaxLevel(bool f) {
  if (f == m_fShowMaxLevel) return;
  m_fShowMaxLevel = f;
  UpdateInfo();
}

// The highlight object's active state is the only record of this; there is no separate flag.
bool SkillListingLine::isHighlighted() const { return highlight.get() && highlight->activeSelf(); }
void SkillListingLine::SetHighlighted(bool f) { Show(highlight.get(), f); }

int32_t SkillListingLine::LevelCount() const { return m_skill ? static_cast<int32_t>(m_skill->levels.size()) : 99; }

// XpToUpgrade takes the level to be reached: with five levels, a row at 3 asks for the cost of 4,
// and a row at 5 returns 0.
int32_t SkillListingLine::NextCost() const {
  if (!m_skill || m_level >= LevelCount()) return 0;
  return m_skill->XpToUpgrade(m_level + 1);
}

void SkillListingLine::UpdateInfo() {
  engine::GameObject* derived = derivedLevelText.get() ? &derivedLevelText->gameObject() : nullptr;
  if (m_effect) {
    SetText(skillNameText, m_effect->name());
    // A single effect shows no number; two show "2".
    SetText(skillLevelText, m_level >= 2 ? std::to_string(m_level) : "");
    SetText(derivedLevelText, "");
    Show(upgradeParent.get(), false);
    return;
  }
  if (!m_skill) {
    SetText(skillNameText, SkillListingDefs::Name(type));
    SetText(skillLevelText, "");
    SetText(derivedLevelText, "");
    Show(upgradeParent.get(), false);
    return;
  }
  MPlayer& player = MPlayer::instance();
  SetText(skillNameText, m_skill->name());
  SetText(skillLevelText, m_fShowMaxLevel ? std::to_string(m_level) + "/" + std::to_string(LevelCount())
                                          : std::to_string(m_level));
  // The player may hold a value under the skill's own id. -1 stands for none, so a stored 0 still
  // shows as "(0)".
  int32_t derivedLevel = player.HasKey(m_skill->id) ? player.GetInt(m_skill->id, -1) : -1;
  if (derivedLevel >= 0) SetText(derivedLevelText, "(" + std::to_string(derivedLevel) + ")");
  Show(derived, derivedLevel >= 0);
  if (!upgradesEnabled) {
    Show(upgradeParent.get(), false);
    return;
  }
  Show(upgradeParent.get(), true);
  int32_t cost = NextCost();
  SetText(upgradeText, m_level < LevelCount() ? "(" + std::to_string(cost) + " xp)" : "");
  // With a cost of 200, 200 XP enables the button and 199 does not. At the top level the cost is
  // 0, which keeps it off.
  if (engine::Button* b = upgradeButton.get()) b->SetInteractable(cost > 0 && player.xp() >= cost);
}

void SkillListingLine::OnClickUpgrade() {
  // Checked again here because TryUpgrade can arrive without going through the button.
  if (!m_skill || m_level >= LevelCount()) return;
  MPlayer& player = MPlayer::instance();
  int32_t cost = m_skill->XpToUpgrade(m_level + 1);
  // A cost that is not positive marks a level that cannot be bought (the button is off for it).
  if (cost <= 0 || !player.FTryRemoveXP(cost)) return;
  // The level rises only once the XP is paid, and the player record is written before the event so
  // that listeners find the new level there.
  ++m_level;
  player.AddSkill(m_skill->id, m_level);
  UpdateInfo();
  onUpgrade.Invoke(this);
}

void SkillListingLine::Reflect(engine::Reflector& r) {
  r.Ref("skillNameText", skillNameText);
  r.Ref("skillLevelText", skillLevelText);
  r.Ref("derivedLevelText", derivedLevelText);
  r.Ref("upgradeText", upgradeText);
  r.Ref("upgradeParent", upgradeParent);
  r.Ref("upgradeButton", upgradeButton);
  r.Ref("highlightButton", highlightButton);
  r.Ref("highlight", highlight);
  r.Event("onClickHighlight", onClickHighlight);
  r.Event("onUpgrade", onUpgrade);
  r.Handler("TryUpgrade", &SkillListingLine::TryUpgrade);
}
