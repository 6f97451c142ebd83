// The demo's beams: the town street's broken telegraph wire crackles with a standing beam and
// throws sparks along its loose end, both drawn in a headless picture; and the pistol shot's
// emitter record configures a beam.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>

#include "data/records/MParticleSystem.h"
#include "data/store/ModelManager.h"
#include "engine/Random.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderPipeline.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteRenderer.h"
#include "render/RenderComponents.h"
#include "render/particles/BeamEmitter.h"
#include "world/DepthSortingComponents.h"
#include "world/WaaTestFixture.h"

using namespace waatest;
using engine::Vec3;

namespace {

// The renderer's size, the flip of y and the clamps on pixel reads all use these two values, so
// they must stay in step.
constexpr int W = 1280, H = 720;

class BeamContent : public WaaFixture {
 protected:
  void SetUp() override {
    WaaFixture::SetUp();
    RegisterRenderComponents();
    RegisterDepthSortingComponents();
    // A fixed seed makes the random choices repeat from run to run, so the spark counts below do
    // not vary by chance.
    engine::Random::InitState(3);
  }
  void TearDown() override {
    renderer.reset();
    engine::RenderPipeline::Reset();
    WaaFixture::TearDown();
  }
  template <typename T>
  T* Find() {
    // Null when the scene holds no such component, so callers assert on the result before using
    // it.
    return engine::SceneGraph::instance().FindObjectOfType<T>();
  }
  std::unique_ptr<engine::Renderer> renderer;
};

TEST_F(BeamContent, TheTownsBrokenWireCracklesAndSparksOnScreen) {
  renderer = engine::Renderer::CreateOffscreen(W, H);
  ASSERT_NE(renderer, nullptr);
  // Drawn once before the area is requested, because the load measures the screen size.
  engine::RenderPipeline::RenderCameras(*renderer);
  player.pos = {300, 0, 180};
  Request("cinder_flats");
  FramesUntilLoaded();
  Frames(30);

  auto* crackle = Find<BeamEmitter2>();
  ASSERT_NE(crackle, nullptr) << "the telegraph wire's template places a beam";
  EXPECT_TRUE(crackle->hitEnd);
  EXPECT_TRUE(crackle->isTriggered()) << "a beam without a duration stands";
  ASSERT_FALSE(crackle->chunks().empty());
  for (const auto& chunk : crackle->chunks()) EXPECT_NE(chunk.sprend->sprite, nullptr) << "every spark frame exists";

  auto* sparks = Find<BeamEmitter>();
  ASSERT_NE(sparks, nullptr);
  // Segments move between the two lists as they show and expire, so only the sum is fixed at any
  // moment.
  EXPECT_EQ(sparks->shown().size() + sparks->pool().size(), 2u);
  int seen = 0;
  for (int i = 0; i < 60; ++i) {
    Frames(1);
    // A single frame may show no spark, so the count is summed over 60 frames.
    seen += static_cast<int>(sparks->shown().size());
  }
  EXPECT_GT(seen, 0) << "sparks show along the loose end";
  EXPECT_EQ(Count("not above 0"), 0);

  // The standing beam's chunks draw their yellow over the street.
  ClockState::PushPause(ClockState::Clock::World);
  // Beams run on the World clock, so with it paused the chunks hold their alpha through these
  // frames.
  Frames(2);
  engine::RenderPipeline::RenderCameras(*renderer);
  if (const char* dump = std::getenv("GULCH_DUMP_PICTURE")) {
    EXPECT_TRUE(renderer->SavePng(dump));
  }
  int yellow = 0, visible = 0;
  for (const auto& chunk : crackle->chunks()) {
    // A chunk in mid-fade blends with the street and could miss the yellow thresholds, so it is
    // left out of both counts.
    if (chunk.sprend->color.a < 0.9f) continue;
    ++visible;
    const Vec3 c = chunk.sprend->boundsCenter();
    const Vec3 s = waa->worldCamera->WorldToScreenPoint(c);
    // Screen y counts up from the bottom and pixel rows down from the top: y 500 becomes row 220.
    const int cx = static_cast<int>(s.x), cy = static_cast<int>(H - s.y);
    bool hit = false;
    // Searches 13 by 13 pixels around the centre and stops at the first match, as a spark need not
    // cover its exact middle.
    for (int dy = -6; dy <= 6 && !hit; ++dy)
      for (int dx = -6; dx <= 6 && !hit; ++dx) {
        const engine::Pixel p = renderer->ReadPixel(std::clamp(cx + dx, 0, W - 1), std::clamp(cy + dy, 0, H - 1));
        // The limit on blue rejects white, which would pass the red and green tests.
        hit = p.r > 200 && p.g > 160 && p.b < 120;
      }
    yellow += hit ? 1 : 0;
  }
  // Without this, zero visible chunks would satisfy the equality below.
  EXPECT_GT(visible, 0);
  EXPECT_EQ(yellow, visible);
}

TEST_F(BeamContent, ThePistolShotsRecordIsABeam) {
  MParticleSystem* rec = ModelManager::GetPsys("pistol_beam");
  ASSERT_NE(rec, nullptr);
  EXPECT_TRUE(rec->isBeam());
  auto* beam = engine::GameObject::Create("shot")->AddComponent<BeamEmitter2>();
  beam->Init(rec);
  EXPECT_EQ(beam->spriteNames.size(), 2u);
  EXPECT_GT(beam->travelSpeed, 0);
  EXPECT_GT(beam->duration, 0) << "the shot's tail follows, so the beam ends";
  EXPECT_TRUE(beam->unspawnOnUntrigger);
  beam->endPosition = {600, 0, 0};
  // The reference turns false once the object is destroyed, while the raw beam pointer would
  // dangle.
  engine::Ref<engine::GameObject> go(&beam->gameObject());
  int hitAt = -1;
  for (int i = 1; i <= 120 && go; ++i) {
    Frames(1);
    // The frame just run may have removed the beam, so the reference is tested again before hitEnd
    // is read.
    if (hitAt < 0 && go && beam->hitEnd) hitAt = i;
  }
  EXPECT_GT(hitAt, 0);
  EXPECT_FALSE(go) << "the shot's beam removes itself once it has faded";
}

}  // namespace
