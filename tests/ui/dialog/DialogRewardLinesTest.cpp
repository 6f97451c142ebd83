// The reward lines of the dialog page, run by scripts through the real window on the demo's
// templates: the Meat bonus and loss lines, the item count forms and the item a failed model step
// leaves behind, skill lines and their progress bars, map-unlock icons, the argument errors, and
// the staggered sounds of one run.

#include "DialogFixture.h"

#include "app/sound/UIPlaySoundWhenFirstVisible.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "script/MCommand.h"
#include "ui/GulText.h"
#include "ui/dialog/OptionsIconAndSay.h"
#include "ui/dialog/ProgressBar.h"

namespace dialogtest {
namespace {

class RewardLines : public DialogFixture {
 protected:
  std::vector<std::string> errors;
  void SetUp() override {
    DialogFixture::SetUp();
    MEvalContext::s_errorObserver = [this](const std::string& e) { errors.push_back(e); };
  }
  void TearDown() override {
    MEvalContext::s_errorObserver = nullptr;
    DialogFixture::TearDown();
  }
  // Runs one state of commands (each [op, args]) followed by an option, so that the page stays.
  using Commands = std::vector<std::vector<std::string>>;
  void RunCommands(const Commands& commands) {
    nlohmann::json state = nlohmann::json::array();
    for (const auto& c : commands) state.push_back(c);
    state.push_back(std::vector<std::string>{"OPTION", "bye", "Bye."});
    std::string id = "rewards" + std::to_string(++m_cRuns);
    AddScripts(R"({")" + id + R"(": {"start": )" + state.dump() + R"(, "bye": [["EXIT"]]}})");
    ScriptContext ctx(id, &MPlayer::instance(), nullptr, nullptr, false);
    ctx.Run();
  }
  // Commands offered to the open window directly, as the experience step sends its skill lines.
  void Offer(const std::vector<std::vector<std::string>>& commands) {
    MEvalContextPusher running(&MPlayer::instance());
    for (const auto& c : commands) {
      MCommand cmd(c[0], std::vector<std::string>(c.begin() + 1, c.end()));
      EXPECT_TRUE(dialog->HandleCommand(*running.context, cmd)) << c[0];
    }
  }
  int m_cRuns = 0;
  std::vector<OptionsIconAndSay*> Lines() const {
    return dialog->contentParent.get()->gameObject().GetComponentsInChildren<OptionsIconAndSay>(true);
  }
  static std::string Text(OptionsIconAndSay* line) { return line->insertText->text(); }
  // The template a line was made from, by its object's name.
  static std::string Template(OptionsIconAndSay* line) { return line->gameObject().name(); }
  static bool IconShown(OptionsIconAndSay* line) { return line->iconImage->gameObject().activeSelf(); }
};

TEST_F(RewardLines, MeatShowsTheBonusOnGainsAndTheAmountWithoutSignOnLosses) {
  struct Case {
    const char* args;
    int bonus;
    const char* text;
    const char* tmpl;
  };
  const Case cases[] = {
      {"10,1", 15, "You got 12 Meat.", "reward_meat"},  // 10 + (150 + 99) / 100
      {"10,1", 0, "You got 10 Meat.", "reward_meat"},
      {"10", 15, "You got 10 Meat.", "reward_meat"},  // no flag, no bonus
      {"1,1", 1, "You got 2 Meat.", "reward_meat"},   // the bonus rounds up
      {"-5,1", 15, "You lost 5 Meat.", "reward_lose_meat"},
      {"0", 15, "You got 0 Meat.", "reward_meat"},
  };
  for (const Case& c : cases) {
    MPlayer::instance().SetInt("meatbonus", c.bonus);
    RunCommands({{"CLS"}, {"ADDMEAT", c.args}});
    auto lines = Lines();
    ASSERT_EQ(lines.size(), 1u) << c.args;
    EXPECT_EQ(Text(lines[0]), c.text) << c.args << " with bonus " << c.bonus;
    EXPECT_EQ(Template(lines[0]), c.tmpl) << c.args;
    dialog->ForceUntrigger();
    Frames(20);
  }
  EXPECT_TRUE(errors.empty());
  EXPECT_EQ(DialogRewardLines::NMeatShown(2000000000, true, 100), 2147483647) << "no overflow past the largest count";
}

TEST_F(RewardLines, ItemsUseTheSingleFormForOneAndTheCountForMore) {
  RunCommands({{"ADDITEM", "beans"}, {"ADDITEM", "beans,1"}, {"ADDITEM", "beans,3"}});
  auto lines = Lines();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(Text(lines[0]), "You got Can of Beans.");
  EXPECT_EQ(Text(lines[1]), "You got Can of Beans.");
  EXPECT_EQ(Text(lines[2]), "You got Can of Beans (3).");
  EXPECT_TRUE(IconShown(lines[2]));
  EXPECT_EQ(lines[2]->iconImage->sprite(), SpriteLoader::SpriteForName(std::string("item_beans"), -1));
  EXPECT_NE(lines[0]->gameObject().GetComponentInChildren<Link>(true)->href.find("literal:"), std::string::npos);
}

// The window is offered an item command whose model step added nothing: the last added item
// belongs to an earlier command and must not be shown for this one.
TEST_F(RewardLines, AnItemLineNeverShowsAnEarlierCommandsItem) {
  RunCommands({{"ADDITEM", "beans"}});
  ASSERT_EQ(MPlayer::instance().items.Find(MCommand::invidLastAdded)->get()->id, "beans");
  MEvalContextPusher running(&MPlayer::instance());
  for (const char* id : {"dynamite", "no_such_item"}) {
    MCommand cmd("ADDITEM", {id});
    EXPECT_TRUE(dialog->HandleCommand(*running.context, cmd));
  }
  auto lines = Lines();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(Text(lines[1]), "You got Stick of Dynamite.");
  EXPECT_EQ(Text(lines[2]), "You got [unknown item no_such_item].");
}

TEST_F(RewardLines, SkillLinesPickTheirTemplatesAndFillTheirBars) {
  RunCommands({{"ADDSKILL", "quickdraw"}, {"ADDSKILL", "thick_hide"}, {"ADDSKILL", "nope"}, {"REMOVESKILL", "thick_hide"}});
  Offer({{"LEVELSKILL", "quickdraw,2,30,40,60"}, {"PROGRESSSKILL", "quickdraw,1,10,20,40"}});
  auto lines = Lines();
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(Template(lines[0]), "reward_skill");
  EXPECT_EQ(Text(lines[0]), "You learned Quick Draw.");
  EXPECT_EQ(Template(lines[1]), "reward_perk");
  EXPECT_EQ(Template(lines[2]), "reward_skill");
  EXPECT_EQ(Text(lines[2]), "You learned [unknown skill nope].");
  EXPECT_EQ(Template(lines[3]), "reward_remove_perk");
  EXPECT_EQ(Text(lines[3]), "You lost your knack: Thick Hide.");
  EXPECT_EQ(Text(lines[4]), "Quick Draw is now level 2!");
  EXPECT_EQ(Text(lines[5]), "Quick Draw, level 1: 20 of 40 xp");
  ProgressBar* level = lines[4]->gameObject().GetComponentInChildren<ProgressBar>(true);
  ProgressBar* progress = lines[5]->gameObject().GetComponentInChildren<ProgressBar>(true);
  EXPECT_FLOAT_EQ(level->currentValue(), 0.5f);
  EXPECT_FLOAT_EQ(level->target, 1.0f);
  EXPECT_FLOAT_EQ(progress->currentValue(), 0.25f);
  EXPECT_FLOAT_EQ(progress->target, 0.5f);
  // The demo's combat skill shows its picture on every line about it.
  const SpriteLoader::SpritePtr icon = SpriteLoader::SpriteForName(std::string("skill_quickdraw"), -1);
  ASSERT_NE(icon, nullptr);
  for (size_t i : {0u, 4u, 5u}) {
    EXPECT_TRUE(IconShown(lines[i])) << Text(lines[i]);
    EXPECT_EQ(lines[i]->iconImage->sprite(), icon) << Text(lines[i]);
  }
  EXPECT_TRUE(errors.empty()) << errors.front();
}

TEST_F(RewardLines, MapUnlockKeepsTheTemplateIconWithoutAMapAndTakesTheNodesWithOne) {
  RunCommands({{"MAPUNLOCK", "bonebrush_canyon,Bonebrush Canyon"}});
  ASSERT_EQ(Lines().size(), 1u);
  EXPECT_EQ(Text(Lines()[0]), "New place on your map: Bonebrush Canyon.");
  EXPECT_TRUE(IconShown(Lines()[0])) << "no current map: the template's own icon";

  MPlayer::instance().SetString("map", "map_frontier");
  Offer({{"MAPUNLOCK", "bonebrush_canyon,Bonebrush Canyon"}, {"MAPUNLOCK", "nowhere,Nowhere"}});
  auto lines = Lines();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_TRUE(IconShown(lines[1]));
  EXPECT_NE(lines[1]->iconImage->sprite(), nullptr);
  EXPECT_NE(lines[1]->iconImage->sprite(), lines[0]->iconImage->sprite()) << "the node's own icon";
  EXPECT_FALSE(IconShown(lines[2])) << "a node without an icon hides it";
  for (auto* line : lines) EXPECT_EQ(line->GetComponent<UIPlaySoundWhenFirstVisible>(), nullptr) << "no sound";
}

// The window's own checks, on commands offered to it as the model step passes them on.
TEST_F(RewardLines, ArgumentErrorsAreReportedAndLinesWithEnoughArgumentsStillShow) {
  struct Case {
    const char* op;
    std::vector<std::string> args;
    const char* error;
    size_t lines;
  };
  const Case cases[] = {
      {"ADDEFFECT", {}, "Command [ADDEFFECT] expects an effect name, got []", 0},
      {"ADDEFFECT", {"well_fed,2"}, "Command [ADDEFFECT(well_fed,2)] expects an effect name, got [well_fed,2]", 1},
      {"ADDITEM", {}, "Command [ADDITEM] expects an item and maybe a count, got []", 0},
      {"ADDSKILL", {"quickdraw,1,2"},
       "Command [ADDSKILL(quickdraw,1,2)] expects a skill name and possibly a level, got [quickdraw,1,2]", 1},
      {"REMOVESKILL", {}, "Command [REMOVESKILL] expected one argument, the name of the removed skill, got []", 0},
      {"ADDXP", {"5,6"}, "Command [ADDXP(5,6)] expects an xp count, got [5,6]", 1},
      {"ADDMEAT", {"1,1,1"}, "Command [ADDMEAT(1,1,1)] expects a meat count and possibly a flag, got [1,1,1]", 1},
      {"LEVELSKILL", {"quickdraw,2"},
       "Command [LEVELSKILL(quickdraw,2)] expects a skill, a level, previous xp, current xp, and goal xp; got "
       "[quickdraw,2]",
       0},
      {"PROGRESSSKILL", {"quickdraw,1,2,3,4,5"},
       "Command [PROGRESSSKILL(quickdraw,1,2,3,4,5)] expects a skill, a level, previous xp, current xp, and goal xp; "
       "got [quickdraw,1,2,3,4,5]",
       1},
      {"MAPUNLOCK", {"camp"}, "Command [MAPUNLOCK(camp)] expects a flag name and a location name, but got [camp].", 0},
  };
  MEvalContextPusher running(&MPlayer::instance());
  for (const Case& c : cases) {
    errors.clear();
    size_t before = Lines().size();
    MCommand cmd(c.op, c.args);
    EXPECT_TRUE(dialog->HandleCommand(*running.context, cmd)) << c.op << " is the window's even when it is wrong";
    EXPECT_EQ(Lines().size() - before, c.lines) << c.error;
    ASSERT_EQ(errors.size(), 1u) << c.error;
    EXPECT_EQ(errors[0], c.error);
  }
}

// Three lines of one run with two sounds at 0.25 s: the first sound when the first line shows,
// the second 0.25 s later, and the third line the second sound again 0.5 s after the first.
TEST_F(RewardLines, TheSoundsOfOneRunAreStaggeredAndStartOverInTheNext) {
  main->dialogAddStuffSounds = {"item_get01", "item_get02"};
  main->timeBetweenAddStuffSounds = 0.25f;
  double t0 = ClockState::T(ClockState::Clock::Dialog);
  RunCommands({{"ADDMEAT", "3"}, {"ADDXP", "4"}, {"ADDJOURNAL", "dry_well"}});
  auto lines = Lines();
  ASSERT_EQ(lines.size(), 3u);
  const char* sounds[] = {"item_get01", "item_get02", "item_get02"};
  for (size_t i = 0; i < 3; ++i) {
    auto* play = lines[i]->GetComponent<UIPlaySoundWhenFirstVisible>();
    ASSERT_NE(play, nullptr) << i;
    EXPECT_EQ(play->sound(), sounds[i]) << i;
    EXPECT_DOUBLE_EQ(play->playTime(), t0 + 0.25 * static_cast<double>(i)) << i;
  }
  Settle();
  Press(engine::KeyCode::Digit1);  // the next run starts with the first sound again
  AddScripts(R"({"again": {"start": [["ADDXP", "1"], ["OPTION", "bye", "Bye."]], "bye": [["EXIT"]]}})");
  ScriptContext ctx("again", &MPlayer::instance(), nullptr, nullptr, false);
  ctx.Run();
  auto* play = Lines().back()->GetComponent<UIPlaySoundWhenFirstVisible>();
  ASSERT_NE(play, nullptr);
  EXPECT_EQ(play->sound(), "item_get01");
}

}  // namespace
}  // namespace dialogtest
