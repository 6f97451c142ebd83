/*
 * Drives two versions of the character sheet, one worked by pointer and one by keys or controller,
 * over the same skill lists. Rows report a selection or a raised skill through their list's
 * events; the sheet answers by choosing a focus, and SetFocus turns that focus into the info text.
 * The selected row is shared state kept by SkillListing, not by the sheet. The controller version
 * adds filters, an upgrade button and scrolling, and keeps row and filter in step both ways, with
 * m_fUpdatingSelection stopping each from setting off the other again.
 */
#include "menus/charsheet/CharacterSheet.h"

#include <algorithm>

#include "app/ClockState.h"
#include "app/Gulchward.h"
#include "app/input/ControlLegend.h"
#include "app/input/Controls.h"
#include "app/sound/SoundPlayer.h"
#include "data/keys/Key.h"
#include "data/keys/KeyExtensions.h"
#include "data/records/MBucket.h"
#include "data/records/MEffect.h"
#include "data/player/MPlayer.h"
#include "data/records/MSkill.h"
#include "data/store/ModelManager.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/core/Template.h"
#include "engine/ui/Button.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "menus/states/MenuScreen.h"
#include "script/MCommand.h"
#include "world/WaaServices.h"

using SkillType = SkillListingDefs::SkillType;

namespace {

void SetText(engine::Text* text, const std::string& value) {
  if (text) text->SetText(value);
}
void Show(engine::GameObject* go, bool f) {
  if (go) go->SetActive(f);
}
std::string Blue(const std::string& text) { return "<b><color=blue>" + text + "</color></b>"; }

void ConfigurePortrait(engine::GameObject* go) {
  if (go) (void)WaaServices::Instance().FConfigurePortrait(*go, &MPlayer::instance(), true, false);
}
// The text changes length with each focus, so the view returns to the top, which is position 1.
void ScrollInfoToTop(engine::Text* text) {
  if (!text) return;
  if (auto* scroll = text->gameObject().GetComponentInParent<engine::ScrollRect>(true)) scroll->SetVerticalNormalizedPosition(1);
}
// Every list under the sheet, made up at once so that their rows exist.
std::vector<engine::Ref<SkillListing>> Lists(engine::GameObject& root) {
  std::vector<engine::Ref<SkillListing>> lists;
  for (SkillListing* list : root.GetComponentsInChildren<SkillListing>(true)) {
    // Rows exist only after Fill, and both sheets read them straight after this call.
    list->Fill();
    lists.push_back(list);
  }
  return lists;
}

}  // namespace

// --- Info text ---------------------------------------------------------------------------------

namespace CharacterSheetInfo {

// Builds the text for a skill row and reports the price of its next level. The cost stays 0 for a
// row without a skill, a skill at its top level, a perk, or a player who levels automatically; the
// controller sheet shows its upgrade button only for a cost above 0.
std::string StrSkill(SkillListingLine* line, int32_t& cost) {
  cost = 0;
  if (!line || !line->skill()) return "";
  MSkill* skill = line->skill();
  MPlayer& player = MPlayer::instance();
  const int32_t level = line->level();
  const int32_t count = line->LevelCount();
  const bool fPreview = !skill->GetBool("nopreview", false);
  std::string text = skill->GetStr("description", "");
  // The heading is passed in, so that it appears only when there are enchantments to follow it.
  auto enchantments = [&](int32_t n, const char* before) {
    std::optional<std::string> e = skill->StrEnchantments(n);
    if (e && !e->empty()) text += before + Blue(*e);
  };
  auto blueText = [&](int32_t n) {
    if (std::optional<std::string> b = skill->StrBlueText(n)) text += "\n" + Blue(*b);
  };
  const bool fLevelled = line->type == SkillType::Stats || line->type == SkillType::CombatSkills ||
                         line->type == SkillType::Miscellaneous;
  // At level 2 of 5 this shows the price of level 3, then the effects of levels 2 and 3. At 5 of 5
  // the branch below shows level 5 alone, without a heading.
  if (fLevelled && level < count) {
    if (!player.autoLevel()) {
      cost = skill->XpToUpgrade(level + 1);
      text += "\n\n" + std::to_string(cost) + " XP to increase.\nYou have " + std::to_string(player.xp()) + " XP.";
    }
    if (fPreview) enchantments(level, "\n\nAt this level:\n");
    blueText(level);
    if (fPreview) enchantments(level + 1, "\n\nAt next level:\n");
    blueText(level + 1);
  } else if (fLevelled) {
    if (fPreview) enchantments(level, "\n\n");
    blueText(level);
  } else if (line->type == SkillType::Perks) {
    // Perks have one block and no price, and the nopreview setting does not hide it.
    enchantments(level, "\n\n");
  }
  // Runs last, so that it covers the added level texts as well as the description.
  return MCommand::MadlibString(text);
}

// Resolves a link key to text: "ench:fire" reads the bucket "ench_fire" and joins its lines with
// line breaks. On false the text is left as it was, so callers can pass their stored text
// directly.
bool FTryEnchantment(const std::string& key, std::string& text) {
  static constexpr std::string_view kPrefix = "ench:";
  if (key.compare(0, kPrefix.size(), kPrefix) != 0) return false;
  MBucket* bucket = ModelManager::GetBucket("ench_" + key.substr(kPrefix.size()));
  if (!bucket) return false;
  text.clear();
  for (size_t i = 0; i < bucket->lines.size(); ++i) text += (i ? "\n" : "") + bucket->lines[i];
  return true;
}

}  // namespace CharacterSheetInfo

// --- Pointer sheet -----------------------------------------------------------------------------

void CharacterSheet::Start() {
  // The lists are filled before the handlers are attached, so nothing raised by filling reaches
  // the sheet.
  m_aSl = Lists(gameObject());
  for (auto& list : m_aSl) {
    list->onSelectionChange.Subscribe([this](SkillListingLine* line) { OnSelectionChange(line); });
    list->onStatChange.Subscribe([this] { OnStatChange(); });
  }
  SetFocus(Focus::Portrait);
  ConfigurePortrait(portrait.get());
}

void CharacterSheet::OnClickPortrait() {
  if (m_focus == Focus::Portrait) return;
  SoundPlayer::ButtonSelect();
  SetFocus(Focus::Portrait);
}

void CharacterSheet::OnClickLink(const std::string& key) {
  // The stored text must be set before the focus changes, because SetFocus reads it. An unknown
  // key leaves the sheet as it is.
  if (!CharacterSheetInfo::FTryEnchantment(key, m_strEnchFocused)) return;
  SetFocus(Focus::Enchantment);
}

// Writes the info text for the given focus. It also serves as a refresh: calling it with the
// current focus builds the text again from the player's present state.
void CharacterSheet::SetFocus(Focus focus) {
  m_focus = focus;
  std::string text;
  switch (focus) {
    case Focus::Portrait:
      SkillListing::DeselectAll();
      text = MPlayer::instance().StrCharSheetStats();
      break;
    case Focus::Enchantment:
      SkillListing::DeselectAll();
      text = m_strEnchFocused;
      break;
    case Focus::Skill: {
      // A selected row without a skill (the player's own row, an effect) describes the player
      // or the effect.
      SkillListingLine* line = SkillListing::selected();
      int32_t cost = 0;
      if (line && line->skill())
        text = CharacterSheetInfo::StrSkill(line, cost);
      else if (line && line->effect())
        text = line->effect()->StrFullDescription(line->level());
      else if (line)
        text = MPlayer::instance().StrCharSheetStats();
      break;
    }
    case Focus::None:
      break;
  }
  SetText(textInfo.get(), text);
  ScrollInfoToTop(textInfo.get());
}

void CharacterSheet::OnSelectionChange(SkillListingLine* line) {
  SoundPlayer::ButtonSelect();
  SetFocus(line ? Focus::Skill : Focus::Portrait);
}

void CharacterSheet::OnStatChange() {
  MenuScreen::Play(UISound::UPGRADESKILL);
  // All rows are updated, not just the raised one, since the XP spent is shared between them.
  for (auto& list : m_aSl)
    if (list)
      for (auto& line : list->lines())
        if (line) line->UpdateInfo();
  SetFocus(m_focus);
  // This sheet saves after each raise, while the controller sheet waits until it closes.
  Gulchward::AutoSave();
}

void CharacterSheet::Reflect(engine::Reflector& r) {
  r.Event("onClose", onClose);
  r.Ref("textInfo", textInfo);
  r.Ref("portrait", portrait);
  r.Handler("Close", &CharacterSheet::Close);
  r.Handler("OnClickPortrait", &CharacterSheet::OnClickPortrait);
}

// --- Filter toggle -----------------------------------------------------------------------------

void CharacterSheetFilterSwitch::Awake() { toggle = GetComponent<engine::Toggle>(); }

std::string CharacterSheetFilterSwitch::text() const { return labelText.get() ? labelText->text() : ""; }

void CharacterSheetFilterSwitch::SetText(const std::string* text) {
  // A null name clears the label.
  if (engine::Text* label = labelText.get()) label->SetText(text ? KeyExtensions::SplitCaps(*text) : "");
}

void CharacterSheetFilterSwitch::Reflect(engine::Reflector& r) { r.Ref("labelText", labelText); }

// --- Controller sheet --------------------------------------------------------------------------

void CharacterSheetSwitch::Start() {
  // Remembers the control group active at opening. Update compares against it, so that the sheet
  // ignores keys while another group is in front.
  m_ctrlgrp = ControlLegend::activeGroup();
  m_aSl = Lists(gameObject());
  for (auto& list : m_aSl) {
    list->onSelectionChange.Subscribe([this](SkillListingLine* line) { OnSelectionChange(line); });
    list->onStatChange.Subscribe([this] { OnStatChange(); });
    // One flat list of rows lets MoveSelection step from the end of one skill list into the next.
    for (auto& line : list->lines()) m_aSll.push_back(line);
  }
  if (!m_aSl.empty()) m_scrollSkills = m_aSl.front()->gameObject().GetComponentInParent<engine::ScrollRect>(true);
  if (engine::Button* b = upgradeButton.get()) b->onClick.Subscribe([this] { UpgradeSelectedSkill(); });
  SetFocus(Focus::Portrait);
  ConfigurePortrait(portrait.get());

  engine::ToggleGroup* group = filterGroup.get();
  // Makes one filter per skill type, in the order of the enumeration; without a prefab or group
  // the sheet works with no filters.
  for (int32_t i = 0; i < SkillListingDefs::SKILL_TYPE_COUNT && filterPrefab && group; ++i) {
    const auto type = static_cast<SkillType>(i);
    auto* filter = engine::Instantiate<CharacterSheetFilterSwitch>(*filterPrefab, &group->transform(), false);
    if (!filter) continue;
    filter->type = type;
    const std::string name = SkillListingDefs::Name(type);
    filter->SetText(&name);
    m_aToggleFilter.push_back(filter);
    engine::Toggle* toggle = filter->toggle.get();
    if (!toggle) continue;
    // The toggle is switched off silently and its handler attached last, so setting up does not
    // select anything. Update turns on the first usable filter later.
    toggle->SetIsOnWithoutNotify(false);
    SkillListing* list = ListOf(type);
    // A type without rows gets a disabled filter, which MoveFilter and Update pass over.
    toggle->SetInteractable(list && list->FirstLine());
    toggle->SetGroup(group);
    toggle->onValueChanged.Subscribe([this, filter, type](bool on) {
      if (on) SetFilter(filter, type);
    });
  }
  // The new filters were added behind the legend, so it is moved back to the end.
  if (ControlLegend* legend = filterContextControls.get()) legend->transform().SetAsLastSibling();
}

SkillListing* CharacterSheetSwitch::ListOf(SkillType type) const {
  for (const auto& list : m_aSl)
    if (list && list->skillType == type) return list.get();
  return nullptr;
}

// Gives the index of the first filter that is on, or -1 when none is.
int CharacterSheetSwitch::FilterOn() const {
  for (size_t i = 0; i < m_aToggleFilter.size(); ++i)
    if (CharacterSheetFilterSwitch* f = m_aToggleFilter[i].get())
      if (f->toggle && f->toggle->isOn()) return static_cast<int>(i);
  return -1;
}

engine::RectTransform* CharacterSheetSwitch::scrollTarget() const { return m_rtScrollTarget.get(); }

void CharacterSheetSwitch::Close() {
  // Saving comes before the listeners, which may take the sheet down.
  OnClose();
  onClose.Invoke();
}

void CharacterSheetSwitch::OnClose() {
  if (!m_fNeedToSave) return;
  // Cleared first, so that a second call, for instance through Close, does not save again.
  m_fNeedToSave = false;
  Gulchward::AutoSave();
}

void CharacterSheetSwitch::OnClickPortrait() {
  if (m_focus == Focus::Portrait) return;
  SoundPlayer::ButtonSelect();
  SetFocus(Focus::Portrait);
}

void CharacterSheetSwitch::OnClickLink(const std::string& key) {
  if (!CharacterSheetInfo::FTryEnchantment(key, m_strEnchFocused)) return;
  SetFocus(Focus::Enchantment);
}

// Sets the info text and the upgrade button together. Portrait does not deselect here, unlike in
// the pointer sheet, because it is also the focus for a selected row that has neither skill nor
// effect.
void CharacterSheetSwitch::SetFocus(Focus focus) {
  m_focus = focus;
  MPlayer& player = MPlayer::instance();
  std::string text;
  int32_t cost = 0;
  SkillListingLine* line = SkillListing::selected();
  switch (focus) {
    case Focus::Portrait:
      text = player.StrCharSheetStats();
      break;
    case Focus::Enchantment:
      SkillListing::DeselectAll();
      text = m_strEnchFocused;
      break;
    case Focus::Effect:
      if (line && line->effect()) text = line->effect()->StrFullDescription(line->level());
      break;
    case Focus::Skill:
      text = CharacterSheetInfo::StrSkill(line, cost);
      break;
    case Focus::None:
      break;
  }
  SetText(textInfo.get(), text);
  ScrollInfoToTop(textInfo.get());
  const bool fUpgrade = focus == Focus::Skill && cost > 0;
  if (fUpgrade) {
    std::string label = upgradeLabelFormat;
    // Only the first "{0}" is replaced, and a format without it is shown unchanged.
    if (size_t at = label.find("{0}"); at != std::string::npos) label.replace(at, 3, std::to_string(cost));
    SetText(upgradeLabel.get(), label);
  }
  Show(upgradeGroup.get(), fUpgrade);
  // With a cost of 300 and 200 XP the button is visible but disabled.
  if (engine::Button* b = upgradeButton.get()) b->SetInteractable(fUpgrade && player.xp() >= cost);
}

void CharacterSheetSwitch::SetFilter(CharacterSheetFilterSwitch* filter, SkillType type) {
  SetText(currentFilterText.get(), KeyExtensions::SplitCaps(SkillListingDefs::Name(type)));
  MenuScreen::MoveBeside(filterContextControls.get(), filter);
  // Set when a row's selection switched this filter on. The label and legend must still follow,
  // but jumping to the first row would undo the player's choice.
  if (m_fUpdatingSelection) return;
  SkillListing* list = ListOf(type);
  if (!list) {
    SkillListing::DeselectAll();
    if (ControlLegend* legend = skillContextControls.get()) legend->SetEnableSelf(false);
    SetFocus(Focus::Portrait);
    return;
  }
  // Held during the click, so that OnSelectionChange neither switches filters nor sets the row as
  // scroll target; the list's top is the target instead.
  m_fUpdatingSelection = true;
  if (SkillListingLine* first = list->FirstLine(); first && !first->isHighlighted()) first->OnClickHighlight();
  SetScrollTarget(list->GetComponent<engine::RectTransform>(), true);
  m_fUpdatingSelection = false;
}

void CharacterSheetSwitch::SetScrollTarget(engine::RectTransform* rect, bool fToTop) {
  m_rtScrollTarget = rect;
  m_fScrollToTop = fToTop;
  // Restarts the easing, also when an earlier scroll was still under way.
  m_uScroll = 0;
}

void CharacterSheetSwitch::OnSelectionChange(SkillListingLine* line) {
  SoundPlayer::ButtonSelect();
  ControlLegend* legend = skillContextControls.get();
  if (!line) {
    SetFocus(Focus::Portrait);
    if (legend) legend->SetEnableSelf(false);
    return;
  }
  // An effect is tested first, so a row with both an effect and a skill shows its effect.
  SetFocus(line->effect() ? Focus::Effect : line->skill() ? Focus::Skill : Focus::Portrait);
  if (legend) {
    legend->SetEnableSelf(true);
    MenuScreen::MoveBeside(legend, line);
  }
  // Set when SetFilter made this selection; the filter is then already right.
  if (m_fUpdatingSelection) return;
  m_fUpdatingSelection = true;
  // Switching on the matching filter runs SetFilter, which stops early because of the flag. The
  // scroll target is then the row itself, which only has to come into view.
  for (auto& filter : m_aToggleFilter)
    if (filter && filter->type == line->type && filter->toggle) filter->toggle->SetIsOn(true);
  SetScrollTarget(line->GetComponent<engine::RectTransform>(), false);
  m_fUpdatingSelection = false;
}

void CharacterSheetSwitch::OnStatChange() {
  MenuScreen::Play(UISound::UPGRADESKILL);
  for (auto& line : m_aSll)
    if (line) line->UpdateInfo();
  SetFocus(m_focus);
  // Several raises in one visit lead to a single save, made by OnClose.
  m_fNeedToSave = true;
}

void CharacterSheetSwitch::UpgradeSelectedSkill() {
  if (SkillListingLine* line = SkillListing::selected()) line->TryUpgrade();
}

// Moves the selection by d rows, wrapping at both ends and stepping over rows that no longer
// exist.
void CharacterSheetSwitch::MoveSelection(int d) {
  const int c = static_cast<int>(m_aSll.size());
  if (c == 0) return;
  int at = -1;
  SkillListingLine* selected = SkillListing::selected();
  for (int i = 0; i < c; ++i)
    if (m_aSll[i].get() == selected) at = i;
  for (int step = 1; step <= c; ++step) {
    // The second modulo handles negative results: from row 0 of 5 with d = -1, -1 becomes 4. With
    // nothing selected, at is -1 and d = 1 gives row 0.
    int i = ((at + d * step) % c + c) % c;
    if (SkillListingLine* line = m_aSll[i].get()) {
      if (line != selected) line->OnClickHighlight();
      return;
    }
  }
}

void CharacterSheetSwitch::MoveFilter(int d) {
  const int c = static_cast<int>(m_aToggleFilter.size());
  if (c == 0) return;
  const int from = FilterOn();
  // Stops short of a full round, so the current filter is not chosen again. Disabled filters are
  // skipped, and from the last of 4, d = 1 gives 4 % 4 = 0.
  for (int step = 1; step < c; ++step) {
    int i = (((from < 0 ? 0 : from) + d * step) % c + c) % c;
    CharacterSheetFilterSwitch* f = m_aToggleFilter[i].get();
    if (f && f->toggle && f->toggle->IsInteractable()) {
      // The toggle's own event does the rest through SetFilter.
      f->toggle->SetIsOn(true);
      return;
    }
  }
}

void CharacterSheetSwitch::Update() {
  if (ClockState::IsPaused(ClockState::Clock::Dialog) || ControlLegend::activeGroup() != m_ctrlgrp) return;
  const auto& keys = Controls::ui();
  const bool fDown = keys.GetKeyDown(Key::UI_Down), fUp = keys.GetKeyDown(Key::UI_Up);
  // Pressing both directions at once cancels out. With nothing selected, only Down acts, taking
  // the first row of the first list that has one.
  if (SkillListing::selected()) {
    if (fDown && !fUp)
      MoveSelection(1);
    else if (fUp && !fDown)
      MoveSelection(-1);
  } else if (fDown) {
    for (auto& list : m_aSl)
      if (SkillListingLine* first = list ? list->FirstLine() : nullptr) {
        first->OnClickHighlight();
        break;
      }
  }
  // Comes after the row keys, since selecting a row already switches its filter on. Otherwise the
  // first usable filter is turned on, which also selects its first row.
  if (FilterOn() < 0) {
    for (auto& f : m_aToggleFilter)
      if (f && f->toggle && f->toggle->IsInteractable()) {
        f->toggle->SetIsOn(true);
        break;
      }
  }
  const bool fScrollDown = keys.GetKeyDown(Key::UI_ScrollDown), fScrollUp = keys.GetKeyDown(Key::UI_ScrollUp);
  if (fScrollDown && !fScrollUp)
    MoveFilter(1);
  else if (fScrollUp && !fScrollDown)
    MoveFilter(-1);
  if (keys.GetKeyDown(Key::UI_Confirm) && !MPlayer::instance().autoLevel()) UpgradeSelectedSkill();
  AutoScroll();
}

// Eases the list towards the scroll target, once per Update, until it is reached. Positions run
// from 0 at the bottom to 1 at the top; low and high bound those at which the target is in view.
void CharacterSheetSwitch::AutoScroll() {
  engine::RectTransform* target = m_rtScrollTarget.get();
  engine::ScrollRect* scroll = m_scrollSkills.get();
  if (!target || !scroll) return;
  engine::RectTransform* view = scroll->viewRect();
  engine::RectTransform* content = scroll->content.get();
  if (!view || !content) {
    m_rtScrollTarget = nullptr;
    return;
  }
  const float V = view->rect().height, C = content->rect().height;
  float low = 1, high = 1;
  // Content that fits the view keeps both bounds at 1, and the division by C - V is avoided.
  if (C > V) {
    engine::Vec3 corners[4];
    target->GetWorldCorners(corners);
    engine::Vec3 topLocal = content->transform().InverseTransformPoint(corners[1]);
    engine::Vec3 bottomLocal = content->transform().InverseTransformPoint(corners[0]);
    const engine::Rect rc = content->rect();
    // Heights are measured up from the content's bottom edge.
    float top = topLocal.y - rc.y;
    // For a list, both bounds meet before padding, putting its top at the view's top. For a row
    // they leave room: with V = 200, C = 600, top = 500 and a row 40 high, low is 300 / 400 = 0.75
    // and high is 460 / 400, held at 1.
    float bottom = m_fScrollToTop ? top - V : top - (topLocal.y - bottomLocal.y);
    // Padding widens the target, so that reaching the first or last row also shows the margin
    // beyond it.
    if (auto* layout = content->GetComponent<engine::LayoutGroup>()) {
      bottom -= layout->padding().bottom;
      top += layout->padding().top;
    }
    low = std::clamp((top - V) / (C - V), 0.0f, 1.0f);
    high = std::clamp(bottom / (C - V), 0.0f, 1.0f);
  }
  const float p = scroll->verticalNormalizedPosition();
  // A position already between the bounds stays put. In the row example, 0.5 moves to 0.75 and 0.9
  // is kept.
  const float wanted = p < low ? low : std::min(p, high);
  // Progress reaches 1 after 1 / autoScrollSkillsSpeed seconds of the dialog clock, so a speed of
  // 4 takes a quarter of a second.
  m_uScroll += ClockState::Dt(ClockState::Clock::Dialog) * autoScrollSkillsSpeed;
  if (m_uScroll < 1) {
    scroll->SetVerticalNormalizedPosition(p + (wanted - p) * std::clamp(m_uScroll, 0.0f, 1.0f));
  } else {
    scroll->SetVerticalNormalizedPosition(wanted);
    // Dropping the target ends the easing, so the player can scroll freely again.
    m_rtScrollTarget = nullptr;
  }
}

void CharacterSheetSwitch::Reflect(engine::Reflector& r) {
  r.Event("onClose", onClose);
  r.Ref("textInfo", textInfo);
  r.Ref("upgradeGroup", upgradeGroup);
  r.Ref("upgradeButton", upgradeButton);
  r.Ref("upgradeLabel", upgradeLabel);
  r.Field("upgradeLabelFormat", upgradeLabelFormat);
  r.Ref("portrait", portrait);
  r.Ref("filterGroup", filterGroup);
  r.Ref("filterContextControls", filterContextControls);
  r.Asset("filterPrefab", filterPrefab);
  r.Ref("currentFilterText", currentFilterText);
  r.Field("autoScrollSkillsSpeed", autoScrollSkillsSpeed);
  r.Ref("skillContextControls", skillContextControls);
  r.Handler("Close", &CharacterSheetSwitch::Close);
  r.Handler("OnClickPortrait", &CharacterSheetSwitch::OnClickPortrait);
}
