// Opening the pointer inventory with 500 items on the demo's templates, at 1280 x 720 with the
// software renderer: the first frame, the frames that make the rows a few at a time, then a
// second of scrolling the list, each frame stepped and drawn. In turns within each iteration,
// the baseline draws the same number of frames of the full list's final triangles straight
// through the renderer (no objects, layout, rebuilds or clipping); the ratio is the first over
// the second.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "BenchGame.h"
#include "BenchRatio.h"
#include "UIDrawRuns.h"
#include "app/assets/PrefabLoader.h"
#include "data/player/MPlayer.h"
#include "data/util/TFN.h"
#include "engine/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Template.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "menus/inventory/Inventory.h"
#include "ui/UI.h"

using namespace engine;

namespace {

constexpr int W = 1280, H = 720;
constexpr int ITEMS = 500;
constexpr int SCROLL_FRAMES = 60;
constexpr double DT = 1.0 / 60;

struct InventoryGame : bench::InterfaceGame {
  bool ok = false;

  InventoryGame() : InterfaceGame(W, H) {
    if (!Load()) return;
    // Five kinds of gear that do not stack, a hundred of each; the slots empty.
    MPlayer& player = MPlayer::instance();
    for (const char* slot : {"hat", "shirt", "pants", "weapon", "pistol"}) player.gear.Set(slot, 0);
    const char* ids[] = {"hat", "shirt", "pants", "knife", "six_shooter"};
    for (int i = 0; i < ITEMS; ++i) player.AddItem(ids[i % 5], 1, TFN::False);
    ok = player.items.size() == ITEMS;
  }
  void Frame() { InterfaceGame::Frame(DT); }
};

void BM_InventoryOpenAndScroll500(benchmark::State& state) {
  InventoryGame game;
  if (!game.ok) {
    state.SkipWithError("the demo content did not load");
    return;
  }
  bench::Stopwatch workload, baseline;
  int frames = 0;
  for (auto _ : state) {
    workload.Start();
    GameObject* go = PrefabLoader::Instantiate("prefabs/ui/inventory", game.screens.UIRoot());
    Inventory* screen = go ? go->GetComponent<Inventory>() : nullptr;
    if (!screen) {
      workload.Stop();
      state.SkipWithError("no inventory screen");
      return;
    }
    int n = 0;
    do {
      game.Frame();
      ++n;
    } while (!screen->fullyLoaded() && n < 1000);
    ScrollRect* scroll = screen->inventoryDropZone->GetComponent<ScrollRect>();
    for (int i = 0; i < SCROLL_FRAMES; ++i) {
      if (scroll) scroll->SetVerticalNormalizedPosition(1.0f - static_cast<float>(i) / SCROLL_FRAMES);
      game.Frame();
      ++n;
    }
    workload.Stop();
    std::vector<benchui::Run> runs = benchui::CaptureRuns(H);
    Destroy(go);
    game.driver.Step(DT);

    baseline.Start();
    for (int i = 0; i < n; ++i) {
      game.renderer->Clear({0, 0, 0, 1});
      for (benchui::Run& run : runs) game.renderer->DrawGeometry(run.texture.get(), run.verts, run.indices);
    }
    baseline.Stop();
    frames = n;
  }
  const double iterations = static_cast<double>(state.iterations());
  state.counters["frames"] = frames;
  state.counters["workload_ms"] = workload.seconds() / iterations * 1e3;
  state.counters["baseline_ms"] = baseline.seconds() / iterations * 1e3;
  if (baseline.seconds() > 0) state.counters["ratio"] = workload.seconds() / baseline.seconds();
}
BENCHMARK(BM_InventoryOpenAndScroll500)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
