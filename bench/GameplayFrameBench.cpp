// One busy gameplay frame on the town street, headless and without drawing: the player walking
// routes back and forth (a path search per leg, the walkable mesh limiting each step, the body
// animating and dressing, the camera following), thirty elements and a main dialog open. The
// frame runs the engine's whole logic (input, physics triggers, updates, routines, animators,
// late updates); the headless engine draws nothing. Baseline in the same run: the same street
// with the player standing and no dialog. Counters: "frame_ms" per frame, "x_idle" busy over
// idle, "of_1ms" the busy frame as a fraction of one millisecond, "worst_ms" the slowest frame.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>

#include "BenchRatio.h"
#include "app/ClockState.h"
#include "app/Gulchward.h"
#include "app/assets/AssetBundleManager.h"
#include "app/assets/PrefabLoader.h"
#include "app/assets/SpriteLoader.h"
#include "app/input/Controls.h"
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
#include "engine/core/Resets.h"
#include "engine/core/SceneGraph.h"
#include "engine/input/FakeInputDevice.h"
#include "engine/input/Input.h"
#include "engine/physics/Physics.h"
#include "engine/render/RenderReflect.h"
#include "script/ScriptLanguage.h"
#include "ui/DialogServices.h"
#include "world/DepthSortingComponents.h"
#include "world/areas/Waa.h"
#include "world/areas/WaaAreaServices.h"
#include "world/bodies/BodyComponents.h"
#include "world/paths/PathComponents.h"
#include "world/player/PlayerController.h"

namespace {

constexpr double kFrame = 1.0 / 60.0;
constexpr int kElements = 30;

class RequestState : public GameState {
 public:
  RequestState() : GameState("gameplay", GameStateFlags::Default) {}
  WaaRequest request;
  bool FTryGetWaareq(WaaRequest& waareq) override {
    waareq = request;
    return true;
  }
};

// The main dialog open on the deputy's conversation; everything else as without windows.
class OpenDialog : public DialogServices {
 public:
  bool open = false;
  bool FExists(Window w) override { return open && w == Window::Main; }
  bool FIsTriggered(Window w) override { return open && w == Window::Main; }
  ScriptContext* Context(Window) override { return nullptr; }
  bool HandleCommand(Window, MEvalContext&, MCommand&) override { return false; }
  void PostRunScript(Window) override {}
  void ForceUntrigger(Window) override {}
  bool FIsScriptTriggered(Window w, const std::string& id) override {
    return open && w == Window::Main && id == "deputy_quill";
  }
  void PrimePopup(const engine::Vec3&, engine::GameObject*, bool) override {}
  void OnPlayerMoved() override {}
  void OnPlayerExitTrigger() override {}
  void CloseAnyPopup() override {}
  bool HandleSaveFile(MEvalContext&, MCommand&) override { return false; }
  std::string StrNoBold(const std::string& text) override { return text; }
  std::optional<std::string> StrResolveTooltip(const std::string&) override { return std::nullopt; }
  void UnforceTooltip() override {}
  void PushConfirm(const std::string&, const std::string&, const std::string&, const std::string&,
                   std::function<void(bool)>) override {}
};

// The street with the player in it, thirty elements (its own and barrels and chairs along the
// front), the camera and the walkable mesh, loaded and settled.
struct Street {
  engine::FrameDriver driver;
  std::shared_ptr<RequestState> request;
  PlayerController* player = nullptr;
  engine::FakeInputDevice* keys = nullptr;
  ScriptLanguage language;
  WaaAreaServices services;
  OpenDialog dialog;
  bool ok = false;

  Street() {
    engine::Resets::RunAll();
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    engine::Log::SetSink([](engine::LogLevel, std::string_view) {});
    std::string bin = GULCH_BENCH_RUNTIME_DIR;
    if (!engine::Assets::Init(bin + "/resources")) return;
    AssetBundleManager::SetPackFolder(bin + "/packs");
    AssetBundleManager::Init();
    for (int i = 0; i < 10 && !AssetBundleManager::FTryCompleteInit(); ++i) {
    }
    ScriptServices::Set(&language);
    WaaServices::Set(&services);
    DialogServices::Set(&dialog);
    for (const char* file : {"static_data", "data", "house"})
      if (!ModelLoader::FTryLoadFile(bin + "/resources/game/" + file + ".json", false)) return;
    ModelManager::Instance().IncrementLoadCount();
    MWaa* street = ModelManager::GetWaa("cinder_flats");
    if (!street) return;
    for (int i = static_cast<int>(street->elements.size()), n = 0; i < kElements; ++i, ++n) {
      StringMap map;
      map.Set("asset", n % 2 ? "chair" : "barrel");
      map.Set("x", std::to_string(120 + n * 130));
      map.Set("z", std::to_string(20 + (n % 3) * 15));
      street->elements.push_back(
          std::make_shared<MWaa::MElement>("extra_" + std::to_string(n), std::move(map), street->id));
    }
    engine::RegisterPhysicsComponents();
    engine::RegisterAnimationComponents();
    engine::RegisterRenderComponents();
    RegisterDepthSortingComponents();
    RegisterAreaComponents();
    RegisterBodyComponents();
    RegisterPathComponents();
    keys = &engine::FakeInputDevice::Install();
    engine::Input::instance().Attach(driver.engine());
    ClockState::instance();
    Controls::instance();
    Controls::InitializeKeyMappings();
    Gulchward* main = engine::GameObject::Create("Gulchward")->AddComponent<Gulchward>();
    request = std::make_shared<RequestState>();
    main->state_machine().Push(request);
    PrefabLoader::Instantiate("prefabs/waa");
    engine::GameObject* go = PrefabLoader::Instantiate("prefabs/player");
    player = go ? go->GetComponent<PlayerController>() : nullptr;
    request->request = WaaRequest(std::string("cinder_flats"), WaaRequestFlags::None, 0);
    driver.Run(30, kFrame);
    ok = player && Waa::instance && Waa::instance->waaid() == "cinder_flats";
    if (ok) player->transform().SetPosition({1400, 0, 250});
    driver.Run(5, kFrame);
  }
  ~Street() {
    DialogServices::Set(nullptr);
    ScriptServices::Set(nullptr);
    WaaServices::Set(nullptr);
    engine::SceneGraph::Reset();
    engine::Resets::RunAll();
    AssetBundleManager::Reset();
    AssetBundleManager::SetPackFolder(std::nullopt);
    engine::Assets::Shutdown();
    engine::Log::SetSink(nullptr);
  }
};

double RunFrames(benchmark::State& state, Street& street, bool busy) {
  bench::Stopwatch watch;
  bool right = true;
  double walked = 0, legs = 0, worst = 0;
  for (auto _ : state) {
    if (busy && street.player->state() == PlayerController::State::Stand) {
      street.player->RequestMoveToPoint(engine::Vec3{right ? 2800.0f : 1400.0f, 0, 250});
      right = !right;
      ++legs;
    }
    const float x = street.player->transform().position().x;
    const double before = watch.seconds();
    watch.Start();
    street.driver.Step(kFrame);
    watch.Stop();
    worst = std::max(worst, watch.seconds() - before);
    walked += std::fabs(street.player->transform().position().x - x);
  }
  const double perFrame = watch.seconds() / static_cast<double>(std::max<int64_t>(1, state.iterations()));
  state.counters["frame_ms"] = perFrame * 1000;
  // The slowest frame: one that searches a route.
  state.counters["worst_ms"] = worst * 1000;
  // How far the player walked per frame and how many routes it took: the walk really ran.
  state.counters["walk_per_frame"] = walked / static_cast<double>(std::max<int64_t>(1, state.iterations()));
  state.counters["routes"] = legs;
  return perFrame;
}

void StreetFrameIdle(benchmark::State& state) {
  Street street;
  if (!street.ok) {
    state.SkipWithError("the demo street did not load");
    return;
  }
  bench::RecordBaseline("street_frame", RunFrames(state, street, false));
}

void StreetFrameBusy(benchmark::State& state) {
  Street street;
  if (!street.ok) {
    state.SkipWithError("the demo street did not load");
    return;
  }
  street.dialog.open = true;
  const double perFrame = RunFrames(state, street, true);
  state.counters["of_1ms"] = perFrame / 0.001;
  bench::ReportRatio(state, "street_frame", "x_idle", perFrame);
}

}  // namespace

BENCHMARK(StreetFrameIdle)->Iterations(3000)->Unit(benchmark::kMicrosecond);
BENCHMARK(StreetFrameBusy)->Iterations(3000)->Unit(benchmark::kMicrosecond);
