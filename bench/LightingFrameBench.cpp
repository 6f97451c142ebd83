// A frame of the dark mine with its lights and shadows beside the same frame with them off, in
// turns within each iteration: the demo's mine with ten lights (its lamp, window and beacon,
// the player's lantern that casts shadows, six more lamps) and at least ten shadow casters (the
// miner's body parts and crates along the floor), drawn headless with the software renderer at
// 1280 x 720: the game's logic for the frame (the lights' flicker and shimmer, the shadows'
// projection, the darkness grid), the world camera's picture (the shadows and the grid and
// spotlight masks in it) and the interface (the darkness overlay, multiplied over the world).
// Three turns: everything; without the screen-space grid and spotlight mask (the darkness
// overlay, lights and shadows only); and off (lights, shadow objects, overlay and masks
// inactive). Counters: "lit_ms", "overlay_ms" and "unlit_ms" per frame, "lighting_of_world" and
// "overlay_of_world" the lighting's own cost as a fraction of the unlit frame (below 1: it costs
// less than the world it lights), "x_unlit" lit over unlit, "of_budget" the lit frame's share of
// the 16.7 ms frame budget, "casters" and "lights".

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "BenchRatio.h"
#include "BenchStreet.h"
#include "app/ClockState.h"
#include "data/store/ModelManager.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderPipeline.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "render/GameRenderServices.h"
#include "render/UpRender.h"
#include "render/lights/LightSource.h"
#include "render/lights/ScreenSpaceLighting.h"
#include "render/lights/ScreenSpaceSpotlight.h"
#include "render/lights/UILighting.h"
#include "render/shadows/ShadowCaster.h"
#include "app/assets/SpriteLoader.h"

namespace {

constexpr int W = 1280, H = 720;
constexpr const char* kMine = "old_tick_mine";

// The real lights and shadows, with faders that settle at once.
struct BenchRender : GameRenderServices {
  int fades = 0;
  bool FIsFading() override { return false; }
  void HideUIImmediately() override {}
  void HideWorldImmediately() override {}
  void PushFadeUI() override { ++fades; }
  void PushFadeWorld() override { ++fades; }
  void PopFadeUI() override { fades = fades > 0 ? fades - 1 : 0; }
  void PopFadeWorld() override { fades = fades > 0 ? fades - 1 : 0; }
  bool FIsUIFaderOn() override { return true; }
  bool FIsWorldFaderOn() override { return true; }
  void SetLetterboxEdges(float, float) override {}
  void ClearPostEffects() override {}
  void AddPostEffect(const std::string&) override {}
};

struct Mine {
  bench::StreetGame game;
  BenchRender render;
  std::unique_ptr<engine::Renderer> renderer;
  std::vector<engine::GameObject*> switched;  // what the unlit frame turns off
  std::vector<engine::GameObject*> masks;     // the darkness grid and the spotlight mask  // what the unlit frame turns off
  int lights = 0, casters = 0;
  bool ok = false;

  explicit Mine(benchmark::State& state) {
    if (!game.ok()) {
      state.SkipWithError("the demo content did not load");
      return;
    }
    RenderServices::Set(&render);
    renderer = engine::Renderer::CreateOffscreen(W, H);
    engine::Canvas::SetRenderSize(W, H);
    UpRender::SetWindowSizeOverride(W, H);
    engine::RenderPipeline::RenderCameras(*renderer);
    MWaa* mine = ModelManager::GetWaa(kMine);
    for (int n = 0; mine && n < 8; ++n) {
      StringMap map;
      map.Set("asset", "crate");
      map.Set("x", std::to_string(120 + n * 100));
      map.Set("z", std::to_string(40 + (n % 3) * 40));
      mine->elements.push_back(std::make_shared<MWaa::MElement>("crate_" + std::to_string(n), std::move(map), mine->id));
    }
    ClockState::instance();
    game.Start();
    game.request->request = WaaRequest(std::string(kMine), WaaRequestFlags::None, 0);
    game.driver.Run(40, bench::StreetGame::kFrame);
    if (!game.waa() || !game.waa()->isLoaded() || game.waa()->waaid() != kMine) {
      state.SkipWithError("the mine did not load");
      return;
    }
    // The player's lantern and six more lamps.
    for (int i = 0; i < 7; ++i) {
      auto* light = engine::GameObject::Create(i == 0 ? "lantern_light" : "lamp")->AddComponent<LightSource>();
      light->castShadows = i == 0;
      light->radius = i == 0 ? 190 : 110;
      light->transform().SetPosition({160.0f + static_cast<float>(i) * 95, 60, 60.0f + static_cast<float>(i % 3) * 90});
      if (i > 0) light->SetShimmer(4, 0.3f, 1);
    }
    // The overlay as the main scene has it.
    engine::GameObject* root = engine::GameObject::Create("lighting");
    root->AddComponent<engine::RectTransform>();
    root->AddComponent<engine::Canvas>()->sortingOrder = -100;
    engine::GameObject* dark = engine::GameObject::Create("darkness", &root->transform());
    auto* rt = dark->AddComponent<engine::RectTransform>();
    rt->SetAnchors({0, 0}, {1, 1});
    rt->SetSizeDelta({0, 0});
    auto* overlay = dark->AddComponent<UILighting>();
    overlay->renderScale = 0.5f;  // as the main scene sets it
    if (auto sprite = SpriteLoader::SpriteForName(std::string("light_soft"), -1)) overlay->lightTexture = sprite->texture();
    game.driver.Run(2, bench::StreetGame::kFrame);

    lights = static_cast<int>(LightSource::lights().size());
    casters = static_cast<int>(ShadowCaster::casters().size());
    for (LightSource* light : LightSource::lights()) switched.push_back(&light->gameObject());
    for (ShadowCaster* caster : ShadowCaster::casters()) switched.push_back(&caster->gameObject());
    switched.push_back(root);
    engine::Camera* camera = game.waa()->worldCamera.get();
    if (camera)
      for (engine::Transform* child : camera->transform().children()) {
        switched.push_back(&child->gameObject());
        masks.push_back(&child->gameObject());
      }
    ok = lights >= 10 && casters >= 10;
    if (!ok) state.SkipWithError("the mine has fewer than ten lights or casters");
  }
  ~Mine() {
    UpRender::ClearWindowSizeOverride();
    engine::Canvas::ClearRenderSize();
    engine::RenderPipeline::Reset();
    RenderServices::Set(nullptr);
  }

  void Switch(bool on) {
    for (engine::GameObject* go : switched) go->SetActive(on);
  }
  void SwitchMasks(bool on) {
    for (engine::GameObject* go : masks) go->SetActive(on);
  }
  // One frame: the logic, the world camera's picture and the interface over it.
  void Frame() {
    game.driver.Step(bench::StreetGame::kFrame);
    engine::RenderPipeline::RenderCameras(*renderer);
    engine::UISystem::Render(*renderer);
  }
};

void BM_MineFrameLitBesideUnlit(benchmark::State& state) {
  Mine mine(state);
  if (!mine.ok) return;
  bench::Stopwatch lit, overlayOnly, unlit;
  for (auto _ : state) {
    lit.Start();
    mine.Frame();
    lit.Stop();
    mine.SwitchMasks(false);
    overlayOnly.Start();
    mine.Frame();
    overlayOnly.Stop();
    mine.Switch(false);
    unlit.Start();
    mine.Frame();
    unlit.Stop();
    mine.Switch(true);
  }
  const double n = static_cast<double>(state.iterations());
  const double tLit = lit.seconds() / n, tOverlay = overlayOnly.seconds() / n, tUnlit = unlit.seconds() / n;
  state.counters["lit_ms"] = tLit * 1e3;
  state.counters["overlay_ms"] = tOverlay * 1e3;
  state.counters["unlit_ms"] = tUnlit * 1e3;
  state.counters["x_unlit"] = tLit / tUnlit;
  state.counters["lighting_of_world"] = (tLit - tUnlit) / tUnlit;
  state.counters["overlay_of_world"] = (tOverlay - tUnlit) / tUnlit;
  state.counters["of_budget"] = tLit / (1.0 / 60);
  state.counters["lights"] = mine.lights;
  state.counters["casters"] = mine.casters;
}
BENCHMARK(BM_MineFrameLitBesideUnlit)->Unit(benchmark::kMillisecond);

}  // namespace
