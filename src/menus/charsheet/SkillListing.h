#pragma once
// The character sheet's lists: one list per kind of line (the player, stats, combat skills,
// other skills, perks, active effects) that fills itself with rows from the player record, and
// the row, which shows a name, a level, a derived level and the XP cost of the next level, and
// raises its skill by one level when the player can pay for it. One row is selected across all
// lists at a time.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/core/TemplateHandle.h"

namespace engine {
class Button;
class GameObject;
class Text;
}  // namespace engine
class MEffect;
class MSkill;
class SkillListingLine;

namespace SkillListingDefs {
enum class SkillType : int32_t { Yourself = 0, Stats = 1, CombatSkills = 2, Miscellaneous = 3, Perks = 4, Effects = 5 };
inline constexpr int32_t SKILL_TYPE_COUNT = 6;
// The type's enumeration name ("CombatSkills").
const char* Name(SkillType type);
// A stored type number brought into range (logged when it was not).
SkillType Clamped(int32_t stored, const std::string& where);
}  // namespace SkillListingDefs

class SkillListing : public engine::Component {
 public:
  using SkillType = SkillListingDefs::SkillType;

  // Set by the template.
  SkillType skillType = SkillType::Stats;
  engine::TemplateHandle linePrefab;

  engine::Event<SkillListingLine*> onSelectionChange;
  engine::Event<> onStatChange;

  // The one selected row across every list, or none.
  static SkillListingLine* selected();
  static void DeselectAll();
  static void Reset();

  // Makes the rows once, from the player record.
  void Fill();
  const std::vector<engine::Ref<SkillListingLine>>& lines() const { return m_lines; }
  SkillListingLine* FirstLine() const;

  void OnHighlightLine(SkillListingLine* line);
  void OnUpgradeLine(SkillListingLine* line);

  void Awake() override;
  void Start() override { Fill(); }
  void Reflect(engine::Reflector& r) override;

 private:
  SkillListingLine* AddLine();

  int32_t m_nSkillTypeStored = static_cast<int32_t>(SkillType::Stats);  // as the template stores it
  bool m_fFilled = false;
  std::vector<engine::Ref<SkillListingLine>> m_lines;
};

class SkillListingLine : public engine::Component {
 public:
  using SkillType = SkillListingDefs::SkillType;

  // Whether rows show their upgrade part: off while the player levels up automatically.
  static bool upgradesEnabled;

  // Set by the template.
  engine::Ref<engine::Text> skillNameText;
  engine::Ref<engine::Text> skillLevelText;
  engine::Ref<engine::Text> derivedLevelText;
  engine::Ref<engine::Text> upgradeText;
  engine::Ref<engine::GameObject> upgradeParent;
  engine::Ref<engine::Button> upgradeButton;
  engine::Ref<engine::Button> highlightButton;
  engine::Ref<engine::GameObject> highlight;

  engine::Event<SkillListingLine*> onClickHighlight;
  engine::Event<SkillListingLine*> onUpgrade;
  SkillType type = SkillType::Yourself;

  void Init(SkillType t);
  void Init(SkillType t, MEffect* effect, int32_t count);
  void Init(SkillType t, MSkill* skill, int32_t level, bool fShowMaxLevel);

  MSkill* skill() const { return m_skill; }
  MEffect* effect() const { return m_effect; }
  int32_t level() const { return m_level; }
  bool showMaxLevel() const { return m_fShowMaxLevel; }
  void SetSkill(MSkill* skill);
  void SetEffect(MEffect* effect);
  void SetLevel(int32_t level);
  void SetShowMaxLevel(bool f);
  bool isHighlighted() const;
  void SetHighlighted(bool f);
  // The skill's number of levels; 99 without a skill.
  int32_t LevelCount() const;
  // The XP the next level costs; 0 at the top level or without a skill.
  int32_t NextCost() const;

  void UpdateInfo();
  void OnClickHighlight() { onClickHighlight.Invoke(this); }
  void OnClickUpgrade();
  void TryUpgrade() { OnClickUpgrade(); }

  void Awake() override;
  void Reflect(engine::Reflector& r) override;

 private:
  MSkill* m_skill = nullptr;
  MEffect* m_effect = nullptr;
  int32_t m_level = 0;
  bool m_fShowMaxLevel = false;
};
