// Loading the town street headless, from its request to onWaaLoaded: the frames it takes and
// the milliseconds of work in them (the old area thrown away, record copied, camera template,
// every plane, wall and corner built, player placed, scripts run). Baseline in the same run:
// making the same number of sprite objects directly under one parent with the sprites already
// loaded, the bare cost of the objects the load makes. The counter "ratio" is load / baseline.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>

#include "app/AssetBundleManager.h"
#include "app/GameState.h"
#include "app/GameStateMachine.h"
#include "app/Gulchward.h"
#include "app/PrefabLoader.h"
#include "app/SoundPlayer.h"
#include "app/SpriteLoader.h"
#include "data/MPlayer.h"
#include "data/ModelLoader.h"
#include "data/ModelManager.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/assets/Assets.h"
#include "engine/core/GameObject.h"
#include "engine/core/SceneGraph.h"
#include "engine/render/RenderReflect.h"
#include "engine/render/SpriteRenderer.h"
#include "world/areas/Waa.h"
#include "world/areas/WaaAreaServices.h"

namespace {

using Clock = std::chrono::steady_clock;
double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

class RequestState : public GameState {
 public:
  RequestState() : GameState("gameplay", GameStateFlags::Default) {}
  WaaRequest request;
  bool FTryGetWaareq(WaaRequest& waareq) override {
    waareq = request;
    return true;
  }
};

bool Setup() {
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  engine::Log::SetSink([](engine::LogLevel, std::string_view) {});
  std::string bin = GULCH_BENCH_RUNTIME_DIR;
  if (!engine::Assets::Init(bin + "/resources")) return false;
  AssetBundleManager::SetPackFolder(bin + "/packs");
  AssetBundleManager::Init();
  for (int i = 0; i < 10 && !AssetBundleManager::FTryCompleteInit(); ++i) {
  }
  for (const char* file : {"static_data", "data", "house"})
    if (!ModelLoader::FTryLoadFile(bin + "/resources/game/" + file + ".json", false)) return false;
  ModelManager::Instance().IncrementLoadCount();
  engine::RegisterRenderComponents();
  RegisterAreaComponents();
  WaaAreaServices::Install();
  return true;
}

void Teardown() {
  engine::SceneGraph::Reset();
  Waa::ResetStatics();
  Gulchward::ResetStatics();
  SoundPlayer::Reset();
  SpriteLoader::Reset();
  MPlayer::ResetInstance();
  ModelManager::ResetInstance();
  AssetBundleManager::Reset();
  AssetBundleManager::SetPackFolder(std::nullopt);
  engine::Assets::Shutdown();
  engine::Log::SetSink(nullptr);
}

void LoadCinderFlats(benchmark::State& state) {
  if (!Setup()) {
    state.SkipWithError("the demo content did not load");
    return;
  }
  engine::FrameDriver driver;
  Gulchward* main = engine::GameObject::Create("Gulchward")->AddComponent<Gulchward>();
  auto request = std::make_shared<RequestState>();
  main->state_machine().Push(request);
  PrefabLoader::Instantiate("prefabs/waa");
  Waa* waa = Waa::instance;
  int loaded = 0;
  Waa::onWaaLoaded.Subscribe([&](Waa&) { ++loaded; });
  // A first load warms the sprite cache, as the second visit of a play session does.
  request->request = WaaRequest(std::string("cinder_flats"), WaaRequestFlags::None, 0);
  driver.Run(3, 1.0 / 60);

  double msLoad = 0, msBase = 0, frames = 0, objects = 0;
  int32_t uid = 0;
  for (auto _ : state) {
    request->request = WaaRequest(std::string("cinder_flats"), WaaRequestFlags::None, ++uid);
    int before = loaded;
    auto t0 = Clock::now();
    int n = 0;
    while (loaded == before && n < 60) {
      driver.Run(1, 1.0 / 60);
      ++n;
    }
    msLoad += Ms(Clock::now() - t0);
    frames += n;

    // Baseline: as many sprite objects as the load built, made directly.
    state.PauseTiming();
    std::vector<engine::SpriteRenderer*> built =
        waa->gameObject().GetComponentsInChildren<engine::SpriteRenderer>(true);
    objects += static_cast<double>(built.size());
    auto sprite = built.empty() ? nullptr : built.front()->sprite;
    engine::GameObject* parent = engine::GameObject::Create("baseline");
    state.ResumeTiming();
    auto b0 = Clock::now();
    for (size_t i = 0; i < built.size(); ++i) {
      engine::GameObject* go = engine::GameObject::Create("tile");
      auto* sr = go->AddComponent<engine::SpriteRenderer>();
      sr->sprite = sprite;
      go->transform().SetLocalPosition({static_cast<float>(i), 0, 0});
      go->transform().SetParent(&parent->transform(), true);
    }
    msBase += Ms(Clock::now() - b0);
    state.PauseTiming();
    engine::Destroy(*parent);
    driver.Run(1, 1.0 / 60);
    state.ResumeTiming();
  }
  double n = static_cast<double>(state.iterations());
  if (n > 0) {
    state.counters["load_ms"] = msLoad / n;
    state.counters["frames"] = frames / n;
    state.counters["objects"] = objects / n;
    state.counters["baseline_ms"] = msBase / n;
    state.counters["ratio"] = msBase > 0 ? msLoad / msBase : 0;
  }
  Teardown();
}

}  // namespace

BENCHMARK(LoadCinderFlats)->Unit(benchmark::kMillisecond)->Iterations(20);
