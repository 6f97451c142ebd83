// A headless picture of the dark mine as the game draws it: the area from the demo content with
// its lamp, window, beacon and miner, a lantern that casts shadows, the darkness overlay multiplied over
// the world, the darkness grid and the spotlight mask under the world camera. Probes: the light
// holes are brighter than the dark around them, the miner's shadow darkens the lit ground, and
// the spotlight mask darkens the view outside its ellipse only.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/assets/SpriteLoader.h"
#include "engine/anim/Animator.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderPipeline.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "render/GameRenderServices.h"
#include "render/RenderComponents.h"
#include "render/UpRender.h"
#include "render/lights/CookieLight.h"
#include "render/lights/DiscoLight.h"
#include "render/lights/LightSource.h"
#include "render/lights/ScreenSpaceLighting.h"
#include "render/lights/ScreenSpaceSpotlight.h"
#include "render/lights/UILighting.h"
#include "render/shadows/ShadowCaster.h"
#include "render/shadows/ShadowGroup.h"
#include "world/WaaTestFixture.h"

using namespace waatest;
using engine::Vec3;

namespace {

constexpr int W = 1280, H = 720;

// The real lights and shadows, with the fixture's faders as counts that settle at once.
struct LitServices : GameRenderServices {
  int fadeUI = 0, fadeWorld = 0, hideUI = 0, hideWorld = 0;
  bool FIsFading() override { return false; }
  void HideUIImmediately() override { ++hideUI; }
  void HideWorldImmediately() override { ++hideWorld; }
  void PushFadeUI() override { ++fadeUI; }
  void PushFadeWorld() override { ++fadeWorld; }
  void PopFadeUI() override { fadeUI = std::max(0, fadeUI - 1); }
  void PopFadeWorld() override { fadeWorld = std::max(0, fadeWorld - 1); }
  bool FIsUIFaderOn() override { return fadeUI > 0 || hideUI > 0; }
  bool FIsWorldFaderOn() override { return fadeWorld > 0 || hideWorld > 0; }
  void SetLetterboxEdges(float, float) override {}
  void ClearPostEffects() override {}
  void AddPostEffect(const std::string&) override {}
};

class MinePicture : public WaaFixture {
 protected:
  void SetUp() override {
    WaaFixture::SetUp();
    RegisterRenderComponents();
    engine::RegisterAnimationComponents();  // the camera's darkness switch
    RenderServices::Set(&lit);
    renderer = engine::Renderer::CreateOffscreen(W, H);
    ASSERT_NE(renderer, nullptr);
    engine::Canvas::SetRenderSize(W, H);
    UpRender::SetWindowSizeOverride(W, H);
  }
  void TearDown() override {
    UpRender::ClearWindowSizeOverride();
    engine::Canvas::ClearRenderSize();
    renderer.reset();
    engine::RenderPipeline::Reset();
    WaaFixture::TearDown();
  }
  // The overlay as the main scene has it.
  UILighting* Overlay() {
    engine::GameObject* root = engine::GameObject::Create("lighting");
    root->AddComponent<engine::RectTransform>();
    root->AddComponent<engine::Canvas>()->sortingOrder = -100;
    engine::GameObject* go = engine::GameObject::Create("darkness", &root->transform());
    auto* rt = go->AddComponent<engine::RectTransform>();
    rt->SetAnchors({0, 0}, {1, 1});
    rt->SetSizeDelta({0, 0});
    auto* overlay = go->AddComponent<UILighting>();
    overlay->raycastTarget = false;
    if (auto sprite = SpriteLoader::SpriteForName(std::string("light_soft"), -1)) overlay->lightTexture = sprite->texture();
    return overlay;
  }
  void Draw(UILighting& overlay) {
    overlay.Paint(*renderer);
    engine::RenderPipeline::RenderCameras(*renderer);
    engine::UISystem::Render(*renderer);
  }
  engine::Vec2 Screen(Vec3 world) {
    Vec3 s = waa->worldCamera->WorldToScreenPoint(world);
    EXPECT_GT(s.z, 0) << "in front of the camera";
    return {s.x, static_cast<float>(H) - s.y};
  }
  int Brightness(engine::Vec2 at) {
    const int x = std::clamp(static_cast<int>(at.x), 0, W - 1), y = std::clamp(static_cast<int>(at.y), 0, H - 1);
    engine::Pixel p = renderer->ReadPixel(x, y);
    return p.r + p.g + p.b;
  }
  void Dump(const char* suffix) {
    const char* dump = std::getenv("GULCH_DUMP_PICTURE");
    if (!dump) return;
    if (FILE* f = std::fopen((std::string(dump) + suffix).c_str(), "wb")) {
      std::fprintf(f, "P6\n%d %d\n255\n", W, H);
      for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
          engine::Pixel p = renderer->ReadPixel(x, y);
          std::fputc(p.r, f);
          std::fputc(p.g, f);
          std::fputc(p.b, f);
        }
      std::fclose(f);
    }
  }

  LitServices lit;
  std::unique_ptr<engine::Renderer> renderer;
};

TEST_F(MinePicture, LightHolesShadowsAndTheSpotlightShowInTheDarkMine) {
  engine::RenderPipeline::RenderCameras(*renderer);  // the screen size the load measures
  player.pos = {300, 0, 120};
  Request("old_tick_mine");
  FramesUntilLoaded();
  ASSERT_NE(waa->worldCamera.get(), nullptr);
  ASSERT_TRUE(waa->isDark());
  // The area's lights (the flickering lamp, the window's cookie) and the miner's shadows.
  int cookies = 0, discos = 0, points = 0;
  for (LightSource* light : LightSource::lights()) {
    if (dynamic_cast<CookieLight*>(light)) ++cookies;
    else if (dynamic_cast<DiscoLight*>(light)) ++discos;
    else ++points;
  }
  EXPECT_EQ(cookies, 1) << "the window";
  EXPECT_EQ(discos, 1) << "the beacon";
  EXPECT_EQ(points, 1) << "the lamp";
  EXPECT_FALSE(ShadowGroup::groups().empty());
  EXPECT_FALSE(ShadowCaster::casters().empty());

  // The player's lantern, as the player carries it: a light that casts shadows.
  engine::GameObject* miner = engine::GameObject::Find("Waa/elements/old_miner");
  ASSERT_NE(miner, nullptr);
  const Vec3 minerPos = miner->transform().position();
  auto* lantern = engine::GameObject::Create("lantern_light")->AddComponent<LightSource>();
  lantern->castShadows = true;
  lantern->radius = 190;
  lantern->shimmer = 1;
  const Vec3 lanternPos = minerPos + Vec3{-70, 60, -50};
  lantern->transform().SetPosition(lanternPos);
  Frames(2);

  UILighting* overlay = Overlay();
  Frames(2);  // the overlay paints, and the grid's next step finds it and is taken in
  // The interior camera's spotlight mask, switched on by the area's darkness.
  engine::GameObject* spotlight = nullptr;
  for (engine::Transform* child : waa->worldCamera->transform().children())
    for (engine::Transform* mask : child->children())
      if (mask->gameObject().name() == "spotlight") spotlight = &mask->gameObject();
  ASSERT_NE(spotlight, nullptr);
  EXPECT_TRUE(spotlight->activeSelf()) << "on in a dark area";
  spotlight->SetActive(false);
  Draw(*overlay);
  Dump(".nospot.ppm");
  const int cornerOpen = Brightness({8, 8});
  const int centreOpen = Brightness({W / 2.0f, H * 0.55f});

  // The mask switched on within the same frame, so that only the mask differs between the two
  // pictures.
  spotlight->SetActive(true);
  auto* mask = spotlight->GetComponent<ScreenSpaceSpotlight>();
  ASSERT_NE(mask, nullptr);
  mask->Step();
  Draw(*overlay);
  Dump(".ppm");
  // The software renderer's overlay multiplies the black grid and mask in with its own picture.
  EXPECT_TRUE(mask->takenIn());
  for (engine::Transform* child : waa->worldCamera->transform().children()) {
    if (auto* grid = child->gameObject().GetComponent<ScreenSpaceLighting>()) {
      EXPECT_TRUE(grid->takenIn());
    }
  }

  // The light holes: under the lantern and at the window, against the dark front corner.
  const int dark = Brightness(Screen({60, 0, 30}));
  const int underLantern = Brightness(Screen({lanternPos.x, 0, lanternPos.z + 20}));
  EXPECT_GT(underLantern, 2 * dark + 30) << "under the lantern " << underLantern << " dark " << dark;
  LightSource* window = nullptr;
  for (LightSource* light : LightSource::lights())
    if (dynamic_cast<CookieLight*>(light)) window = light;
  ASSERT_NE(window, nullptr);
  // The cookie's upper-left pane, left of and above its middle bars.
  const int atWindow = Brightness(Screen(window->transform().position()) + engine::Vec2{-40, -50});
  EXPECT_GT(atWindow, 2 * dark + 30) << "at the window " << atWindow << " dark " << dark;

  // The miner's shadow: the ground behind his torso, seen from the lantern, is darker than the
  // lit ground beside it.
  const Vec3 torso = minerPos + Vec3{0, 25, 0};
  const Vec3 fall = ShadowCaster::ProjectPoint({lanternPos.x, std::max(lanternPos.y, 80.0f), lanternPos.z}, torso,
                                               ShadowCaster::GROUND_PLANE, ShadowCaster::VecWallPlane());
  const int inShadow = Brightness(Screen(fall));
  const int beside = Brightness(Screen(fall + Vec3{-60, 0, 0}));
  EXPECT_LT(inShadow * 10, beside * 8) << "shadow " << inShadow << " beside " << beside;

  // The spotlight mask darkens the corner, not the middle of its ellipse.
  EXPECT_LT(Brightness({8, 8}), cornerOpen) << "corner with the mask";
  EXPECT_NEAR(Brightness({W / 2.0f, H * 0.55f}), centreOpen, 6) << "inside the ellipse";
}

}  // namespace

namespace {

TEST_F(MinePicture, AnInteriorThatIsNotDarkKeepsItsMasksOff) {
  engine::RenderPipeline::RenderCameras(*renderer);
  player.pos = {300, 0, 120};
  Request("cinder_store");
  FramesUntilLoaded();
  ASSERT_NE(waa->worldCamera.get(), nullptr);
  ASSERT_FALSE(waa->isDark());
  Frames(2);
  int masks = 0;
  for (engine::Transform* child : waa->worldCamera->transform().children()) {
    if (auto* grid = child->gameObject().GetComponent<ScreenSpaceLighting>()) {
      ++masks;
      EXPECT_FALSE(grid->hasGrid()) << "no grid outside dark areas";
    }
    for (engine::Transform* mask : child->children())
      if (mask->gameObject().GetComponent<ScreenSpaceSpotlight>()) {
        ++masks;
        EXPECT_FALSE(mask->gameObject().activeSelf()) << "the spotlight mask stays off";
      }
  }
  EXPECT_EQ(masks, 2);
}

}  // namespace
