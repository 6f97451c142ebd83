/*
 * Checks the service slots that game code reaches through Instance(). One test covers the answers
 * given when nothing is installed, one the root area worked out from parsed records, and one the
 * switch to fakes and back. Installing goes through Set, and Set(nullptr) brings the default
 * answers back.
 */
#include <gtest/gtest.h>

#include "data/store/ModelManager.h"
#include "support/FakeCombatServices.h"
#include "support/FakeDialogServices.h"
#include "support/FakeMenuServices.h"
#include "support/FakeRenderServices.h"

namespace {

// Without an installed subsystem, each service answers as if nothing were on screen.
TEST(ServicesTest, NullServicesAreInert) {
  MData record(MData::FLAGS, "r");
  MEvalContext ctx(&record);
  MCommand say(MCommand::SAY, {"hi"});
  EXPECT_FALSE(DialogServices::Instance().FExists(DialogServices::Window::Main));
  EXPECT_FALSE(DialogServices::Instance().HandleCommand(DialogServices::Window::Popup, ctx, say));
  EXPECT_FALSE(CombatServices::Instance().FHasFight());
  EXPECT_EQ(CombatServices::Instance().EmptySpace("middle", "middle"), 0);
  // True here means the command counts as handled, unlike the dialog service above, which answers
  // false.
  EXPECT_TRUE(CombatServices::Instance().HandleCommandButtonDescription(ctx, say));
  EXPECT_FALSE(RenderServices::Instance().FIsFading());
  EXPECT_FALSE(MenuServices::Instance().FIsMapAvailable());
  EXPECT_TRUE(MenuServices::Instance().JournalHandleCommand(ctx, say));
}

TEST(ServicesTest, RootAreaFromTheRecords) {
  // Three cases follow: town_saloon names its parent, so that wins; town_bank has a record without
  // a parent, so the id is cut at the underscore; desert has neither record nor underscore and
  // comes back whole.
  ModelManager::Instance().Parse(R"({"waas":{"town_saloon":{"parentwaa":"gulch"},"town_bank":{}}})", false);
  EXPECT_EQ(MenuServices::Instance().StrRootWaa("town_saloon"), "gulch");
  EXPECT_EQ(MenuServices::Instance().StrRootWaa("town_bank"), "town");
  EXPECT_EQ(MenuServices::Instance().StrRootWaa("desert"), "desert");
}

TEST(ServicesTest, FakesInstallAndRestore) {
  FakeDialogServices dialogs;
  FakeCombatServices combat;
  FakeMenuServices menus;
  FakeRenderServices render;
  DialogServices::Set(&dialogs);
  CombatServices::Set(&combat);
  MenuServices::Set(&menus);
  RenderServices::Set(&render);

  dialogs.open[DialogServices::Window::Main] = "sheriff";
  EXPECT_TRUE(DialogServices::Instance().FIsScriptTriggered(DialogServices::Window::Main, "sheriff"));
  EXPECT_FALSE(DialogServices::Instance().FIsScriptTriggered(DialogServices::Window::Popup, "sheriff"));
  CombatServices::Instance().InitFight("c_desert");
  EXPECT_EQ(combat.calls.back(), "InitFight c_desert");
  RenderServices::Instance().PushBlur();
  RenderServices::Instance().PopBlur();
  // One pop more than there were pushes: the fake's count must stay at 0 and not reach -1.
  RenderServices::Instance().PopBlur();
  EXPECT_EQ(render.blur, 0);
  RenderServices::Instance().PushFadeWorld();
  EXPECT_TRUE(RenderServices::Instance().FIsFading());

  // The fakes are locals of this test, so the slots have to let go of them before it returns.
  DialogServices::Set(nullptr);
  CombatServices::Set(nullptr);
  MenuServices::Set(nullptr);
  RenderServices::Set(nullptr);
  // The dialog fake still has its main window open and the render fake still holds a world fade,
  // so false from both shows that the fakes are no longer asked.
  EXPECT_FALSE(DialogServices::Instance().FExists(DialogServices::Window::Main));
  EXPECT_FALSE(RenderServices::Instance().FIsFading());
}

}  // namespace
