// The character sheet in both forms on the demo's templates: the rows of each kind with their
// levels, derived levels and costs; raising a skill with enough XP and failing with too little;
// the info text by focus; the form chosen by the device of the last menu key; and the controller
// form's wrapping selection, filters, confirm key and single save at close.

#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <set>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/input/InputDevice.h"
#include "data/player/MPlayer.h"
#include "data/store/ModelManager.h"
#include "data/saves/SavedGame.h"
#include "engine/core/SceneGraph.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "menus/MenuScreenFixture.h"
#include "menus/charsheet/CharacterSheet.h"
#include "menus/charsheet/SkillListing.h"

using menutest::MenuScreenFixture;
using SkillType = SkillListingDefs::SkillType;
namespace Action = engine::ControllerAction;

namespace {

// Drives both forms of the character sheet by simulated key and controller input, then compares
// row texts, info text, XP and the save file with numbers that follow from kSkills. The fixture
// loads those records and gives the player fixed levels, effects and 30 XP before a sheet opens.
// The tests then open one form, find its rows by kind and shown name, and act on them. Upgrades
// are followed through to the save file, because the pointer sheet writes at once and the
// controller sheet only at close. The last test uses no fixture and reads the game's own content
// files instead.
constexpr int kPad = 3;

// A stat with three levels, a combat skill and a miscellaneous skill of five levels, a perk, a
// hidden skill, and two effects; the class stat is moxie, so moxie skills cost their own price.
constexpr const char* kSkills = R"({
  "skills": {
    "moxie": {"name": "Moxie", "description": "Sure hand.", "xptype": "moxie",
              "levels": [{"level": "1", "cost": 0, "enchantments": {"moxie": 1}},
                         {"level": "2", "cost": 12, "enchantments": {"moxie": 2}},
                         {"level": "3", "cost": 25, "enchantments": {"moxie": 3}}]},
    "quickdraw": {"name": "Quick Draw", "description": "Shoot first.", "xptype": "moxie", "combat": 1,
                  "levels": [{"level": "1", "cost": 5}, {"level": "2", "cost": 6}, {"level": "3", "cost": 7},
                             {"level": "4", "cost": 8}, {"level": "5", "cost": 9}]},
    "roping": {"name": "Roping", "description": "Lasso work.", "xptype": "muscle",
               "levels": [{"level": "1", "cost": 1}, {"level": "2", "cost": 2}, {"level": "3", "cost": 3},
                          {"level": "4", "cost": 4}, {"level": "5", "cost": 5}]},
    "thick_hide": {"name": "Thick Hide", "description": "Tough.", "perk": 1,
                   "levels": [{"level": "1", "cost": 0, "enchantments": {"maxhp": 2}}, {"level": "2", "cost": 0}]},
    "secret": {"name": "Secret", "notoncharsheet": 1, "levels": [{"level": "1", "cost": 1}]}
  },
  "effects": {
    "dusty": {"name": "dusty", "description": "Covered in dust.", "code": {"glamour": -1}},
    "scared": {"name": "scared", "description": "Rattled.", "code": {"moxie": -1}}
  },
  "buckets": {"ench_lucky": ["Luck is on your side.", "Mostly."]},
  "scripts": {"ui_playerstats": {"start": [["SAY", "Stats of the player"]]},
              "ui_button_charsheet": {"start": [["EXIT", "character_sheet"]]}}
})";

// The starting state that the expected numbers rest on: 30 XP, Moxie at 1 of 3, Quick Draw at 2 of
// 5, Roping at its top level. Raising Moxie costs 12 and leaves 18; raising Quick Draw after that
// costs 7 and leaves 11. Changing a level or a cost here shifts the expectations in several tests.
class CharacterSheetScreens : public MenuScreenFixture {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(MenuScreenFixture::SetUp());
    ModelManager::Instance().Parse(kSkills, true);
    MPlayer& player = MPlayer::instance();
    player.SetString(MPlayer::KEY_CLASS_STAT, "moxie");
    player.SetInt("xp", 30);
    player.AddSkill("moxie", 1);
    player.AddSkill("quickdraw", 2);
    player.AddSkill("roping", 5);
    player.AddSkill("thick_hide", 2);
    // This skill and the next must produce no row: "secret" has a record marked notoncharsheet,
    // and "unknown_skill" has no record in kSkills.
    player.AddSkill("secret", 1);
    player.AddSkill("unknown_skill", 1);
    player.effects.Set("dusty", 1);
    player.effects.Set("scared", 3);
    // It has no record among the effects, so only "dusty" and "scared" may appear as rows.
    player.effects.Set("missing_effect", 2);
    player.SetInt("moxie", 2);
    fake->AddController(kPad);
    Frames(2);
  }
  void TearDown() override {
    // The flag is static and would outlast this test, so a controller test could otherwise decide
    // which form the next one opens.
    Gulchward::lastMenuKeyWasFromGamepad = false;
    MenuScreenFixture::TearDown();
  }

  // A press and release of a button of the connected game controller.
  void Pad(int action) {
    // The button is held for one frame and released for one, so that calling this twice with the
    // same action counts as two presses. The row-by-row walk with repeated Down presses depends on
    // the release frame.
    fake->SetActions(kPad, engine::ControllerAction::Bit(action));
    Frames(1);
    fake->SetActions(kPad, 0);
    Frames(1);
  }
  // This lookup and Switch() are each expected to return null while the other form is open, which
  // is how the tests tell which form was chosen.
  CharacterSheet* Pointer() { return engine::SceneGraph::instance().FindObjectOfType<CharacterSheet>(); }
  CharacterSheetSwitch* Switch() { return engine::SceneGraph::instance().FindObjectOfType<CharacterSheetSwitch>(); }
  // Uses the C key that the base fixture binds to the character sheet. The result is null if the
  // sheet did not open, so callers assert on it before use.
  CharacterSheet* OpenPointer() {
    Tap(engine::KeyCode::C);
    Frames(2);
    return Pointer();
  }
  CharacterSheetSwitch* OpenSwitch() {
    Pad(Action::L);
    Frames(2);
    return Switch();
  }
  // Collects the lines of every list of the given kind into one vector, passing over empty
  // references. The pointers do not own the rows, so they hold only as long as the sheet's lists
  // keep those lines.
  static std::vector<SkillListingLine*> Rows(const std::vector<engine::Ref<SkillListing>>& lists, SkillType type) {
    std::vector<SkillListingLine*> rows;
    for (const auto& list : lists)
      if (list && list->skillType == type)
        for (const auto& line : list->lines()) rows.push_back(line.get());
    return rows;
  }
  // Matches the name shown in the row, not the record's id: "Quick Draw", not "quickdraw". The
  // first match wins, and null means there is no such row.
  static SkillListingLine* Row(const std::vector<SkillListingLine*>& rows, const std::string& name) {
    for (SkillListingLine* row : rows)
      if (row->skillNameText->text() == name) return row;
    return nullptr;
  }
  // The marker sets a missing text component apart from one that is present but empty.
  static std::string InfoOf(engine::Ref<engine::Text>& text) { return text ? text->text() : "<none>"; }
  // The XP in the save file, or -1 when the player was never saved.
  static int SavedXp() {
    const std::string id = MPlayer::instance().GetStr(SavedGame::SAVE_ID_KEY, "");
    if (id.empty()) return -1;
    std::ifstream in(SavedGame::StrSavePathFromSaveid(id));
    std::stringstream s;
    s << in.rdbuf();
    const std::string text = s.str();
    // Both quotes are part of the search, so a longer key such as "xptype" cannot match. No match
    // gives -2, which also covers a file that could not be opened, since the text is then empty.
    const size_t at = text.find("\"xp\"");
    if (at == std::string::npos) return -2;
    // The offset of 4 steps over the key with its quotes. From "xp": 18 the search lands on the 1,
    // and stoi reads 18 and stops at the first character that is not a digit.
    size_t digit = text.find_first_of("0123456789", at + 4);
    return std::stoi(text.substr(digit));
  }
};

TEST_F(CharacterSheetScreens, TheRowsOfEachKindShowLevelsCostsAndCounts) {
  CharacterSheet* sheet = OpenPointer();
  ASSERT_NE(sheet, nullptr) << "the C key opens the pointer sheet; top: " << Top();
  EXPECT_EQ(Switch(), nullptr);
  EXPECT_EQ(Top(), "character_sheet");
  struct Case {
    SkillType type;
    const char* name;
    const char* level;
    const char* cost;  // nullptr: no upgrade part
    bool fCanBuy;
  };
  // The cost shown is that of the next level: Quick Draw is at 2, so it offers level 3 for 7,
  // within the 30 XP held. Combat and miscellaneous skills show their level with the maximum,
  // stats and perks the level alone, and effects their count.
  const Case cases[] = {
      {SkillType::Stats, "Moxie", "1", "(12 xp)", true},
      {SkillType::CombatSkills, "Quick Draw", "2/5", "(7 xp)", true},
      {SkillType::Miscellaneous, "Roping", "5/5", "", false},  // at the top level
      {SkillType::Perks, "Thick Hide", "2", "", false},
      {SkillType::Effects, "dusty", "", nullptr, false},       // a count of 1 shows no number
      {SkillType::Effects, "scared", "3", nullptr, false},
  };
  for (const Case& c : cases) {
    SkillListingLine* row = Row(Rows(sheet->lists(), c.type), c.name);
    ASSERT_NE(row, nullptr) << c.name;
    EXPECT_EQ(row->skillLevelText->text(), c.level) << c.name;
    // An empty cost still expects the upgrade part to be active, with blank text and a disabled
    // button. Only nullptr expects it hidden.
    EXPECT_EQ(row->upgradeParent->activeSelf(), c.cost != nullptr) << c.name;
    if (c.cost) {
      EXPECT_EQ(row->upgradeText->text(), c.cost) << c.name;
      EXPECT_EQ(row->upgradeButton->IsInteractable(), c.fCanBuy) << c.name;
    }
  }
  // The lookups by name above prove that the expected rows exist; these counts prove that nothing
  // else slipped in beside them.
  EXPECT_EQ(Rows(sheet->lists(), SkillType::Stats).size(), 1u) << "an unknown skill is skipped";
  EXPECT_EQ(Rows(sheet->lists(), SkillType::Miscellaneous).size(), 1u) << "a skill hidden from the sheet is skipped";
  EXPECT_EQ(Rows(sheet->lists(), SkillType::Effects).size(), 2u) << "an effect without a record is skipped";
  SkillListingLine* moxie = Row(Rows(sheet->lists(), SkillType::Stats), "Moxie");
  // Built from what the player reports rather than a written number, so the check is that the row
  // agrees with the player, whatever the value comes to.
  const std::string derived = "(" + std::to_string(MPlayer::instance().GetInt("moxie")) + ")";
  EXPECT_EQ(moxie->derivedLevelText->text(), derived) << "the player's own moxie";
  EXPECT_TRUE(moxie->derivedLevelText->gameObject().activeSelf());
  SkillListingLine* roping = Row(Rows(sheet->lists(), SkillType::Miscellaneous), "Roping");
  EXPECT_FALSE(roping->derivedLevelText->gameObject().activeSelf()) << "the player holds no roping value";
  EXPECT_EQ(InfoOf(sheet->textInfo), "Stats of the player");
}

TEST_F(CharacterSheetScreens, RaisingASkillTakesTheCostAndTooLittleXpChangesNothing) {
  CharacterSheet* sheet = OpenPointer();
  ASSERT_NE(sheet, nullptr);
  SkillListingLine* moxie = Row(Rows(sheet->lists(), SkillType::Stats), "Moxie");
  ASSERT_NE(moxie, nullptr);
  // The first click selects the row and turns the info text to the skill; the same call further
  // down undoes both.
  moxie->OnClickHighlight();
  EXPECT_EQ(sheet->focus(), CharacterSheet::Focus::Skill);
  EXPECT_NE(InfoOf(sheet->textInfo).find("12 XP to increase.\nYou have 30 XP."), std::string::npos) << InfoOf(sheet->textInfo);
  EXPECT_NE(InfoOf(sheet->textInfo).find("At next level:"), std::string::npos);

  // Pays 12 of the 30 XP, leaving 18, and the row must then offer level 3 at 25.
  moxie->upgradeButton->Press();
  MPlayer& player = MPlayer::instance();
  EXPECT_EQ(player.NSkillLevel("moxie"), 2);
  EXPECT_EQ(player.xp(), 18);
  EXPECT_EQ(moxie->skillLevelText->text(), "2");
  EXPECT_EQ(moxie->upgradeText->text(), "(25 xp)");
  EXPECT_FALSE(moxie->upgradeButton->IsInteractable()) << "25 is more than the 18 left";
  EXPECT_NE(InfoOf(sheet->textInfo).find("25 XP to increase.\nYou have 18 XP."), std::string::npos) << "rebuilt after the upgrade";
  EXPECT_EQ(SavedXp(), 18) << "the pointer sheet saves at once";

  // Called directly because the button is already disabled, so this tests the row's own refusal
  // and not just the button's state.
  moxie->TryUpgrade();
  EXPECT_EQ(player.NSkillLevel("moxie"), 2) << "too little XP";
  EXPECT_EQ(player.xp(), 18);

  // Clicking the selected row again deselects it; the stats text returns.
  moxie->OnClickHighlight();
  EXPECT_EQ(SkillListing::selected(), nullptr);
  EXPECT_EQ(sheet->focus(), CharacterSheet::Focus::Portrait);
  EXPECT_EQ(InfoOf(sheet->textInfo), "Stats of the player");

  // Links: an "ench:" key naming a bucket shows its lines; others leave the focus alone.
  sheet->OnClickLink("item:lucky");
  // The two links fail for different reasons: the one before has the wrong prefix, while this one
  // has the right prefix but no "ench_missing" bucket.
  sheet->OnClickLink("ench:missing");
  EXPECT_EQ(sheet->focus(), CharacterSheet::Focus::Portrait);
  // The part after the colon leads to the bucket "ench_lucky", whose two entries are joined by a
  // line break.
  sheet->OnClickLink("ench:lucky");
  EXPECT_EQ(sheet->focus(), CharacterSheet::Focus::Enchantment);
  EXPECT_EQ(InfoOf(sheet->textInfo), "Luck is on your side.\nMostly.");
}

TEST_F(CharacterSheetScreens, AutomaticLevellingHidesUpgradesAndCostLines) {
  // Set before the sheet opens, so that its rows are made with automatic levelling already on.
  MPlayer::instance().autoLevel(true);
  CharacterSheet* sheet = OpenPointer();
  ASSERT_NE(sheet, nullptr);
  for (SkillType type : {SkillType::Stats, SkillType::CombatSkills, SkillType::Miscellaneous})
    for (SkillListingLine* row : Rows(sheet->lists(), type)) EXPECT_FALSE(row->upgradeParent->activeSelf());
  SkillListingLine* moxie = Row(Rows(sheet->lists(), SkillType::Stats), "Moxie");
  // Selecting the row brings up the skill's text; without it the cost line would be missing simply
  // because the stats text was showing.
  moxie->OnClickHighlight();
  EXPECT_EQ(InfoOf(sheet->textInfo).find("XP to increase"), std::string::npos);
}

TEST_F(CharacterSheetScreens, TheFormFollowsTheDeviceOfTheLastMenuKey) {
  ASSERT_NE(OpenSwitch(), nullptr) << "a controller's key opens the controller sheet";
  EXPECT_EQ(Pointer(), nullptr);
  Pad(Action::B);
  EXPECT_EQ(Top(), "gameplay");
  EXPECT_EQ(Switch(), nullptr) << "destroyed when popped";
  ASSERT_NE(OpenPointer(), nullptr) << "the keyboard's key opens the pointer sheet";
  EXPECT_EQ(Switch(), nullptr);
}

TEST_F(CharacterSheetScreens, TheControllerSheetWrapsFiltersRaisesAndSavesOnceAtClose) {
  CharacterSheetSwitch* sheet = OpenSwitch();
  ASSERT_NE(sheet, nullptr);
  // The first frame: the Yourself filter is on, its row selected, the stats text shown.
  const auto& filters = sheet->filters();
  // The filters stand in the order Yourself, Stats, Combat Skills, Miscellaneous, Perks, Effects,
  // and the indexes 0 to 5 below refer to that order.
  ASSERT_EQ(filters.size(), 6u);
  EXPECT_EQ(sheet->FilterOn(), 0);
  ASSERT_NE(SkillListing::selected(), nullptr);
  EXPECT_EQ(SkillListing::selected()->type, SkillType::Yourself);
  EXPECT_EQ(InfoOf(sheet->textInfo), "Stats of the player");
  EXPECT_EQ(filters[2]->text(), "Combat Skills");

  // Down through every row wraps to the first; up from the first wraps to the last.
  const auto& lines = sheet->lines();
  std::string names;
  for (const auto& line : lines) names += line->skillNameText->text() + ";";
  ASSERT_EQ(names, "Yourself;Moxie;Quick Draw;Roping;Thick Hide;dusty;scared;");
  // Seven rows with the first already selected, so six presses reach the last one without
  // wrapping.
  for (size_t i = 1; i < lines.size(); ++i) Pad(Action::Down);
  EXPECT_EQ(SkillListing::selected(), lines.back().get());
  EXPECT_EQ(sheet->FilterOn(), 5) << "the selection's filter follows it";
  EXPECT_EQ(sheet->focus(), CharacterSheetSwitch::Focus::Effect);
  EXPECT_NE(InfoOf(sheet->textInfo).find("Rattled."), std::string::npos);
  Pad(Action::Down);
  EXPECT_EQ(SkillListing::selected(), lines.front().get());
  Pad(Action::Up);
  EXPECT_EQ(SkillListing::selected(), lines.back().get());

  // The scroll keys move among the filters, wrapping both ways.
  struct Step {
    int action;
    int filter;
    SkillType selectedType;
  };
  // The walk starts on filter 5, where the last Up press left the selection. Down wraps 5 to 0, Up
  // wraps 0 back to 5, and four more Up presses end on filter 1. The order matters, since the
  // upgrade checks that follow need Moxie selected.
  const Step steps[] = {{Action::StickRDown, 0, SkillType::Yourself}, {Action::StickRUp, 5, SkillType::Effects},
                        {Action::StickRUp, 4, SkillType::Perks}, {Action::StickRUp, 3, SkillType::Miscellaneous},
                        {Action::StickRUp, 2, SkillType::CombatSkills}, {Action::StickRUp, 1, SkillType::Stats}};
  for (const Step& s : steps) {
    Pad(s.action);
    EXPECT_EQ(sheet->FilterOn(), s.filter);
    ASSERT_NE(SkillListing::selected(), nullptr);
    EXPECT_EQ(SkillListing::selected()->type, s.selectedType);
  }
  // On Moxie: the upgrade group offers the cost; confirm raises it twice (12, then 25 with 18 left:
  // the second fails).
  EXPECT_EQ(SkillListing::selected()->skillNameText->text(), "Moxie");
  EXPECT_TRUE(sheet->upgradeGroup->activeSelf());
  EXPECT_EQ(sheet->upgradeLabel->text(), "Upgrade (12 XP)");
  Pad(Action::A);
  MPlayer& player = MPlayer::instance();
  EXPECT_EQ(player.NSkillLevel("moxie"), 2);
  EXPECT_EQ(player.xp(), 18);
  EXPECT_EQ(sheet->upgradeLabel->text(), "Upgrade (25 XP)");
  EXPECT_FALSE(sheet->upgradeButton->IsInteractable());
  Pad(Action::A);
  EXPECT_EQ(player.NSkillLevel("moxie"), 2) << "too little XP";
  EXPECT_NE(InfoOf(sheet->textInfo).find("25 XP to increase.\nYou have 18 XP."), std::string::npos);
  // Down to Quick Draw and raise it: a second upgrade, still no save.
  Pad(Action::Down);
  // Quick Draw goes from level 2 to 3 for 7 XP, taking the 18 left to 11.
  Pad(Action::A);
  EXPECT_EQ(player.NSkillLevel("quickdraw"), 3);
  EXPECT_EQ(player.xp(), 11);
  EXPECT_TRUE(sheet->needToSave());
  // The value -1 means that the player has no save id yet, so neither upgrade has led to a save.
  EXPECT_EQ(SavedXp(), -1) << "nothing is saved before the sheet closes";

  Pad(Action::B);
  EXPECT_EQ(Top(), "gameplay");
  EXPECT_EQ(SavedXp(), 11) << "saved at close with both upgrades";
  const std::string path = SavedGame::StrSavePathFromSaveid(player.GetStr(SavedGame::SAVE_ID_KEY, ""));
  // With the file deleted, a repeated save in the next three frames would create it again, so its
  // absence shows that closing saved once.
  std::filesystem::remove(path);
  Frames(3);
  EXPECT_FALSE(std::filesystem::exists(path)) << "only once";
}

TEST_F(CharacterSheetScreens, AStoredListTypeOutOfRangeIsBroughtIntoRange) {
  struct Case {
    int stored;
    SkillType kept;
  };
  // A value below the range becomes the first kind, one above it the last, and one inside it is
  // kept: -3 gives Yourself, 99 gives Effects, 2 stays CombatSkills.
  const Case cases[] = {{-3, SkillType::Yourself}, {2, SkillType::CombatSkills}, {99, SkillType::Effects}};
  for (const Case& c : cases) EXPECT_EQ(SkillListingDefs::Clamped(c.stored, "test"), c.kept) << c.stored;
}

}  // namespace

// The demo's way in: the templates exist and the class choice gives the six stats and a perk
// whose records exist, so the sheet has rows to raise after the first fight's XP.
TEST(CharacterSheetContent, TemplatesAndTheSkillsTheClassChoiceGives) {
  namespace fs = std::filesystem;
  const fs::path content = GULCH_CONTENT_DIR;
  for (const char* prefab : {"character_sheet", "character_sheet_switch", "character_sheet_filter", "skill_listing_line"})
    EXPECT_TRUE(fs::exists(content / "packs/core/assets/assetbundleassets/prefabs/ui" / (std::string(prefab) + ".prefab"))) << prefab;
  // A file that is missing or empty makes the parse throw, which fails the test instead of
  // yielding empty data.
  auto read = [&](const char* file) {
    std::ifstream in(content / "resources/game" / file);
    std::stringstream s;
    s << in.rdbuf();
    return nlohmann::json::parse(s.str());
  };
  const nlohmann::json data = read("data.json"), statics = read("static_data.json");
  std::set<std::string> given;
  // The command's argument may carry more after a comma, so only the part before it is kept:
  // "moxie,1" would give "moxie". Without a comma the whole argument is taken.
  for (const auto& command : data["scripts"]["cre_confirmclass"]["yes"])
    if (command[0] == "ADDSKILL") given.insert(command[1].get<std::string>().substr(0, command[1].get<std::string>().find(',')));
  // Both halves are needed: the script must give the skill, and the static data must hold its
  // record, because the sheet skips a skill it has no record for.
  for (const char* id : {"muscle", "mysticality", "moxie", "glamour", "grit", "gumption", "thick_hide"}) {
    EXPECT_TRUE(given.count(id)) << id;
    EXPECT_TRUE(statics["skills"].contains(id)) << id;
  }
}
