#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "data/records/MItem.h"
#include "data/saves/SavedGame.h"
#include "data/player/Store.h"
#include "script/RunnerTestFixture.h"
#include "world/areas/GameWaaServices.h"

namespace {

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The storekeeper's conversation from the game data, played through a fake dialog window the
// way a player clicks through it, with the game's world-side commands.
class DemoScriptTest : public RunnerTest {
 protected:
  GameWaaServices world;
  engine::ServiceScope<WaaServices> worldScope{&world};
  void SetUp() override {
    RunnerTest::SetUp();
    ModelManager::Instance().Parse(ReadText(GULCH_CONTENT_DIR "/resources/game/static_data.json"), false);
    ModelManager::Instance().Parse(ReadText(GULCH_CONTENT_DIR "/resources/game/data.json"), false);
  }

  std::vector<std::string> Shown() {
    std::vector<std::string> shown = dialogs.handled;
    dialogs.handled.clear();
    return shown;
  }
};

TEST_F(DemoScriptTest, TheStorekeepersConversationEndsInHerStore) {
  ASSERT_NE(ModelManager::GetScript("hattie"), nullptr);
  player().SetInt(MPlayer::KEY_MEAT_BONUS, 15);
  player().SetString("name", "Dot");

  ScriptContext ctx("hattie", &player(), nullptr, nullptr, false);
  dialogs.open[DialogServices::Window::Main] = "hattie";
  dialogs.contexts[DialogServices::Window::Main] = &ctx;
  ctx.Run();
  EXPECT_EQ(Shown(), (std::vector<std::string>{
                         "0 PICTURE npc_storekeeper", "0 LEFTSAY Howdy, stranger. Name's Hattie. You look like you've been eating trail dust.",
                         "0 OPTION Got anything to eat?", "0 OPTION What happened to the well?",
                         "0 GRAYOPTION Put it on my tab  [no tab yet]", "0 OPTION What's in that safe?",
                         "0 OPTION Just browsing."}));
  EXPECT_TRUE(player().GetBool("met_hattie"));

  // The player picks the first option; the state jumps on to the well.
  ctx.RunState(std::string("beans"));
  EXPECT_EQ(Shown(), (std::vector<std::string>{
                         "0 SAYLEFT Here, on the house. Beans keep a body going.", "0 ADDITEM beans",
                         "0 LEFTSPEAK The Gravel Boys dammed the creek up at Bonebrush Canyon. Quill can tell you more.",
                         "0 RIGHTPICTURE icon_canyon", "0 SPEAKRIGHT That's the canyon, up past the mesa.",
                         "0 ADDJOURNAL dry_well", "0 ADDMEAT 10",
                         "0 SAY Take this for the road, and spend it here. Anybody who asks after the well gets fifteen percent off.",
                         "0 OPTION Much obliged."}));
  EXPECT_EQ(player().CItem("beans"), 2);
  EXPECT_EQ(player().GetInt("hattie_kindness"), 1);
  EXPECT_EQ(player().meat(), 12);
  EXPECT_EQ(player().GetInt("storepricereduction"), 15) << "her discount for asking after the well";
  EXPECT_EQ(player().permaflags->GetInt("journal_dry_well"), 1);
  EXPECT_FALSE(ctx.isExited);

  // The first time she stocks her shelves: hats, beans without end, a few sticks of dynamite.
  ctx.RunState(std::string("bye"));
  EXPECT_EQ(Shown(), (std::vector<std::string>{"0 ADDNPCSTOREITEM cinder_store", "0 ADDNPCSTOREITEM cinder_store",
                                               "0 ADDNPCSTOREITEM cinder_store", "0 ADDNPCSTOREITEM cinder_store",
                                               "0 NPCSTORE cinder_store"}));
  EXPECT_TRUE(ctx.isExited);
  EXPECT_EQ(app.pushedStates, std::vector<std::string>{"store"});
  ASSERT_NE(Store::current(), nullptr);
  EXPECT_EQ(Store::current()->id, "cinder_store");
  EXPECT_EQ(Store::xCurrent, 600);
  EXPECT_EQ(Store::yzCurrent, 130);
  for (const auto& [id, qty] : std::vector<std::pair<std::string, int32_t>>{{"hat", 1}, {"stetson", 1}, {"beans", -1}, {"dynamite", 3}, {"dam_key", 0}})
    EXPECT_EQ(Store::CItem("cinder_store", id), qty) << id;
  EXPECT_TRUE(errors.empty()) << errors.front();
  dialogs.contexts.clear();

  // A second visit takes the short way.
  ScriptContext again("hattie", &player(), nullptr, nullptr, false);
  dialogs.contexts[DialogServices::Window::Main] = &again;
  again.Run();
  EXPECT_EQ(Shown(), (std::vector<std::string>{
                         "0 PICTURE npc_storekeeper", "0 LEFTSAY Howdy, stranger. Name's Hattie. You look like you've been eating trail dust.",
                         "0 SAY Back again, Dot? Let's see what you need.", "0 OPTION Show me your wares."}));
  again.RunState(std::string("bye"));
  EXPECT_EQ(Shown(), std::vector<std::string>{"0 NPCSTORE cinder_store"}) << "stocked once";
  EXPECT_EQ(Store::CItem("cinder_store", "dynamite"), 3);
  dialogs.contexts.clear();

  // Once the creek runs, the mining crew has bought her dynamite: it leaves her stock, once.
  player().SetInt("dam_opened", 1);
  for (int visit = 0; visit < 2; ++visit) {
    SCOPED_TRACE(visit);
    ScriptContext later("hattie", &player(), nullptr, nullptr, false);
    dialogs.contexts[DialogServices::Window::Main] = &later;
    later.Run();
    Shown();
    later.RunState(std::string("bye"));
    if (visit == 0) {
      EXPECT_EQ(Store::CItem("cinder_store", "dynamite"), 0) << "taken off her shelves before she says so";
      EXPECT_EQ(Shown(), (std::vector<std::string>{
                             "0 LEFTSAY Creek's running again, so the mining crew bought up every stick of dynamite I had. Hope you weren't counting on any.",
                             "0 OPTION Show me what's left."}));
      EXPECT_FALSE(later.isExited);
      later.RunState(std::string("bye"));
    }
    EXPECT_EQ(Shown(), std::vector<std::string>{"0 NPCSTORE cinder_store"});
    EXPECT_EQ(Store::CItem("cinder_store", "dynamite"), 0);
    EXPECT_EQ(Store::CItem("cinder_store", "hat"), 1) << "the rest of her stock stays";
    EXPECT_EQ(Store::CItem("cinder_store", "beans"), -1);
    dialogs.contexts.clear();
  }
  EXPECT_TRUE(errors.empty()) << errors.front();
}

// Losing to the Gravel Boys leaves a grudge that outlives the saved game; they remember it the
// next time they meet the player, and beating them takes it back.
TEST_F(DemoScriptTest, TheGravelBoysRememberABeatingUntilTheyAreBeaten) {
  const std::string taunt = "0 SAY \"Well, if it ain't our old punching bag. Back for seconds?\"";
  auto meet = [&] {
    ScriptContext ctx("gravel_boys", &player(), nullptr, nullptr, false);
    dialogs.contexts[DialogServices::Window::Main] = &ctx;
    ctx.Run();
    std::vector<std::string> shown = Shown();
    dialogs.contexts.clear();
    return std::find(shown.begin(), shown.end(), taunt) != shown.end();
  };
  auto end = [&](const char* state) {
    ScriptContext ctx("gravel_boys", &player(), nullptr, nullptr, false);
    dialogs.contexts[DialogServices::Window::Main] = &ctx;
    ctx.RunState(std::string(state));
    Shown();
    dialogs.contexts.clear();
  };
  EXPECT_FALSE(meet());
  end("lose");
  EXPECT_EQ(player().permaflags->GetInt("gravel_boys_grudge"), 1);
  EXPECT_FALSE(player().HasKey("gravel_boys_grudge")) << "a permanent flag, not the saved game's";
  EXPECT_TRUE(meet());
  end("win");
  EXPECT_FALSE(player().permaflags->HasKey("gravel_boys_grudge"));
  EXPECT_TRUE(player().GetBool("beat_gravel_boys"));
  EXPECT_FALSE(meet());
  EXPECT_TRUE(errors.empty()) << errors.front();
}

TEST_F(DemoScriptTest, LoadingASaveGivesEarlierVisitorsTheirJournalEntry) {
  ScriptServices::Instance().RunPlayerScript("patchflags");
  EXPECT_FALSE(player().permaflags->HasKey("journal_dry_well"));
  player().SetInt("met_hattie", 1);
  ScriptServices::Instance().RunPlayerScript("patchflags");
  EXPECT_EQ(player().permaflags->GetInt("journal_dry_well"), 1);
  EXPECT_TRUE(errors.empty());
}

// The patch-up script makes the gear slots of a save that has none; they start empty, so the
// first thing the player picks up is carried, not worn in every slot at once.
TEST_F(DemoScriptTest, ThePatchUpScriptMakesEmptyGearSlots) {
  ModelManager::Instance().Parse(R"({"scripts": {"pick_up": {"start": [["ADDITEM", "dam_key"]]}}})", false);
  ScriptServices::Instance().RunPlayerScript("patchflags");
  EXPECT_TRUE(player().GetBool("gear_slots_made"));
  ScriptServices::Instance().RunPlayerScript("pick_up");
  ASSERT_EQ(player().CItem("dam_key"), 1);
  for (const char* slot : {"hat", "shirt", "pants", "weapon", "pistol"}) {
    EXPECT_FALSE(player().FHasGear(slot)) << slot;
    EXPECT_EQ(player().ItemGetGear(slot), nullptr) << slot;
  }
  EXPECT_TRUE(errors.empty());
}

// Beans eaten from the inventory: the use script runs for the item record, as the inventory's
// Use button runs it, and eats one can of that item.
TEST_F(DemoScriptTest, EatingBeansFromTheInventoryConsumesOneCan) {
  player().AddItem("beans", 3, TFN::False);
  std::shared_ptr<MItem> beans;
  for (const auto& [invid, item] : player().items)
    if (item->id == "beans") beans = item;
  ASSERT_NE(beans, nullptr);
  const std::string script = beans->GetStr("usescript");
  ASSERT_EQ(script, "use_beans");
  {
    ScriptContext ctx(script, &player(), nullptr, beans.get(), true);
    ctx.Run();
  }
  EXPECT_EQ(player().CItem("beans"), 2);
  EXPECT_TRUE(player().effects.Contains("well_fed"));
  EXPECT_TRUE(errors.empty()) << errors.front();
  // A use script run for no object eats nothing.
  {
    ScriptContext ctx(script, &player(), nullptr, nullptr, true);
    ctx.Run();
  }
  EXPECT_EQ(player().CItem("beans"), 2);
  dialogs.contexts.clear();
}

}  // namespace
