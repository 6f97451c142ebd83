// Render sizes and pointer conversion, the post-effect chain's targets, the ripple's rings, the
// letterbox, and a headless frame of a world with the interface on top, blurred and sharp.

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/ClockState.h"
#include "engine/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Resets.h"
#include "engine/core/SceneGraph.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderTargets.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "render/Blur.h"
#include "render/Fader.h"
#include "render/GameRenderServices.h"
#include "render/Letterbox.h"
#include "render/RenderComponents.h"
#include "engine/core/Template.h"
#include "render/PostProcessEffect.h"
#include "render/Ripple.h"
#include "render/UpRender.h"
#include "render/UpRenderCanvasScaler.h"

namespace {

using engine::Vec2;

TEST(RenderSize, FromTheWindowWithAMinimumHeightWithinTheLargestTexture) {
  struct Case {
    int w, h, maxTex, wantW, wantH;
  } cases[] = {
      {1280, 720, 16384, 1920, 1080},
      {1920, 1080, 16384, 1920, 1080},
      {2560, 1440, 16384, 2560, 1440},
      {1000, 100, 8192, 8192, 819},  // asks for 10800 x 1080
      {100, 5000, 4096, 81, 4096},   // a tall window within a 4096 texture
  };
  for (const Case& c : cases) {
    auto size = UpRender::RenderSizeFor(c.w, c.h, 1080, c.maxTex);
    ASSERT_TRUE(size) << c.w << "x" << c.h;
    EXPECT_EQ(size->first, c.wantW) << c.w << "x" << c.h;
    EXPECT_EQ(size->second, c.wantH) << c.w << "x" << c.h;
  }
  EXPECT_FALSE(UpRender::RenderSizeFor(1280, 0, 1080, 16384));
  EXPECT_FALSE(UpRender::RenderSizeFor(0, 720, 1080, 16384));
}

TEST(CanvasScaler, MatchesWidthOrHeightOnALogScaleOrExpandsOrShrinks) {
  using M = UpRenderCanvasScaler::ScreenMatchMode;
  Vec2 ref{1920, 1080};
  EXPECT_FLOAT_EQ(UpRenderCanvasScaler::ScaleFactor(M::MatchWidthOrHeight, {3840, 1080}, ref, 0), 2.0f);
  EXPECT_FLOAT_EQ(UpRenderCanvasScaler::ScaleFactor(M::MatchWidthOrHeight, {3840, 1080}, ref, 1), 1.0f);
  EXPECT_NEAR(UpRenderCanvasScaler::ScaleFactor(M::MatchWidthOrHeight, {3840, 1080}, ref, 0.5f), std::sqrt(2.0f),
              1e-5f);
  EXPECT_FLOAT_EQ(UpRenderCanvasScaler::ScaleFactor(M::MatchWidthOrHeight, {3840, 1080}, ref, 7), 1.0f);
  EXPECT_FLOAT_EQ(UpRenderCanvasScaler::ScaleFactor(M::Expand, {3840, 1080}, ref, 0), 1.0f);
  EXPECT_FLOAT_EQ(UpRenderCanvasScaler::ScaleFactor(M::Shrink, {3840, 1080}, ref, 0), 2.0f);
}

TEST(Ripple, RingsFadeInGrowAndTheWeakestIsReplaced) {
  // At a window height of 768 the radius grows at speed pixels per second.
  Ripple::Record r{10.0, {}, 20, 100, 1};
  Ripple::RingParam p = Ripple::RingAt(r, 10.25, {5, 6}, 768);
  EXPECT_FLOAT_EQ(p.radius, 25.0f);
  EXPECT_FLOAT_EQ(p.strength, 20.0f * (1 - 0.0625f));
  EXPECT_FLOAT_EQ(p.x, 5.0f);
  // Before t0 the ring fades in over width / speed seconds; after its lifetime it is gone.
  EXPECT_FLOAT_EQ(Ripple::RingAt(r, 9.9, {}, 768).strength, 20.0f * 0.25f);
  EXPECT_FLOAT_EQ(Ripple::RingAt(r, 9.9, {}, 768).radius, 0.0f);
  EXPECT_FLOAT_EQ(Ripple::RingAt(r, 11.5, {}, 768).strength, 0.0f);
  EXPECT_FLOAT_EQ(Ripple::RingAt(r, 10.25, {}, 1536).radius, 50.0f);

  // Before t0 at any speed: m = d / (width / speed) + 1, clamped to 0..1, strength width · m².
  struct FadeCase {
    const char* what;
    float width, speed;
    double t;
    float strength;
  };
  const FadeCase fades[] = {
      {"a slow ring is almost at full strength long before it grows", 10, 5e-05f, 8.0, 10.0f * 0.99999f * 0.99999f},
      {"a ring at the old cut-off speed still fades", 10, 0.0001f, 8.0, 10.0f * 0.99998f * 0.99998f},
      {"a fast ring has not begun to fade in", 10, 100, 9.8, 0.0f},
      {"halfway through the fade-in", 10, 100, 9.95, 2.5f},
      {"a ring without speed stands at the limit of its endless fade-in", 10, 0, 8.0, 10.0f},
      {"a ring without width has no strength", 0, 100, 9.95, 0.0f},
  };
  for (const FadeCase& c : fades) {
    Ripple::Record rec{10.0, {}, c.width, c.speed, 1};
    EXPECT_NEAR(Ripple::RingAt(rec, c.t, {}, 768).strength, c.strength, 1e-4f) << c.what;
  }

  engine::SceneGraph::Reset();
  auto* ripple = engine::GameObject::Create("ripple")->AddComponent<Ripple>();
  double now = 5;
  for (int i = 0; i < 8; ++i) ripple->TriggerInternal({static_cast<float>(i), 0, 0}, 10.0f + i, 100, 2, 0, now);
  // The ninth ring replaces the weakest (width 10), not the oldest or the newest.
  ripple->TriggerInternal({99, 0, 0}, 50, 100, 2, 0, now);
  ripple->Order(now);
  bool weakestLeft = false, ninthIn = false;
  for (const Ripple::Record& rec : ripple->records()) {
    weakestLeft |= rec.pos.x == 0;
    ninthIn |= rec.pos.x == 99;
  }
  EXPECT_FALSE(weakestLeft);
  EXPECT_TRUE(ninthIn);
  EXPECT_EQ(ripple->records().front().pos.x, 99);
  // A ring delayed by 2 s counts as stronger than its width until it starts to grow.
  ripple->TriggerInternal({7, 0, 0}, 5, 100, 1, 2, now);
  ripple->Order(now);
  EXPECT_GT(ripple->records().front().Strength(now), 5.0);
  ripple->StepRings(now, 1280, 768);
  EXPECT_TRUE(ripple->isRunning());
  // Once every ring is over, the ripple leaves the chain.
  ripple->StepRings(now + 10, 1280, 768);
  EXPECT_FALSE(ripple->isRunning());
  ripple->TriggerInternal({}, 10, 100, 1, 0, now + 10);
  ripple->StepRings(now + 10, 1280, 768);
  EXPECT_TRUE(ripple->isRunning());
  engine::Resets::RunAll();
}

TEST(Letterbox, CurtainsHangOutsideTheEdgesAndAreReused) {
  auto* lb = engine::GameObject::Create("letterbox")->AddComponent<Letterbox>();
  lb->SetEdges(0, 2048);
  ASSERT_TRUE(lb->left() && lb->right());
  EXPECT_FLOAT_EQ(lb->left()->transform().position().x, -512);
  EXPECT_FLOAT_EQ(lb->right()->transform().position().x, 2560);
  EXPECT_EQ(lb->left()->gameObject().name(), "letterbox_left");
  EXPECT_EQ(lb->right()->sortingOrder(), 32767);
  engine::SpriteRenderer* left = lb->left();
  lb->SetEdges(100, 200);
  EXPECT_EQ(lb->left(), left);
  EXPECT_FLOAT_EQ(lb->left()->transform().position().x, -412);
  engine::Resets::RunAll();
}

// An effect that records which target it wrote.
struct Recorder : PostProcessEffect {
  std::vector<engine::Texture*>* log = nullptr;
  void Run(engine::Renderer& r, engine::RenderTexturePool& pool, const TexturePtr& s, const TexturePtr& d) override {
    log->push_back(d.get());
    PostProcessEffect::Run(r, pool, s, d);
  }
};

TEST(PostProcessChain, TheLastEffectWritesTheDestinationThroughOneTemporary) {
  auto renderer = engine::Renderer::CreateOffscreen(32, 32);
  engine::RenderTexturePool pool(*renderer);
  TexturePtr src = renderer->CreateRenderTexture(16, 16, "src"), dst = renderer->CreateRenderTexture(16, 16, "dst");
  std::vector<engine::Texture*> log;
  auto add = [&](int priority) {
    auto* e = engine::GameObject::Create("effect")->AddComponent<Recorder>();
    e->priority = priority;
    e->log = &log;
    return e;
  };
  Recorder* late = add(1);
  Recorder* early = add(0);
  ASSERT_TRUE(late->isRunning() && early->isRunning());
  PostProcessEffect::PostProcess(*renderer, pool, src, dst);
  ASSERT_EQ(log.size(), 2u);
  EXPECT_NE(log[0], dst.get());  // the priority-0 effect writes the temporary
  EXPECT_EQ(log[1], dst.get());
  EXPECT_EQ(PostProcessEffect::running().front(), early);
  add(2);
  log.clear();
  PostProcessEffect::PostProcess(*renderer, pool, src, dst);
  ASSERT_EQ(log.size(), 3u);
  EXPECT_EQ(log[0], dst.get());
  EXPECT_NE(log[1], dst.get());
  EXPECT_EQ(log[2], dst.get());
  EXPECT_EQ(pool.created(), 1);  // one temporary, reused
  engine::SceneGraph::Reset();
  EXPECT_FALSE(PostProcessEffect::hasEffects());
}

// A render service whose world camera is the test's.
struct TestServices : GameRenderServices {
  engine::Camera* camera = nullptr;
  engine::Camera* WorldCamera() override { return camera; }
};

class Composition : public ::testing::Test {
 protected:
  static constexpr int W = 160, H = 90;
  void SetUp() override {
    ClockState::instance();
    RenderServices::Set(&services);
    UpRender::SetWindowSizeOverride(W, H);
    renderer = engine::Renderer::CreateOffscreen(W, H);
    // A world of 2-pixel checks seen one pixel per unit.
    std::vector<engine::Pixel> px(static_cast<std::size_t>(W) * H);
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x)
        px[static_cast<std::size_t>(y) * W + x] =
            ((x / 2 + y / 2) % 2) ? engine::Pixel{230, 220, 200, 255} : engine::Pixel{30, 40, 60, 255};
    auto tex = engine::Texture::FromPixels(W, H, px, "checks");
    auto* world = engine::GameObject::Create("checks")->AddComponent<engine::SpriteRenderer>();
    world->sprite = engine::Sprite::Create(tex, {0, 0, W, H}, {0, 0}, 1);
    auto* camGo = engine::GameObject::Create("world camera");
    camGo->transform().SetPosition({W / 2.0f, H / 2.0f, -10});
    services.camera = camGo->AddComponent<engine::Camera>();
    services.camera->projection = engine::CameraView::Projection::Orthographic;
    services.camera->orthographicSize = H / 2.0f;
    // The interface: a red square in the top-right corner.
    auto* canvasGo = engine::GameObject::Create("canvas");
    canvasGo->AddComponent<engine::RectTransform>();
    canvasGo->AddComponent<engine::Canvas>();
    auto* sq = engine::GameObject::Create("square", &canvasGo->transform());
    auto* rt = sq->AddComponent<engine::RectTransform>();
    rt->SetAnchors({1, 1}, {1, 1});
    rt->SetPivot({1, 1});
    rt->SetSizeDelta({20, 20});
    sq->AddComponent<engine::Image>()->SetColor({1, 0, 0, 1});
    up = &services.EnsureScene();
    up->forceHeight = H;
  }
  void TearDown() override {
    RenderServices::Set(nullptr);
    UpRender::ClearWindowSizeOverride();
    engine::Resets::RunAll();
  }
  engine::Pixel At(int x, int y) {
    renderer->SetRenderTarget(up->finalTexture());
    return renderer->ReadPixel(x, y);
  }
  // Mean squared difference between horizontal neighbours over a block of the world.
  double LocalVariance() {
    renderer->SetRenderTarget(up->finalTexture());
    double sum = 0;
    int n = 0;
    for (int y = 30; y < 60; ++y)
      for (int x = 20; x < 100; ++x) {
        engine::Pixel a = renderer->ReadPixel(x, y), b = renderer->ReadPixel(x + 1, y);
        double d = static_cast<double>(a.r) - b.r;
        sum += d * d;
        ++n;
      }
    return sum / n;
  }
  void Frame() {
    driver.Step(0.02);
    up->ComposeFrame(*renderer, false);
  }

  engine::FrameDriver driver;
  TestServices services;
  std::unique_ptr<engine::Renderer> renderer;
  UpRender* up = nullptr;
};

TEST_F(Composition, TheInterfaceLiesSharpOverAWorldThatBlurs) {
  Frame();
  ASSERT_TRUE(up->finalTexture());
  EXPECT_EQ(up->finalTexture()->name(), "uprender - 160x90");
  EXPECT_EQ(up->worldTexture()->name(), "uprender (world) - 160x90");
  engine::Pixel ui = At(W - 5, 5);
  EXPECT_GT(ui.r, 200);
  EXPECT_LT(ui.g, 40);
  double sharp = LocalVariance();
  EXPECT_GT(sharp, 5000.0);  // the checks come through unchanged

  RenderServices::Instance().PushBlur();
  services.blur().StepLevel(1.0f);  // a step longer than the fade: full level at once
  up->ComposeFrame(*renderer, false);
  double blurred = LocalVariance();
  EXPECT_LT(blurred, sharp * 0.5) << sharp << " -> " << blurred;
  ui = At(W - 5, 5);
  EXPECT_GT(ui.r, 200);  // the interface is drawn over the blur, not blurred
  EXPECT_LT(ui.g, 40);
}

TEST_F(Composition, ARippleBendsThePictureAroundItsRingOnly) {
  Frame();
  Ripple* ripple = Ripple::instance();
  ASSERT_EQ(&ripple->gameObject(), &services.camera->gameObject());  // made on the world camera
  double now = ClockState::T(ClockState::Clock::World);
  // The picture through the ripple's mesh with a ring far off the screen, then with one at its
  // centre.
  ripple->TriggerInternal({-5000, -5000, 0}, 4, 100, 1, 0, now - 0.04 - 0.3);
  ripple->StepRings(now, W, H);
  up->ComposeFrame(*renderer, false);
  std::vector<engine::Pixel> before;
  renderer->SetRenderTarget(up->finalTexture());
  for (int x = 0; x < W; ++x) before.push_back(renderer->ReadPixel(x, H / 2));
  ripple->TriggerInternal({W / 2.0f, H / 2.0f, 0}, 200, 1000, 1, 0, now - 0.2 - 0.3);  // 35 px grown
  ripple->StepRings(now, W, H);
  ASSERT_TRUE(ripple->isRunning());
  EXPECT_NEAR(ripple->params()[0].x, W / 2.0f, 1.0f);
  up->ComposeFrame(*renderer, false);
  renderer->SetRenderTarget(up->finalTexture());
  int changedNearRing = 0, changedFar = 0;
  for (int x = 0; x < W; ++x) {
    engine::Pixel p = renderer->ReadPixel(x, H / 2);
    bool changed = p.r != before[static_cast<std::size_t>(x)].r;
    float d = std::fabs(static_cast<float>(x) - W / 2.0f);
    float radius = ripple->params()[0].radius;
    if (std::fabs(d - radius) < 4) changedNearRing += changed;
    if (std::fabs(d - radius) > 20 && d > 5) changedFar += changed;
  }
  EXPECT_GT(changedNearRing, 0);
  EXPECT_EQ(changedFar, 0);
}

TEST_F(Composition, ThePausedWorldKeepsItsPictureAndAResizeDrawsItOnceMore) {
  Frame();
  int renders = up->worldRenders();
  ClockState::PushPause(ClockState::Clock::World);
  Frame();
  Frame();
  EXPECT_EQ(up->worldRenders(), renders);
  UpRender::SetWindowSizeOverride(W * 2, H);
  Frame();
  EXPECT_EQ(up->worldRenders(), renders + 1);
  EXPECT_EQ(UpRender::renderWidth(), W * 2);
  ClockState::PopPause(ClockState::Clock::World);
}

TEST_F(Composition, AFullCoverLeavesOutWhatItHidesAndTheFrameItLiftsDrawsEverything) {
  Frame();
  const engine::Pixel world = At(10, 45), square = At(W - 5, 5);
  ASSERT_EQ(square.r, 255);
  Fader& cover = *services.fades().uiFader;
  cover.fadeTime = 0.1f;
  int renders = up->worldRenders();
  auto black = [&](int x, int y) {
    engine::Pixel p = At(x, y);
    return p.r == 0 && p.g == 0 && p.b == 0 && p.a == 255;
  };
  // Fully on: neither the world nor the interface under the cover is drawn, the frame is black.
  cover.Push();
  cover.HideImmediately();
  for (int i = 0; i < 3; ++i) {
    Frame();
    EXPECT_EQ(up->worldRenders(), renders) << "covered frame " << i;
    EXPECT_TRUE(black(10, 45) && black(W - 5, 5)) << "covered frame " << i;
  }
  // The world drawing left out while the world ran is made up the frame the cover starts to
  // lift, though the world has stopped since; that frame shows everything, darkened.
  ClockState::PushPause(ClockState::Clock::World);
  cover.Pop();
  for (int i = 0; i < 5; ++i) {
    Frame();
    if (cover.opacity() < 1.0f) break;
    EXPECT_EQ(up->worldRenders(), renders) << "still fully covered";
  }
  ASSERT_GT(cover.opacity(), 0.0f);
  ASSERT_LT(cover.opacity(), 1.0f);
  EXPECT_EQ(up->worldRenders(), renders + 1);
  const engine::Pixel dim = At(W - 5, 5);
  EXPECT_GT(dim.r, 0);
  EXPECT_LT(dim.r, 255);
  cover.ShowImmediately();
  Frame();
  EXPECT_EQ(up->worldRenders(), renders + 1) << "the paused world is not drawn again";
  EXPECT_EQ(At(10, 45).r, world.r);
  EXPECT_EQ(At(W - 5, 5).r, 255);
  ClockState::PopPause(ClockState::Clock::World);

  // A new world camera under the cover is drawn once, in the frame after the one it came in.
  renders = up->worldRenders();
  cover.HideImmediately();
  cover.Push();
  Frame();
  EXPECT_EQ(up->worldRenders(), renders);
  auto* camGo = engine::GameObject::Create("next camera");
  camGo->transform().SetPosition({W / 2.0f, H / 2.0f, -10});
  engine::Camera* next = camGo->AddComponent<engine::Camera>();
  next->projection = engine::CameraView::Projection::Orthographic;
  next->orthographicSize = H / 2.0f;
  services.camera = next;
  const int expected[] = {0, 1, 1, 1};
  for (int i = 0; i < 4; ++i) {
    Frame();
    EXPECT_EQ(up->worldRenders(), renders + expected[i]) << "frame " << i << " with the new camera";
    EXPECT_TRUE(black(10, 45)) << "frame " << i << " with the new camera";
  }
  cover.Pop();
  cover.ShowImmediately();
  Frame();
  EXPECT_EQ(up->worldRenders(), renders + 2) << "the running world is drawn again when the cover is off";
  EXPECT_EQ(At(10, 45).r, world.r);
  EXPECT_EQ(At(W - 5, 5).r, 255);
}

// What the frames of play draw with is made behind the first full cover at a render size: the
// blur's chain and picture, the fade's read-back layer and the span drawing's copy. A dialog's
// blur and a fade after it make no picture and grow no buffer.
TEST_F(Composition, AfterTheFirstCoveredFrameADialogAndAFadeMakeNothingNew) {
  Frame();
  Fader& cover = *services.fades().uiFader;
  cover.fadeTime = 0.1f;
  cover.Push();
  cover.HideImmediately();
  Frame();
  const std::int64_t made = renderer->picturesMade();
  const std::size_t chain = services.blur().chainBytes();
  EXPECT_GT(chain, 0u) << "the chain is made behind the cover";
  cover.Pop();
  cover.ShowImmediately();
  Frame();
  // The dialog's blur at its full level, over a world that runs.
  RenderServices::Instance().PushBlur();
  services.blur().StepLevel(1.0f);
  const double sharp = LocalVariance();
  Frame();
  EXPECT_LT(LocalVariance(), sharp) << "the blur ran";
  RenderServices::Instance().PopBlur();
  services.blur().StepLevel(1.0f);
  // A fade over it, part of the way.
  cover.Push();
  Frame();
  Frame();
  ASSERT_GT(cover.opacity(), 0.0f);
  ASSERT_LT(cover.opacity(), 1.0f);
  EXPECT_EQ(renderer->picturesMade(), made);
  EXPECT_EQ(services.blur().chainBytes(), chain);
}

TEST_F(Composition, AMinimisedWindowKeepsTheLastSizeAndConversionsStaySafe) {
  UpRender::SetWindowSizeOverride(W / 2, H / 2);  // below the minimum height: twice the size
  Frame();
  EXPECT_EQ(UpRender::renderWidth(), W);
  EXPECT_EQ(UpRender::renderHeight(), H);
  Vec2 p = UpRender::PosConvertPointer({40, 20});
  EXPECT_FLOAT_EQ(p.x, 80);
  EXPECT_FLOAT_EQ(p.y, 40);
  Vec2 back = UpRender::PosRenderToScreen(p);
  EXPECT_FLOAT_EQ(back.x, 40);
  EXPECT_FLOAT_EQ(back.y, 20);
  auto texture = up->finalTexture();
  UpRender::SetWindowSizeOverride(W / 2, 0);
  Frame();
  EXPECT_EQ(up->finalTexture(), texture);
  EXPECT_EQ(UpRender::renderHeight(), H);
  p = UpRender::PosConvertPointer({40, 20});
  EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
  EXPECT_FLOAT_EQ(p.x, 40);
  UpRender::SetWindowSizeOverride(W, H);
  Frame();
  p = UpRender::PosConvertPointer({40, 20});
  EXPECT_FLOAT_EQ(p.x, 40);  // render size equals the window: unchanged
  EXPECT_FLOAT_EQ(p.y, 20);
}

}  // namespace

namespace {

TEST(BasicPostProcess, ATemplateTintsThePictureByItsBlend) {
  RegisterRenderComponents();
  auto tmpl = engine::Template::Parse(
      R"({"name": "dusk", "components": [{"type": "BasicPostProcess", "tint": [0.5, 0.5, 1, 1], "blend": "modulate"}]})",
      "dusk");
  ASSERT_TRUE(tmpl);
  engine::GameObject* go = engine::Instantiate(*tmpl);
  auto* effect = go->GetComponent<BasicPostProcess>();
  ASSERT_TRUE(effect && effect->isRunning());
  auto renderer = engine::Renderer::CreateOffscreen(8, 8);
  engine::RenderTexturePool pool(*renderer);
  auto src = engine::Texture::FromPixels(4, 4, std::vector<engine::Pixel>(16, {200, 200, 200, 255}), "grey");
  TexturePtr dst = renderer->CreateRenderTexture(4, 4, "dst");
  TexturePtr srcTarget = renderer->CreateRenderTexture(4, 4, "src");
  renderer->SetRenderTarget(srcTarget);
  renderer->DrawTexture(*src, {}, {0, 0, 4, 4}, engine::render::kWhite, engine::BlendMode::None);
  PostProcessEffect::PostProcess(*renderer, pool, srcTarget, dst);
  renderer->SetRenderTarget(dst);
  engine::Pixel p = renderer->ReadPixel(1, 1);
  EXPECT_NEAR(p.r, 100, 3);
  EXPECT_NEAR(p.b, 200, 3);
  engine::Resets::RunAll();
}

}  // namespace
