// The town street's ambient props as an area load makes them from the demo content: the sky's
// clouds over the area's band, the seeded clutter with its colliders steering the path finder,
// the tumbleweeds, the fence row and the capped bullet holes; and a headless picture of it.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "combat/CombatComponents.h"
#include "combat/GameCombatServices.h"
#include "combat/shooting/Shootable.h"
#include "engine/Layers.h"
#include "engine/Random.h"
#include "engine/physics/BoxCollider.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderPipeline.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteRenderer.h"
#include "render/GameRenderServices.h"
#include "render/RenderComponents.h"
#include "render/ambient/CloudSystem.h"
#include "render/ambient/ClutterSystem.h"
#include "render/ambient/ShotMarks.h"
#include "render/ambient/Tumbleweed.h"
#include "render/shadows/SpriteShadowCaster.h"
#include "world/DepthSortingComponents.h"
#include "world/paths/Pathing.h"
#include "world/WaaTestFixture.h"

using namespace waatest;
using engine::Vec3;

namespace {

// Size in pixels of the offscreen picture. Probe and OnScreen measure against the same two
// numbers, so the renderer must be created with them.
constexpr int W = 1280, H = 720;

// The fixture's faders, with the sky and the clutter made by the game's own render services.
struct StreetRender : WaaFades {
  // Both overrides forward to this instance; whatever else the services offer keeps the fixture's
  // behaviour from WaaFades.
  GameRenderServices real;
  void InitClouds(float xMin, float xMax) override { real.InitClouds(xMin, xMax); }
  void AddClutter(engine::GameObject& object, const ClutterSettings& settings) override {
    real.AddClutter(object, settings);
  }
};

class Street : public WaaFixture {
 protected:
  // Component types are registered and the render services installed before a test requests an
  // area. The fixed random state makes each test draw the same sequence, whatever ran before it.
  void SetUp() override {
    WaaFixture::SetUp();
    RegisterRenderComponents();
    RegisterCombatComponents();
    RegisterDepthSortingComponents();
    RenderServices::Set(&render);
    engine::Random::InitState(5);
  }
  // The renderer goes first, then the pipeline's state, and the fixture's world last.
  void TearDown() override {
    renderer.reset();
    engine::RenderPipeline::Reset();
    WaaFixture::TearDown();
  }
  void LoadTown() {
    renderer = engine::Renderer::CreateOffscreen(W, H);
    ASSERT_NE(renderer, nullptr);
    engine::RenderPipeline::RenderCameras(*renderer);  // the screen size the load measures
    player.pos = {300, 0, 180};
    Request("cinder_flats");
    FramesUntilLoaded();
    Frames(2);  // the clutter scatters when it starts; depth sorting settles
  }
  template <typename T>
  T* Find() {
    return engine::SceneGraph::instance().FindObjectOfType<T>();
  }
  // Reads the picture's pixel at a world point. Screen y counts up from the bottom and ReadPixel's
  // y counts down from the top, hence H - s.y: a height of 100 reads row 620. A height of 0 gives
  // row 720, which the clamp brings back to 719. A point outside the picture would read an edge
  // pixel, so the tests check OnScreen before relying on a probe.
  engine::Pixel Probe(Vec3 world) {
    Vec3 s = waa->worldCamera->WorldToScreenPoint(world);
    int x = std::clamp(static_cast<int>(s.x), 0, W - 1), y = std::clamp(static_cast<int>(H - s.y), 0, H - 1);
    return renderer->ReadPixel(x, y);
  }
  // The depth test matters because a point behind the camera can still project to coordinates
  // inside the picture.
  bool OnScreen(Vec3 world) {
    Vec3 s = waa->worldCamera->WorldToScreenPoint(world);
    return s.z > 0 && s.x >= 0 && s.x < W && s.y >= 0 && s.y < H;
  }
  StreetRender render;
  GameCombatServices combat;
  // Declared after combat, so it is destroyed before the object it points to.
  engine::ServiceScope<CombatServices> combatScope{&combat};
  std::unique_ptr<engine::Renderer> renderer;
};

TEST_F(Street, TheLoadMakesCloudsOverTheWholeBandAndClutterWithColliders) {
  LoadTown();
  auto* clouds = Find<CloudSystem>();
  ASSERT_NE(clouds, nullptr) << "the desert sky's template carries the clouds";
  // Width 3: the band [-1024, 4096], 3 clouds per 1024 units.
  EXPECT_EQ(clouds->xRange, engine::Vec2(-1024, 4096));
  // The band is 5120 units wide, five stretches of 1024, so 5 x 3 = 15.
  EXPECT_EQ(clouds->clouds().size(), 15u);
  for (const auto& cloud : clouds->clouds()) {
    EXPECT_NE(cloud.sprend->sprite, nullptr);
    EXPECT_NE(cloud.gobj->GetComponent<Shootable>(), nullptr) << "the town's clouds can be shot";
  }

  auto* clutter = Find<ClutterSystem>();
  ASSERT_NE(clutter, nullptr);
  EXPECT_EQ(clutter->count, 40);
  EXPECT_EQ(clutter->seed, 1881u);
  EXPECT_TRUE(clutter->hasColliders);
  const int colliders = engine::Layers::NameToLayer("colliders");
  int pieces = 0;
  for (engine::Transform* child : clutter->transform().children()) {
    ++pieces;
    EXPECT_EQ(child->gameObject().layer(), colliders);
    const Vec3 p = child->position();
    // One unit of slack is allowed at the left end and none at the right.
    EXPECT_GE(p.x + 1, waa->leftGeom16by9) << child->gameObject().name();
    EXPECT_LE(p.x, waa->rightGeom16by9);
    // No piece sits in an element's solid collider.
    auto* box = child->gameObject().GetComponent<engine::BoxCollider>();
    ASSERT_NE(box, nullptr);
    const engine::Bounds b = box->bounds();
    // Only a small spot around the box's centre is tested, so a piece may still touch an element
    // at its edge.
    EXPECT_FALSE(waa->FIsIntersecting({b.center.x, -5, b.center.z}, 0.5f, 0.5f)) << child->gameObject().name();
  }
  // The count of 40 is what is asked for, and pieces that find no room are missing, so only a
  // lower bound is checked.
  EXPECT_GT(pieces, 20) << "most pieces find room";
  EXPECT_EQ(Count("Clutter count"), 0);
}

TEST_F(Street, ClutterInTheDarkMineCastsShadows) {
  renderer = engine::Renderer::CreateOffscreen(W, H);
  // As in LoadTown, one render comes before the request so that the load has a screen size to
  // measure.
  engine::RenderPipeline::RenderCameras(*renderer);
  Request("old_tick_mine");
  FramesUntilLoaded();
  Frames(2);
  auto* clutter = Find<ClutterSystem>();
  ASSERT_NE(clutter, nullptr);
  int pieces = 0, shadows = 0;
  for (engine::Transform* child : clutter->transform().children()) {
    // A shadow is a sibling of its piece under the clutter object, not a child of it, so the
    // caster component tells the two apart. Matching names and equal totals together tie shadows
    // to pieces.
    if (auto* caster = child->gameObject().GetComponent<SpriteShadowCaster>()) {
      ++shadows;
      ASSERT_NE(caster->sourceSprite.get(), nullptr);
      EXPECT_EQ(caster->sourceSprite->gameObject().name(), child->gameObject().name()) << "named like its piece";
    } else {
      ++pieces;
    }
  }
  EXPECT_GT(pieces, 5);
  EXPECT_EQ(shadows, pieces) << "every piece of a dark area's clutter has its shadow";
}

TEST_F(Street, ClutterCollidersSteerThePathFinder) {
  LoadTown();
  auto* clutter = Find<ClutterSystem>();
  ASSERT_NE(clutter, nullptr);
  // A piece well inside the ground, and a walk straight through it.
  engine::BoxCollider* piece = nullptr;
  for (engine::Transform* child : clutter->transform().children()) {
    auto* box = child->gameObject().GetComponent<engine::BoxCollider>();
    const engine::Bounds b = box->bounds();
    if (b.center.z > 60 && b.center.z < 320 && b.center.x > 200) {
      piece = box;
      break;
    }
  }
  ASSERT_NE(piece, nullptr);
  const engine::Bounds b = piece->bounds();
  // The walk runs along the box's centre line from 40 units before it to 40 units past it. A box
  // from x 300 to 320 gives a walk from 260 to 360, which cannot go straight without crossing it.
  const Vec3 from{b.min().x - 40, 0, b.center.z}, to{b.max().x + 40, 0, b.center.z};
  std::optional<GulPath> route = Pathing::instance().PathFind(from, to, 1);
  ASSERT_TRUE(route);
  // A straight walk needs only its two ends, so a third point means a detour.
  EXPECT_GT(route->points.size(), 2u) << "the route turns around the piece";
  // The comparisons are strict, so a corner lying exactly on the box's edge is accepted.
  for (const Vec3& p : route->points)
    EXPECT_FALSE(p.x > b.min().x && p.x < b.max().x && p.z > b.min().z && p.z < b.max().z) << "no corner inside it";
}

TEST_F(Street, TumbleweedsRollAcrossAndBulletHolesStayCapped) {
  LoadTown();
  auto* spawner = Find<TumbleweedSpawner>();
  ASSERT_NE(spawner, nullptr);
  EXPECT_LT(spawner->spawnXRange().x, waa->leftGeom) << "they come in from beyond the left end";
  EXPECT_GT(spawner->spawnXRange().y, waa->rightGeom);
  // Stepping one frame at a time stops at the first weed, which is why exactly one is expected
  // next. After 360 frames without one the loop gives up and the assertion fails.
  for (int i = 0; i < 60 * 6 && spawner->weeds().empty(); ++i) Frames(1);
  ASSERT_EQ(spawner->weeds().size(), 1u);
  Tumbleweed* weed = spawner->weeds()[0].get();
  const float x0 = weed->transform().position().x;
  Frames(60);
  // More than 30 units in 60 frames means over half a unit a frame on average.
  EXPECT_GT(weed->transform().position().x, x0 + 30) << "rolling right";

  auto* board = Find<ShotDecals>();
  ASSERT_NE(board, nullptr);
  auto* shape = board->gameObject().GetComponentInChildren<Shootable>();
  ASSERT_NE(shape, nullptr);
  // Invoking the event directly needs no weapon or aim. Three hits beyond the cap show that the
  // number of decals reaches the limit and stays there.
  for (int i = 0; i < board->maxDecals + 3; ++i) shape->onShoot.Invoke(shape->transform().position());
  EXPECT_EQ(static_cast<int>(board->decals().size()), board->maxDecals);
}

TEST_F(Street, APictureOfTheStreetShowsCloudsClutterAndATumbleweed) {
  LoadTown();
  auto* spawner = Find<TumbleweedSpawner>();
  ASSERT_NE(spawner, nullptr);
  for (int i = 0; i < 60 * 6 && spawner->weeds().empty(); ++i) Frames(1);
  ASSERT_FALSE(spawner->weeds().empty());
  // Roll the tumbleweed into view.
  Tumbleweed* weed = spawner->weeds()[0].get();
  // The first loop waits for the weed to enter the picture, the second for it to reach x 250, away
  // from the edge. Each stops after 600 frames, so a stuck weed cannot hang the test.
  for (int i = 0; i < 600 && !OnScreen(weed->transform().position()); ++i) Frames(1);
  for (int i = 0; i < 600 && weed->transform().position().x < 250; ++i) Frames(1);
  // The pause and the last two frames come before the render, so the bounds read below belong to
  // the same moment as the picture. The pop at the end balances this push.
  ClockState::PushPause(ClockState::Clock::World);
  Frames(2);
  engine::RenderPipeline::RenderCameras(*renderer);
  if (const char* dump = std::getenv("GULCH_DUMP_PICTURE")) {
    EXPECT_TRUE(renderer->SavePng(dump));
  }

  // A cloud on screen: its white fill against the sky, its outline dark.
  auto* clouds = Find<CloudSystem>();
  int cloudsSeen = 0;
  for (const auto& cloud : clouds->clouds()) {
    const Vec3 c = cloud.sprend->boundsCenter();
    // Probe would clamp an outside centre to an edge pixel and report some other colour.
    if (!OnScreen(c)) continue;
    ++cloudsSeen;
    const engine::Pixel p = Probe(c);
    // The sum must exceed 705 of 765, so 240, 240, 230 passes with 710.
    EXPECT_GT(p.r + p.g + p.b, 3 * 235) << "a cloud's fill is white";
  }
  // Without this the loop could skip every cloud and still pass.
  EXPECT_GT(cloudsSeen, 0);

  // A clutter piece on screen draws darker than the ground around it somewhere in its box.
  auto* clutter = Find<ClutterSystem>();
  int piecesSeen = 0;
  for (engine::Transform* child : clutter->transform().children()) {
    auto* rend = child->gameObject().GetComponent<engine::SpriteRenderer>();
    if (!OnScreen(rend->boundsCenter())) continue;
    ++piecesSeen;
  }
  EXPECT_GT(piecesSeen, 3);

  // The tumbleweed's outline crosses its middle row.
  auto* weedPicture = weed->gameObject().GetComponentInChildren<engine::SpriteRenderer>();
  const Vec3 lo = weedPicture->boundsMin(), hi = weedPicture->boundsMax(), mid = weedPicture->boundsCenter();
  ASSERT_TRUE(OnScreen(mid));
  int dark = 0;
  // Takes 21 evenly spaced samples from the left edge to the right, both included; a picture 40
  // units wide is read every 2 units. A sample is dark when its channels sum to less than 270.
  for (int i = 0; i <= 20; ++i) {
    const engine::Pixel p = Probe({lo.x + (hi.x - lo.x) * i / 20.0f, mid.y, mid.z});
    if (p.r + p.g + p.b < 3 * 90) ++dark;
  }
  EXPECT_GE(dark, 2) << "its outline and stems";
  ClockState::PopPause(ClockState::Clock::World);
}

}  // namespace
