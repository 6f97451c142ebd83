// The element refresh that follows every script run and queued command that may change records,
// on the town street with nothing changed (the common case: a line of dialog, a flag set). The
// refresh visits every element record, finds its element, evaluates its condition and used state
// and compares versions, then rebuilds the walkable mesh. Baseline in the same run: the least any
// refresh must do, a walk over the same records that finds each element and evaluates its
// condition. Counters: refresh_us, baseline_us, ratio (refresh / baseline), mesh_us (the walkable
// mesh rebuild alone, the part of the refresh that is not per element), elements.

#include <benchmark/benchmark.h>

#include <cstdlib>

#include "BenchRatio.h"
#include "app/Gulchward.h"
#include "app/assets/AssetBundleManager.h"
#include "app/assets/PrefabLoader.h"
#include "app/assets/SpriteLoader.h"
#include "app/sound/SoundPlayer.h"
#include "app/states/GameState.h"
#include "app/states/GameStateMachine.h"
#include "data/MPlayer.h"
#include "data/MWaa.h"
#include "data/ModelLoader.h"
#include "data/ModelManager.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/anim/Animator.h"
#include "engine/assets/Assets.h"
#include "engine/core/GameObject.h"
#include "engine/core/SceneGraph.h"
#include "engine/physics/Physics.h"
#include "engine/render/RenderReflect.h"
#include "script/MExpression.h"
#include "script/ScriptLanguage.h"
#include "world/DepthSortingComponents.h"
#include "world/areas/Waa.h"
#include "world/areas/WaaAreaServices.h"
#include "world/bodies/BodyComponents.h"
#include "world/elements/Element.h"
#include "world/paths/PathMesh.h"

namespace {

class StreetState : public GameState {
 public:
  StreetState() : GameState("gameplay", GameStateFlags::Default) {}
  bool FTryGetWaareq(WaaRequest& waareq) override {
    waareq = WaaRequest(std::string("cinder_flats"), WaaRequestFlags::None, 0);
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
  static ScriptLanguage s_language;
  static WaaAreaServices s_services;
  ScriptServices::Set(&s_language);
  WaaServices::Set(&s_services);
  for (const char* file : {"static_data", "data", "house"})
    if (!ModelLoader::FTryLoadFile(bin + "/resources/game/" + file + ".json", false)) return false;
  ModelManager::Instance().IncrementLoadCount();
  engine::RegisterRenderComponents();
  engine::RegisterPhysicsComponents();
  engine::RegisterAnimationComponents();
  RegisterDepthSortingComponents();
  RegisterBodyComponents();
  RegisterAreaComponents();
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
  ScriptServices::Set(nullptr);
  WaaServices::Set(nullptr);
}

void RefreshUnchangedStreet(benchmark::State& state) {
  if (!Setup()) {
    state.SkipWithError("the demo content did not load");
    return;
  }
  {
    engine::FrameDriver driver;
    Gulchward* main = engine::GameObject::Create("Gulchward")->AddComponent<Gulchward>();
    main->state_machine().Push(std::make_shared<StreetState>());
    PrefabLoader::Instantiate("prefabs/waa");
    driver.Run(5, 1.0 / 60);
    Waa* waa = Waa::instance;
    if (!waa || !waa->isLoaded()) {
      state.SkipWithError("the street did not load");
      Teardown();
      return;
    }
    const std::vector<std::shared_ptr<MWaa::MElement>>& records = waa->waa()->elements;
    bench::Stopwatch refresh, baseline, mesh;
    int64_t sink = 0;
    constexpr int kRounds = 50;
    for (auto _ : state) {
      refresh.Start();
      for (int i = 0; i < kRounds; ++i) waa->UpdateElements();
      refresh.Stop();
      baseline.Start();
      for (int i = 0; i < kRounds; ++i)
        for (const auto& record : records) {
          if (Element* e = waa->ElementForId(record->id)) sink += e->condition();
          if (std::optional<std::string> cond = record->GetString("condition"); cond && !cond->empty())
            sink += MExpression::Evaluate(*cond);
        }
      baseline.Stop();
      mesh.Start();
      for (int i = 0; i < kRounds; ++i) PathMesh::Rebuild(waa->rightEdge);
      mesh.Stop();
    }
    benchmark::DoNotOptimize(sink);
    const double calls = static_cast<double>(state.iterations()) * kRounds;
    if (calls > 0) {
      state.counters["refresh_us"] = refresh.seconds() * 1e6 / calls;
      state.counters["baseline_us"] = baseline.seconds() * 1e6 / calls;
      state.counters["mesh_us"] = mesh.seconds() * 1e6 / calls;
      state.counters["ratio"] = baseline.seconds() > 0 ? refresh.seconds() / baseline.seconds() : 0;
      state.counters["elements"] = static_cast<double>(records.size());
    }
  }
  Teardown();
}

}  // namespace

BENCHMARK(RefreshUnchangedStreet)->Unit(benchmark::kMillisecond)->Iterations(20);
