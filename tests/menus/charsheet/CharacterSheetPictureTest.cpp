// Both forms of the character sheet as the player sees them, headless through the game's own
// start-up, templates and data: the paper panel over the dimmed world, light rows in the lists,
// the controller form's chosen filter and selected row in the highlight colour.

#include <gtest/gtest.h>

#include <string>

#include "app/Gulchward.h"
#include "data/player/MPlayer.h"
#include "engine/core/GameObject.h"
#include "engine/core/SceneGraph.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "menus/MenuPicture.h"
#include "menus/charsheet/CharacterSheet.h"
#include "menus/charsheet/SkillListing.h"

namespace {

class CharacterSheetPicture : public menutest::MenuPicture {
 protected:
  // Opens the sheet by name in the form of the given device; the world pixel before it opened.
  engine::Pixel Open(bool fGamepad) {
    ReachTitle();
    MPlayer& player = MPlayer::instance();
    for (const char* id : {"muscle", "moxie", "grit"}) player.AddSkill(id, 1);
    player.AddSkill("thick_hide", 1);
    player.SetInt("xp", 40);
    player.effects.Set("dusty", 1);
    const engine::Pixel before = AtCanvas({20, 20});
    Gulchward::lastMenuKeyWasFromGamepad = fGamepad;
    Gulchward::instance->PushStateByName("character_sheet");
    EXPECT_TRUE(RunUntil([&] { return Top() == "character_sheet"; }, 30));
    driver->Run(10, kFrame);
    return before;
  }
};

TEST_F(CharacterSheetPicture, ThePointerSheetShowsItsListsOnPaper) {
  const engine::Pixel worldBefore = Open(false);
  DumpPicture(std::string(GULCH_RUNTIME_DIR) + "/../character_sheet_picture.ppm");
  auto* sheet = engine::SceneGraph::instance().FindObjectOfType<CharacterSheet>();
  ASSERT_NE(sheet, nullptr);
  auto* panel = sheet->transform().Find("panel");
  ASSERT_NE(panel, nullptr);
  const engine::Pixel paper = AtCanvas(Inside(*panel->gameObject().GetComponent<engine::RectTransform>(), 0.5f, 0.99f));
  EXPECT_TRUE(Paperish(paper)) << Rgb(paper);
  EXPECT_LT(Brightness(AtCanvas({20, 20})), Brightness(worldBefore)) << "the world outside the panel is dimmed";
  int rows = 0;
  for (const auto& list : sheet->lists())
    for (const auto& line : list->lines()) {
      ++rows;
      const engine::Pixel ground = AtCanvas(Inside(*line, 0.5f, 0.9f));
      EXPECT_TRUE(Paperish(ground) && Brightness(ground) > Brightness(paper)) << line->skillNameText->text() << ": " << Rgb(ground);
    }
  EXPECT_EQ(rows, 5) << "three stats, a perk, an effect";
}

TEST_F(CharacterSheetPicture, TheControllerSheetShowsTheChosenFilterAndSelectedRow) {
  Open(true);
  DumpPicture(std::string(GULCH_RUNTIME_DIR) + "/../character_sheet_switch_picture.ppm");
  auto* sheet = engine::SceneGraph::instance().FindObjectOfType<CharacterSheetSwitch>();
  ASSERT_NE(sheet, nullptr);
  ASSERT_EQ(sheet->FilterOn(), 0);
  const engine::Pixel chosen = AtCanvas(Inside(*sheet->filters()[0], 0.5f, 0.1f));
  EXPECT_TRUE(Amber(chosen)) << "the chosen filter: " << Rgb(chosen);
  const engine::Pixel other = AtCanvas(Inside(*sheet->filters()[1], 0.5f, 0.1f));
  EXPECT_TRUE(Paperish(other)) << "another filter: " << Rgb(other);
  SkillListingLine* selected = SkillListing::selected();
  ASSERT_NE(selected, nullptr);
  const engine::Pixel row = AtCanvas(Inside(*selected, 0.97f, 0.5f));
  EXPECT_TRUE(Amber(row)) << "the selected row: " << Rgb(row);
  ASSERT_GE(sheet->lines().size(), 2u);
  const engine::Pixel plain = AtCanvas(Inside(*sheet->lines()[1], 0.97f, 0.1f));
  EXPECT_TRUE(Paperish(plain)) << "a row not selected: " << Rgb(plain);
}

}  // namespace
