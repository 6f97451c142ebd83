// Lights: the flicker and shimmer frames, the list of enabled lights, the cookie and disco
// descriptions, the quads the overlay draws, and the overlay's light texture painted headless
// (a point light's square, the ambient fill, lights behind the camera, areas that are not dark).

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "app/ClockState.h"
#include "data/records/MWaa.h"
#include "engine/Engine.h"
#include "engine/Random.h"
#include "engine/core/GameObject.h"
#include "engine/core/SceneGraph.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderPipeline.h"
#include "engine/render/Renderer.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture.h"
#include "engine/ui/RectTransform.h"
#include "render/UpRender.h"
#include "render/lights/CookieLight.h"
#include "render/lights/DiscoLight.h"
#include "render/lights/LightSource.h"
#include "render/lights/UILighting.h"
#include "render/lights/LightTestWaa.h"

using engine::GameObject;
using engine::Vec2;
using engine::Vec3;

namespace {

LightSource* MakeLight(const char* name = "light") { return GameObject::Create(name)->AddComponent<LightSource>(); }

// The lengths of the runs of equal values in a sequence.
template <typename T>
std::vector<int> Runs(const std::vector<T>& values) {
  std::vector<int> runs;
  for (size_t i = 0; i < values.size(); ++i) {
    if (i == 0 || !(values[i] == values[i - 1])) runs.push_back(0);
    ++runs.back();
  }
  return runs;
}

class Lights : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::SceneGraph::Reset();
    engine::Random::InitState(5);
  }
  void TearDown() override { engine::SceneGraph::Reset(); }
};

TEST_F(Lights, FlickerSwitchesByCharactersOfFramesAndAnOffLightSkipsItsShimmer) {
  struct Case {
    const char* what;
    int frames;
    const char* sequence;
    int steps;
    std::vector<int> runs;  // lengths of the off/on runs from the first step
    bool firstOn;
  } cases[] = {
      {"60 frames of \"01\": off then on, 60 frames each", 60, "01", 299, {59, 60, 60, 60, 60}, false},
      {"one frame per character", 1, "0110", 9, {2, 2, 2, 2, 1}, true},
      {"\"0\" keeps the light off", 60, "0", 200, {200}, false},
      {"no frames: the flicker does nothing", 0, "0", 10, {10}, true},
  };
  for (const Case& c : cases) {
    LightSource* light = MakeLight();
    light->SetFlicker(c.frames, c.sequence);
    light->shimmerFrequency = 1;
    std::vector<bool> seen;
    bool shimmered = false;
    for (int i = 0; i < c.steps; ++i) {
      light->shimmer = -1;
      light->Step();
      seen.push_back(light->active);
      if (!light->active && light->shimmer != -1) shimmered = true;
    }
    EXPECT_EQ(Runs(seen), c.runs) << c.what;
    EXPECT_EQ(seen.front(), c.firstOn) << c.what;
    EXPECT_FALSE(shimmered) << c.what << ": an off light keeps its shimmer";
  }
}

TEST_F(Lights, ShimmerHoldsEachValueForItsFramesAndStartsOutOfPhase) {
  LightSource* light = MakeLight();
  light->shimmerFrequency = 3;
  light->shimmerValue0 = 0.25f;
  light->shimmerValue1 = 1;
  std::vector<float> seen;
  for (int i = 0; i < 20; ++i) {
    light->Step();
    seen.push_back(light->shimmer);
  }
  // From frame 0 of the cycle: two more frames at value0, then three at each value in turn.
  EXPECT_EQ(Runs(seen), (std::vector<int>{2, 3, 3, 3, 3, 3, 3}));
  EXPECT_FLOAT_EQ(seen[0], 0.25f);
  EXPECT_FLOAT_EQ(seen[2], 1.0f);

  // SetShimmer starts at a random frame of the cycle; no cycle starts at 0.
  for (int i = 0; i < 30; ++i) {
    light->SetShimmer(3, 0.2f, 1);
    EXPECT_GE(light->frameShimmer(), 0);
    EXPECT_LT(light->frameShimmer(), 3);
  }
  light->SetShimmer(0, 0.2f, 1);
  EXPECT_EQ(light->frameShimmer(), 0);
  light->SetShimmer(-4, 0.2f, 1);
  EXPECT_EQ(light->frameShimmer(), 0);
}

TEST_F(Lights, TheListHoldsEnabledLightsInTheOrderTheyWereEnabled) {
  LightSource* a = MakeLight("a");
  LightSource* b = MakeLight("b");
  CookieLight* c = GameObject::Create("c")->AddComponent<CookieLight>();
  EXPECT_EQ(LightSource::lights(), (std::vector<LightSource*>{a, b, c}));
  a->SetEnabled(false);
  EXPECT_EQ(LightSource::lights(), (std::vector<LightSource*>{b, c}));
  a->SetEnabled(true);
  EXPECT_EQ(LightSource::lights(), (std::vector<LightSource*>{b, c, a}));
  b->gameObject().SetActive(false);
  EXPECT_EQ(LightSource::lights(), (std::vector<LightSource*>{c, a}));
  engine::Destroy(c->gameObject());
  engine::SceneGraph::instance().FlushDestroyed();
  EXPECT_EQ(LightSource::lights(), (std::vector<LightSource*>{a}));
}

TEST_F(Lights, ACookieDescribesItsPictureOrDrawsAsAPoint) {
  CookieLight* cookie = GameObject::Create("cookie")->AddComponent<CookieLight>();
  EXPECT_EQ(cookie->LightCount(), 0) << "without a picture it is a point light";
  EXPECT_EQ(cookie->Light(0).kind, LightSource::LightKind::None);

  // A 40 x 20 sprite in the upper-left of a 100 x 50 texture (rect from the bottom-left).
  std::shared_ptr<engine::Texture> tex =
      engine::Texture::FromPixels(100, 50, std::vector<engine::Pixel>(5000, engine::Pixel{255, 255, 255, 255}), "t");
  ASSERT_NE(tex, nullptr);
  cookie->sprite = engine::Sprite::Create(tex, {10, 25, 40, 20}, {0.5f, 0.5f}, 1, engine::SpriteMeshType::FullRect);
  ASSERT_NE(cookie->sprite, nullptr);
  cookie->pivot = {10, 5};
  cookie->scale = {2, 3};
  cookie->direction = 30;
  ASSERT_EQ(cookie->LightCount(), 1);
  LightSource::LightInfo info = cookie->Light(0);
  EXPECT_EQ(info.kind, LightSource::LightKind::Cookie);
  EXPECT_EQ(info.texture, tex);
  EXPECT_FLOAT_EQ(info.textureRect.x, 0.1f);
  EXPECT_FLOAT_EQ(info.textureRect.y, 0.1f) << "5 pixels from the top of the texture";
  EXPECT_FLOAT_EQ(info.textureRect.width, 0.4f);
  EXPECT_FLOAT_EQ(info.textureRect.height, 0.4f);
  EXPECT_FLOAT_EQ(info.pivot.x, 0.25f);
  EXPECT_FLOAT_EQ(info.pivot.y, 0.75f) << "pixels from the top become a fraction from the bottom";
  EXPECT_FLOAT_EQ(info.width, 80);
  EXPECT_FLOAT_EQ(info.length, 60);
  EXPECT_FLOAT_EQ(info.direction, 30);
  EXPECT_FLOAT_EQ(info.alpha, 1);
  EXPECT_EQ(cookie->Light(1).kind, LightSource::LightKind::None);
}

TEST_F(Lights, ADiscoBeamFadesInAndOutOverItsCycleWithoutDividingByZero) {
  DiscoLight* disco = GameObject::Create("disco")->AddComponent<DiscoLight>();
  struct Case {
    float in, on, out, off, d;
    int beam;
    float alpha;
  } cases[] = {
      {0.5f, 0, 0.5f, 0, 0.0f, 0, 0.0f},    {0.5f, 0, 0.5f, 0, 0.25f, 0, 0.5f}, {0.5f, 0, 0.5f, 0, 0.5f, 0, 1.0f},
      {0.5f, 0, 0.5f, 0, 0.75f, 0, 0.5f},   {0.5f, 0, 0.5f, 0, 1.25f, 0, 0.5f},  // repeats each second
      {0.5f, 0, 0.5f, 0, 0.0f, 1, 0.0f},    // beam 1 is a whole cycle later
      {0.5f, 1, 0.5f, 1, 1.0f, 0, 1.0f},    // the on part
      {0.5f, 1, 0.5f, 1, 2.5f, 0, -1.0f},   // the off part is negative
      {0, 1, 0, 1, 0.0f, 0, 1.0f},          // no fade in: on at once
      {0, 1, 0, 1, 0.5f, 0, 1.0f},          //
      {0, 1, 0, 1, 1.5f, 0, -1.0f},         // no fade out: off at once
      {0, 0, 0, 0, 3.0f, 0, 1.0f},          // no cycle at all: always on
  };
  for (const Case& c : cases) {
    disco->fadeInTime = c.in;
    disco->onTime = c.on;
    disco->fadeOutTime = c.out;
    disco->offTime = c.off;
    const float a = disco->AlphaAt(c.d, c.beam);
    EXPECT_TRUE(std::isfinite(a)) << c.in << "," << c.on << "," << c.out << "," << c.off << " at " << c.d;
    EXPECT_NEAR(a, c.alpha, 1e-5f) << c.in << "," << c.on << "," << c.out << "," << c.off << " at " << c.d;
  }
  disco->count = 4;
  disco->beamWidth = 12;
  disco->pivot = {0, 0.5f};
  ASSERT_EQ(disco->LightCount(), 4);
  LightSource::LightInfo beam = disco->Light(2);
  EXPECT_EQ(beam.kind, LightSource::LightKind::Disco);
  EXPECT_FLOAT_EQ(beam.direction, 180);
  EXPECT_FLOAT_EQ(beam.width, 12);
}

TEST_F(Lights, TheOverlayQuadsOfPointCookieAndDiscoLights) {
  // A point light of radius 150 at height 768 is a 300-pixel square.
  UILighting::LightQuad q = UILighting::PointQuad({500, 400}, 768.0f / 768.0f * 150);
  EXPECT_FLOAT_EQ(q.pos[2].x - q.pos[0].x, 300);
  EXPECT_FLOAT_EQ(q.pos[2].y - q.pos[0].y, 300);
  EXPECT_FLOAT_EQ(q.pos[0].x, 350);

  // A cookie turned by 90 degrees: its width runs up the picture.
  LightSource::LightInfo cookie;
  cookie.kind = LightSource::LightKind::Cookie;
  cookie.textureRect = {0, 0, 1, 1};
  cookie.pivot = {0, 0};
  cookie.width = 100;
  cookie.length = 50;
  cookie.direction = 90;
  ASSERT_TRUE(UILighting::SubLightQuad(cookie, {10, 20}, 2, 800, 600, q));
  EXPECT_NEAR(q.pos[0].x, 10, 1e-3f);
  EXPECT_NEAR(q.pos[0].y, 20, 1e-3f);
  EXPECT_NEAR(q.pos[3].x, 10, 1e-3f) << "width along y after the turn";
  EXPECT_NEAR(q.pos[3].y, 220, 1e-3f);
  EXPECT_NEAR(q.pos[1].x, -90, 1e-3f) << "length along -x";

  // A disco beam reaches past the farthest corner; a pivot at its far end draws nothing.
  LightSource::LightInfo beam;
  beam.kind = LightSource::LightKind::Disco;
  beam.pivot = {0, 0.5f};
  beam.width = 10;
  ASSERT_TRUE(UILighting::SubLightQuad(beam, {0, 0}, 1, 300, 400, q));
  EXPECT_NEAR(q.pos[3].x - q.pos[0].x, 500, 1e-3f);
  EXPECT_NEAR(q.pos[0].y, -5, 1e-3f);
  beam.pivot = {1, 0.5f};
  EXPECT_FALSE(UILighting::SubLightQuad(beam, {0, 0}, 1, 300, 400, q));
  beam.kind = LightSource::LightKind::Point;
  EXPECT_FALSE(UILighting::SubLightQuad(beam, {0, 0}, 1, 300, 400, q)) << "other kinds draw nothing";
}

// The overlay painted into its light texture headless, over a dark area seen by a camera at the
// origin looking along +z.
class OverlayPaint : public Lights {
 protected:
  void SetUp() override {
    Lights::SetUp();
    renderer = engine::Renderer::CreateOffscreen(W, H);
    ASSERT_NE(renderer, nullptr);
    UpRender::SetWindowSizeOverride(W, H);
    auto* cam = GameObject::Create("camera")->AddComponent<engine::Camera>();
    cam->fieldOfView = 60;
    camera = cam;
    GameObject* go = GameObject::Create("overlay");
    go->AddComponent<engine::RectTransform>();
    overlay = go->AddComponent<UILighting>();
    waa.Set(true, 0.75f);
    engine::RenderPipeline::RenderCameras(*renderer);  // the camera measures this picture
  }
  void TearDown() override {
    UpRender::ClearWindowSizeOverride();
    engine::RenderPipeline::Reset();
    Lights::TearDown();
    renderer.reset();
  }
  // A pixel of the light texture (x from the left, y from the top).
  engine::Pixel At(int x, int y) {
    std::shared_ptr<engine::Texture> before = renderer->renderTarget();
    renderer->SetRenderTarget(overlay->lightRenderTexture());
    engine::Pixel p = renderer->ReadPixel(x, y);
    renderer->SetRenderTarget(before);
    return p;
  }
  static constexpr int W = 1024, H = 768;
  std::unique_ptr<engine::Renderer> renderer;
  engine::Camera* camera = nullptr;
  UILighting* overlay = nullptr;
  lighttest::DarkWaa waa;
};

TEST_F(OverlayPaint, APointLightIsASquareOfTwiceItsRadiusOverTheAmbientFill) {
  LightSource* light = MakeLight();
  light->transform().SetPosition({0, 0, 500});  // the middle of the picture
  light->shimmer = 1;
  overlay->Paint(*renderer);
  ASSERT_TRUE(overlay->isActive());
  ASSERT_NE(overlay->lightRenderTexture(), nullptr);
  EXPECT_EQ(overlay->lightRenderTexture()->width(), W);
  EXPECT_EQ(overlay->lightRenderTexture()->height(), H);
  struct Probe {
    int x, y;
    bool lit;
  } probes[] = {
      {512, 384, true},  {512 + 148, 384, true}, {512 - 148, 384, true}, {512, 384 - 148, true},
      {512 + 152, 384, false}, {512, 384 + 152, false}, {10, 10, false},
  };
  const int ambient = static_cast<int>(std::lround(255 * 0.25));
  for (const Probe& p : probes) {
    engine::Pixel px = At(p.x, p.y);
    if (p.lit)
      EXPECT_EQ(px.r, 255) << p.x << "," << p.y;
    else
      EXPECT_NEAR(px.r, ambient, 2) << p.x << "," << p.y;
  }
  // The overlay's quad carries the darkness as its opacity and multiplies the world.
  EXPECT_FLOAT_EQ(overlay->darknessCur(), 0.75f);
  ASSERT_EQ(overlay->mesh().verts().size(), 4u);
  EXPECT_FLOAT_EQ(overlay->mesh().verts()[0].color.a, 0.75f);
  EXPECT_EQ(overlay->blendMode(), engine::BlendMode::Modulate);
}

TEST_F(OverlayPaint, LightsOffOrBehindTheCameraAndAreasThatAreNotDarkDrawNothing) {
  LightSource* off = MakeLight("off");
  off->transform().SetPosition({0, 0, 500});
  off->active = false;
  LightSource* behind = MakeLight("behind");
  behind->transform().SetPosition({0, 0, -500});
  overlay->Paint(*renderer);
  const int ambient = static_cast<int>(std::lround(255 * 0.25));
  EXPECT_NEAR(At(512, 384).r, ambient, 2);

  waa.Set(false, 0.75f);
  overlay->Paint(*renderer);
  EXPECT_FALSE(overlay->isActive());
  EXPECT_TRUE(overlay->mesh().verts().empty()) << "no overlay outside dark areas";
  waa.Set(true, 0.75f);
  overlay->Paint(*renderer);
  EXPECT_EQ(overlay->mesh().verts().size(), 4u);
}

}  // namespace
