// Small interface parts where a player meets them, through the real start-up: in the saloon the
// name prompt's caret fix, the haze over the world while the drinks last (the area overlay), the
// safe's dials turned by clicking and holding their arrows; the travel map zoomed by the wheel;
// and the interface root scaled by the render size.

#include <cmath>

#include "support/ScenarioFixture.h"
#include "engine/core/Time.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "ui/UI.h"
#include "ui/Widgets.h"
#include "ui/prompt/Dial.h"
#include "ui/prompt/Dials.h"
#include "world/areas/Waa.h"
#include "world/elements/Element.h"
#include "world/player/PlayerController.h"
#include "world/scene/WorldOverlay.h"
#include "render/UpRenderCanvasScaler.h"

namespace scenario {
namespace {

class InterfacePartsInPlay : public GameScenario {
 protected:
  bool InArea(const std::string& waaid) { return Top() == "gameplay" && AreaReady(waaid) && !DialogOpen(); }
  Element* El(const std::string& id) {
    engine::GameObject* area = WaaServices::Instance().AreaObject();
    Waa* waa = area ? area->GetComponentInChildren<Waa>() : nullptr;
    return waa ? waa->ElementForId(id) : nullptr;
  }
  void GoTo(const std::string& waaid, engine::Vec3 pos) {
    WaaServices::Instance().TeleportWithPoint(waaid, pos, false);
    ASSERT_TRUE(RunUntil([&] { return InArea(waaid); }, 900)) << Stack();
    Frames(30);
  }
  void Talk(const std::string& id, const std::function<bool()>& open) {
    Element* element = El(id);
    ASSERT_NE(element, nullptr) << id;
    Shootable* area = element->GetComponentInChildren<Shootable>();
    ASSERT_NE(area, nullptr) << id;
    Shoot(*area);
    ASSERT_TRUE(RunUntil(open, 1500)) << "the conversation of " << id << " opens; " << Stack();
  }
  void Answer(const std::string& key) {
    Frames(120);
    Key(key, 3);
    Frames(5);
  }
  // The pointer held on an interface rectangle for a number of frames, then let go.
  void Hold(engine::RectTransform& rect, int frames) {
    engine::Vec3 c[4];
    rect.GetWorldCorners(c);
    const engine::Vec2 canvas = engine::Canvas::renderSize();
    const float sx = static_cast<float>(kWidth) / canvas.x, sy = static_cast<float>(kHeight) / canvas.y;
    engine::SdlInputTesting::WarpMouse(*engine, static_cast<int>((c[0].x + c[2].x) * 0.5f * sx),
                                       static_cast<int>((canvas.y - (c[0].y + c[2].y) * 0.5f) * sy));
    Frames(1);
    engine::SdlInputTesting::PushMouseButton(0, true);
    Frames(frames);
    engine::SdlInputTesting::PushMouseButton(0, false);
    Frames(2);
  }
  static engine::RectTransform* Arrow(Dial* dial, const char* name) {
    engine::Transform* t = dial ? dial->transform().Find(name) : nullptr;
    return t ? t->gameObject().GetComponent<engine::RectTransform>() : nullptr;
  }
  // The haze the area overlay shows over the world, or none.
  static engine::Image* Haze() {
    auto* overlay = engine::SceneGraph::instance().FindObjectOfType<WorldOverlay>();
    if (!overlay || overlay->m_overlayWorld.strAsset != "overlay_haze") return nullptr;
    engine::Image* image = overlay->worldOverlayImage.get();
    return image && image->gameObject().activeInHierarchy() && image->sprite() ? image : nullptr;
  }
};

// The drunk asks the player's name: the prompt's caret stands centred on the insertion point,
// one pixel left of where the field puts it. A round makes the world hazy until the player sleeps
// it off on the floor (or walks out into the air). Between the rounds the safe's dials are turned
// by pointer: a click steps a dial once, an arrow held repeats, and the combination opens the
// safe. The travel map opened from the saloon zooms out by the wheel.
TEST_F(InterfacePartsInPlay, TheSaloonsPromptHazeAndDialsAndTheMapsWheel) {
  NewCharacterToTheClassChoice();
  if (HasFatalFailure()) return;
  ChooseTheFirstClassIntoTown();
  if (HasFatalFailure()) return;
  MPlayer& player = MPlayer::instance();
  player.AddMeat(20 - player.meat());
  GoTo("thirsty_mule", {400, 0, 90});
  if (HasFatalFailure()) return;
  EXPECT_EQ(Haze(), nullptr) << "a sober start";

  // The name prompt: its caret fixer moves the caret once, and the field keeps the fix.
  Talk("drunk", [&] { return Top() == "prompt"; });
  if (HasFatalFailure()) return;
  Frames(20);
  auto* fixer = engine::SceneGraph::instance().FindObjectOfType<InputCaretFixer>();
  ASSERT_NE(fixer, nullptr);
  EXPECT_TRUE(fixer->alreadyFixed()) << "the field's first selection fixed its caret";
  engine::Transform* caretObject = fixer->transform().Find(fixer->name() + " Input Caret");
  ASSERT_NE(caretObject, nullptr);
  auto* caret = caretObject->gameObject().GetComponent<engine::RectTransform>();
  EXPECT_NEAR(caret->anchoredPosition().x, 8 - 1, 1e-3) << "the empty field's insertion point is its 8-pixel inset";
  EXPECT_NEAR(caret->anchoredPosition().y, 0, 1e-3);
  Picture("parts_01_prompt");
  Key("Return");
  ASSERT_TRUE(RunUntil([&] { return Top() == "gameplay" && DialogOpen(); }, 120)) << Stack();

  // A round: the haze comes over the world, and stays after the talk.
  Answer("3");
  EXPECT_EQ(player.meat(), 18);
  Frames(2);
  EXPECT_NE(Haze(), nullptr) << "the round's daily flag shows the haze";
  Answer("2");
  ASSERT_TRUE(RunUntil([&] { return InArea("thirsty_mule"); }, 240)) << Stack();
  EXPECT_NE(Haze(), nullptr) << "the haze lasts while the player stays in";
  Picture("parts_02_haze");

  // The safe: 4-0-0 turned to 4-1-7 by the dials' arrows.
  Talk("safe", [&] { return Top() == "dialinput"; });
  if (HasFatalFailure()) return;
  Frames(30);
  auto* dials = engine::SceneGraph::instance().FindObjectOfType<Dials>();
  ASSERT_NE(dials, nullptr);
  ASSERT_EQ(dials->dials().size(), 3u);
  Dial* first = dials->dials()[0].get();
  Dial* second = dials->dials()[1].get();
  Dial* third = dials->dials()[2].get();
  ASSERT_TRUE(Arrow(first, "up") && Arrow(first, "down") && Arrow(second, "up") && Arrow(second, "down") &&
              Arrow(third, "down"));
  ASSERT_NE(Arrow(first, "up")->GetComponent<RepeatingButton>(), nullptr);
  EXPECT_EQ(dials->currentIndexes(), (std::vector<int>{4, 0, 0}));
  ClickRect(*Arrow(first, "up"));
  EXPECT_EQ(first->value(), 5) << "a click turns the dial one entry";
  Hold(*Arrow(first, "up"), 20);
  EXPECT_EQ(first->value(), 6) << "let go before the first repeat: only the click";
  ClickRect(*Arrow(first, "down"));
  ClickRect(*Arrow(first, "down"));
  EXPECT_EQ(first->value(), 4);
  // Held 0.6 s: one repeat after 0.5 s, then the click at the release.
  Hold(*Arrow(second, "up"), 36);
  EXPECT_EQ(second->value(), 2) << "held, the arrow repeats once before its click";
  ClickRect(*Arrow(second, "down"));
  Hold(*Arrow(third, "down"), 36);
  EXPECT_EQ(third->value(), 8) << "down wraps round below 0";
  ClickRect(*Arrow(third, "down"));
  EXPECT_EQ(dials->currentIndexes(), (std::vector<int>{4, 1, 7}));
  Picture("parts_03_dials");
  ASSERT_NE(dials->submitButton.get(), nullptr);
  ClickRect(*dials->submitButton.get()->GetComponent<engine::RectTransform>());
  ASSERT_TRUE(RunUntil([&] { return player.GetBool("safe_opened", false); }, 240)) << Stack();
  EXPECT_GT(player.CItem("dynamite"), 0) << "the safe held a stick of dynamite";
  Answer("1");
  ASSERT_TRUE(RunUntil([&] { return InArea("thirsty_mule"); }, 240)) << Stack();

  // The travel map: the wheel over it zooms out about the pointer.
  MapScroll* map = OpenMap();
  ASSERT_NE(map, nullptr);
  const float zoom = map->zoomGoal();
  engine::SdlInputTesting::WarpMouse(*engine, kWidth / 2, kHeight / 2);
  Frames(2);
  engine::SdlInputTesting::PushMouseWheel(0, -1);
  Frames(2);
  EXPECT_NEAR(map->zoomGoal(), std::max(map->zoomMin, zoom * std::exp(-map->zoomScale)), 1e-4)
      << "one turn of the wheel toward the player zooms out by the zoom scale";
  Key("M");
  ASSERT_TRUE(RunUntil([&] { return InArea("thirsty_mule"); }, 600)) << Stack();

  // More rounds until the floor: the new day takes the haze away.
  Talk("drunk", [&] { return DialogOpen(); });
  if (HasFatalFailure()) return;
  Answer("3");
  for (int i = 0; i < 3 && player.GetBool("drunk_vision", false); ++i) Answer("1");
  EXPECT_FALSE(player.GetBool("drunk_vision", false)) << "the floorboards sober the player up";
  Frames(2);
  EXPECT_EQ(Haze(), nullptr) << "and the haze with it";
}

// The interface root's canvas scaler measures the render size: up to the render's minimum height
// the interface keeps its designed scale, and a taller window enlarges it by the height.
TEST(InterfaceScaleInPlay, TheInterfaceRootFollowsTheRenderHeight) {
  struct Case {
    int width, height;
    float scale;
    const char* why;
  };
  const Case cases[] = {
      {640, 360, 1.0f, "a small window renders 1080 high: the designed scale"},
      {1280, 720, 1.0f, "the pictures' window"},
      {1920, 1440, 1440.0f / 1080.0f, "a taller window renders at its own height"},
  };
  for (const Case& c : cases) {
    const std::string home = MakeTempFolder("gulch_scale_");
    {
      gametest::GameBoot boot;
      ASSERT_TRUE(boot.Start(home, c.width, c.height)) << boot.error();
      boot.engine().SetDrawsFrames(false);
      auto atTitle = [] { return gametest::TopState() == "title_waa" && gametest::FAreaReadyNow("title_screen"); };
      for (int i = 0; i < 900 && !atTitle(); ++i) boot.driver().Step(kDt);
      ASSERT_TRUE(atTitle()) << gametest::StateStack();
      ASSERT_NE(UI::instance, nullptr) << gametest::StateStack();
      // The render textures are made when frames are drawn; the scaler follows in the next frame.
      boot.engine().SetDrawsFrames(true);
      boot.driver().Run(2, kDt);
      auto* canvas = UI::instance->GetComponentInParent<engine::Canvas>();
      ASSERT_NE(canvas, nullptr);
      EXPECT_NE(canvas->GetComponent<UpRenderCanvasScaler>(), nullptr);
      EXPECT_EQ(UpRender::renderHeight(), std::max(c.height, 1080)) << c.why;
      EXPECT_NEAR(canvas->scaleFactor, c.scale, 1e-5) << c.why;
    }
    std::filesystem::remove_all(home);
  }
}

}  // namespace
}  // namespace scenario
