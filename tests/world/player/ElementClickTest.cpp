// A pointer click on an element of the town, through the platform's mouse and the game's own
// start-up and services: the click area the element gets at load answers the shot, the player
// walks to the element and its conversation opens.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "app/GameWindowScene.h"
#include "combat/shooting/Shootable.h"
#include "engine/core/GameObject.h"
#include "ui/DialogServices.h"
#include "world/areas/Waa.h"
#include "world/elements/Element.h"
#include "world/player/PlayerController.h"

namespace {

class ElementClick : public gametest::GameWindowScene {
 protected:
  void ReachTown() { ReachTownByContinue(20); }
  void ClickShape(const Shootable& shape) { Click(WindowPointOf(shape)); }
};

TEST_F(ElementClick, ClickingTheDeputyWalksThePlayerThereAndOpensHisConversation) {
  ReachTown();
  ASSERT_NE(Waa::instance, nullptr);
  Element* deputy = Waa::instance->ElementForId("deputy");
  ASSERT_NE(deputy, nullptr);
  Shootable* area = deputy->gameObject().GetComponentInChildren<Shootable>(true);
  ASSERT_NE(area, nullptr) << "the deputy has a click area";
  EXPECT_GT(area->posMax().x - area->posMin().x, 0) << "fitted to his pictures";
  PlayerController* player = PlayerController::instance;
  ASSERT_NE(player, nullptr);
  // He stands right of the first view: clicks on the street walk the player over until he shows.
  auto mid = [&] { return WindowPointOfWorld(area->transform().TransformPoint({(area->posMin().x + area->posMax().x) / 2,
                                                                            (area->posMin().y + area->posMax().y) / 2, 0})); };
  for (int i = 0; i < 6 && mid().x > kWidth - 40; ++i) {
    Click({kWidth - 40.0f, kHeight * 0.85f});
    RunUntil([&] { return player->state() == PlayerController::State::Stand; }, 600);
    driver->Run(30, 1.0 / 60);
  }
  const engine::Vec2 at = mid();
  ASSERT_GT(at.x, 0);
  ASSERT_LT(at.x, kWidth);
  ASSERT_GT(at.y, 0);
  ASSERT_LT(at.y, kHeight);
  const float startDistance = std::abs(player->transform().position().x - deputy->transform().position().x);
  ClickShape(*area);
  EXPECT_TRUE(player->FIsPathReady() || player->state() == PlayerController::State::PathFind ||
              player->state() == PlayerController::State::PathWalk)
      << "the click starts a walk";
  ASSERT_TRUE(RunUntil([&] { return DialogServices::Instance().FIsTriggered(DialogServices::Window::Main); }, 900))
      << "the conversation opens; the player at " << player->transform().position().x << ","
      << player->transform().position().z << " state " << static_cast<int>(player->state()) << ", the deputy at "
      << deputy->transform().position().x << "," << deputy->transform().position().z << "\n" << [&] {
           std::string all;
           for (const auto& l : log) all += l + "\n";
           return all;
         }();
  EXPECT_EQ(player->idLastScriptTrigger(), std::optional<std::string>("deputy"));
  EXPECT_LT(std::abs(player->transform().position().x - deputy->transform().position().x), startDistance);
  EXPECT_FALSE(Logged("not available")) << "no stand-in service on the way";
}

}  // namespace
