// A frame of the scrolling travel map on the demo's templates at 1280 x 720 with the software
// renderer, while the view pans and zooms and a wander's trail of hoofprints grows and fades:
// each frame steps the map (its springs, its travel machine, the trail) and draws the interface.
// In turns within each iteration, the baseline draws the same number of frames of the map's bare
// tiles straight through the renderer (no objects, layout, icons, trail or clipping); the ratio
// is the first over the second, and frame_ms is one map frame against the 16.7 ms budget.

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "BenchGame.h"
#include "BenchRatio.h"
#include "UIDrawRuns.h"
#include "app/ClockState.h"
#include "app/assets/PrefabLoader.h"
#include "data/player/MPlayer.h"
#include "engine/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Template.h"
#include "engine/core/Transform.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/ScrollRect.h"
#include "menus/map/MapScroll.h"
#include "ui/UI.h"
#include "world/areas/GameWaaServices.h"

using namespace engine;

namespace {

constexpr int W = 1280, H = 720;
constexpr int FRAMES = 120;
constexpr double DT = 1.0 / 60;

struct MapGame : bench::InterfaceGame {
  GameWaaServices world;
  GameObject* screen = nullptr;
  MapScroll* map = nullptr;

  MapGame() : InterfaceGame(W, H) {
    WaaServices::Set(&world);
    if (!Load()) return;
    (void)ClockState::instance();
    MPlayer& player = MPlayer::instance();
    player.SetString("location", "cinder_flats");
    player.SetInt("horse_biscuit", 1);
    for (const char* id : {"cinder_flats", "old_tick_mine", "bonebrush_canyon"}) player.SetInt(std::string("map_") + id, 1);
    screen = PrefabLoader::Instantiate("prefabs/ui/map_scrolling", screens.UIRoot());
    map = screen ? screen->GetComponent<MapScroll>() : nullptr;
    if (!map) return;
    map->mapId("map_frontier");
    map->wanderRange = 400;  // a long ride out, so that many prints are down at once
    for (int i = 0; i < 5; ++i) Frame();
  }
  ~MapGame() {
    content.Shutdown();  // while the area service still lives
    WaaServices::Set(nullptr);
  }
  bool ok() const { return map && map->state() == MapScroll::State::Interactable; }
  void Frame() {
    driver.Step(DT);
    if (map) map->UpdateState();
    renderer->Clear({0, 0, 0, 1});
    UISystem::Render(*renderer);
  }
  // The tiles alone, as the toolkit draws them: everything else under the screen hidden for one
  // capture.
  std::vector<benchui::Run> TileRuns() {
    Transform* tiles = screen->transform().Find("view/zoom/tiles");
    std::vector<GameObject*> hidden;
    for (Transform* t = tiles; t && t != &screen->transform(); t = t->parent())
      if (Transform* parent = t->parent())
        for (Transform* sibling : parent->children())
          if (sibling != t && sibling->gameObject().activeSelf()) {
            sibling->gameObject().SetActive(false);
            hidden.push_back(&sibling->gameObject());
          }
    renderer->Clear({0, 0, 0, 1});
    UISystem::Render(*renderer);
    std::vector<benchui::Run> runs = benchui::CaptureRuns(H);
    for (GameObject* go : hidden) go->SetActive(true);
    return runs;
  }
};

void BM_MapFramePanZoomTrailBesideBareTiles(benchmark::State& state) {
  MapGame game;
  if (!game.ok()) {
    state.SkipWithError("the demo map did not open");
    return;
  }
  ScrollRect* scroll = game.screen->GetComponent<ScrollRect>();
  bench::Stopwatch workload, baseline;
  std::vector<benchui::Run> tiles = game.TileRuns();
  for (auto _ : state) {
    if (game.map->state() == MapScroll::State::Interactable) game.map->Wander();
    workload.Start();
    for (int i = 0; i < FRAMES; ++i) {
      float u = static_cast<float>(i) / FRAMES;
      if (scroll) scroll->SetNormalizedPosition({0.5f + 0.4f * std::sin(6.2831855f * u), 0.5f + 0.4f * std::cos(6.2831855f * u)});
      game.map->OnZoomScroll({0, i % 40 < 20 ? 0.05f : -0.05f}, {W / 2.0f, H / 2.0f});
      game.Frame();
    }
    workload.Stop();
    baseline.Start();
    for (int i = 0; i < FRAMES; ++i) {
      game.renderer->Clear({0, 0, 0, 1});
      for (benchui::Run& run : tiles) game.renderer->DrawGeometry(run.texture.get(), run.verts, run.indices);
    }
    baseline.Stop();
  }
  const double frames = static_cast<double>(state.iterations()) * FRAMES;
  state.counters["frame_ms"] = workload.seconds() / frames * 1e3;
  state.counters["budget_share"] = workload.seconds() / frames / (1.0 / 60);
  state.counters["tiles_ms"] = baseline.seconds() / frames * 1e3;
  if (baseline.seconds() > 0) state.counters["ratio"] = workload.seconds() / baseline.seconds();
}
BENCHMARK(BM_MapFramePanZoomTrailBesideBareTiles)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
