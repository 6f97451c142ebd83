#pragma once
// The character sheet in its two forms. Both show the player's portrait, the lists of skills
// and effects and an info panel with what the sheet is focused on (the stats text, the selected
// skill's description with its costs and enchantments, an enchantment's text), and raise a
// skill when a row's upgrade is used. The pointer form saves after each upgrade; the controller
// form moves the selection with the interface keys, chooses a list through one filter toggle
// per kind of line, scrolls the selected row into view, and saves once when it closes.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/core/TemplateHandle.h"
#include "menus/charsheet/SkillListing.h"

namespace engine {
class Button;
class GameObject;
class RectTransform;
class ScrollRect;
class Text;
class Toggle;
class ToggleGroup;
}  // namespace engine
class ControlLegend;

namespace CharacterSheetInfo {
// The info text for a selected skill row; the cost of the next level goes to cost (0 when the
// text offers none).
std::string StrSkill(SkillListingLine* line, int32_t& cost);
// The enchantment text for a link key "ench:<name>" from the bucket "ench_<name>"; false for any
// other key or a missing bucket.
bool FTryEnchantment(const std::string& key, std::string& text);
}  // namespace CharacterSheetInfo

class CharacterSheet : public engine::Component {
 public:
  enum class Focus : int32_t { None = 0, Portrait = 1, Skill = 2, Enchantment = 3 };

  engine::Event<> onClose;
  engine::Ref<engine::Text> textInfo;
  engine::Ref<engine::GameObject> portrait;

  void Close() { onClose.Invoke(); }
  void OnClickPortrait();
  void OnClickLink(const std::string& key);
  void SetFocus(Focus focus);
  Focus focus() const { return m_focus; }
  const std::vector<engine::Ref<SkillListing>>& lists() const { return m_aSl; }

  void Start() override;
  void Reflect(engine::Reflector& r) override;

 private:
  void OnSelectionChange(SkillListingLine* line);
  void OnStatChange();

  Focus m_focus = Focus::None;
  std::string m_strEnchFocused;
  std::vector<engine::Ref<SkillListing>> m_aSl;
};

// One filter toggle of the controller sheet: a label and the toggle on its own object.
class CharacterSheetFilterSwitch : public engine::Component {
 public:
  engine::Ref<engine::Text> labelText;
  engine::Ref<engine::Toggle> toggle;
  SkillListingDefs::SkillType type = SkillListingDefs::SkillType::Yourself;

  std::string text() const;
  // Shows the text with a space before each capital that follows a lower-case letter.
  void SetText(const std::string* text);

  void Awake() override;
  void Reflect(engine::Reflector& r) override;
};

class CharacterSheetSwitch : public engine::Component {
 public:
  enum class Focus : int32_t { None = 0, Portrait = 1, Skill = 2, Enchantment = 3, Effect = 4 };

  engine::Event<> onClose;
  engine::Ref<engine::Text> textInfo;
  engine::Ref<engine::GameObject> upgradeGroup;
  engine::Ref<engine::Button> upgradeButton;
  engine::Ref<engine::Text> upgradeLabel;
  std::string upgradeLabelFormat = "Upgrade ({0} XP)";
  engine::Ref<engine::GameObject> portrait;
  engine::Ref<engine::ToggleGroup> filterGroup;
  engine::Ref<ControlLegend> filterContextControls;
  engine::TemplateHandle filterPrefab;
  engine::Ref<engine::Text> currentFilterText;
  float autoScrollSkillsSpeed = 2;
  engine::Ref<ControlLegend> skillContextControls;

  void Close();
  void OnClose();
  void OnClickPortrait();
  void OnClickLink(const std::string& key);
  void SetFocus(Focus focus);
  void SetFilter(CharacterSheetFilterSwitch* filter, SkillListingDefs::SkillType type);
  void SetScrollTarget(engine::RectTransform* rect, bool fToTop);
  void UpgradeSelectedSkill();

  Focus focus() const { return m_focus; }
  bool needToSave() const { return m_fNeedToSave; }
  const std::vector<engine::Ref<SkillListingLine>>& lines() const { return m_aSll; }
  const std::vector<engine::Ref<CharacterSheetFilterSwitch>>& filters() const { return m_aToggleFilter; }
  // The filter toggle that is on, or -1.
  int FilterOn() const;
  engine::RectTransform* scrollTarget() const;

  void Start() override;
  void Update() override;
  void Reflect(engine::Reflector& r) override;

 private:
  void OnSelectionChange(SkillListingLine* line);
  void OnStatChange();
  void MoveSelection(int d);
  void MoveFilter(int d);
  void AutoScroll();
  SkillListing* ListOf(SkillListingDefs::SkillType type) const;

  Focus m_focus = Focus::None;
  std::string m_strEnchFocused;
  std::vector<engine::Ref<SkillListing>> m_aSl;
  std::vector<engine::Ref<SkillListingLine>> m_aSll;
  std::vector<engine::Ref<CharacterSheetFilterSwitch>> m_aToggleFilter;
  engine::Ref<engine::ScrollRect> m_scrollSkills;
  engine::Ref<engine::RectTransform> m_rtScrollTarget;
  bool m_fScrollToTop = false;
  float m_uScroll = 0;
  int m_ctrlgrp = 0;
  bool m_fNeedToSave = false;
  bool m_fUpdatingSelection = false;
};
