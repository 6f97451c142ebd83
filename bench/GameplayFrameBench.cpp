// One busy gameplay frame on the town street, headless and without drawing: the player walking
// routes back and forth (a path search per leg, the walkable mesh limiting each step, the body
// animating and dressing, the camera following), thirty elements and the main dialog open. The
// frame runs the engine's whole logic (input, physics triggers, updates, routines, animators,
// late updates); the headless engine draws nothing. The dialog is the real window on the deputy's
// conversation; it pauses the world while open, and the bench lifts that pause so that both run in
// one frame. Baseline in the same run: the same street with the player standing and no dialog. Counters: "frame_ms" per frame, "x_idle" busy over
// idle, "of_1ms" the busy frame as a fraction of one millisecond, "worst_ms" the slowest frame.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <memory>
#include <string>

#include "BenchRatio.h"
#include "BenchStreet.h"
#include "app/ClockState.h"
#include "app/GameAppServices.h"
#include "app/assets/PrefabLoader.h"
#include "app/input/Controls.h"
#include "data/player/MPlayer.h"
#include "data/records/MWaa.h"
#include "engine/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Template.h"
#include "engine/input/FakeInputDevice.h"
#include "engine/input/Input.h"
#include "engine/ui/Canvas.h"
#include "render/GameRenderServices.h"
#include "script/ScriptContext.h"
#include "ui/dialog/Dialog.h"
#include "ui/dialog/GameDialogServices.h"
#include "world/areas/Waa.h"
#include "world/elements/Element.h"
#include "world/player/PlayerController.h"

namespace {

constexpr double kFrame = 1.0 / 60.0;
constexpr int kElements = 30;

// The street with the player in it, thirty elements (its own and barrels and chairs along the
// front), the camera and the walkable mesh, loaded and settled.
struct Street {
  bench::StreetGame game;
  engine::FrameDriver& driver = game.driver;
  PlayerController* player = nullptr;
  engine::FakeInputDevice* keys = nullptr;
  GameDialogServices dialogs;
  GameAppServices app;
  GameRenderServices render;
  bool ok = false;

  Street() {
    if (!game.ok()) return;
    DialogServices::Set(&dialogs);
    AppServices::Set(&app);
    RenderServices::Set(&render);
    MWaa* street = game.StreetRecord();
    for (int i = static_cast<int>(street->elements.size()), n = 0; i < kElements; ++i, ++n) {
      StringMap map;
      map.Set("asset", n % 2 ? "chair" : "barrel");
      map.Set("x", std::to_string(120 + n * 130));
      map.Set("z", std::to_string(20 + (n % 3) * 15));
      street->elements.push_back(
          std::make_shared<MWaa::MElement>("extra_" + std::to_string(n), std::move(map), street->id));
    }
    engine::Canvas::SetRenderSize(1280, 720);
    keys = &engine::FakeInputDevice::Install();
    engine::Input::instance().Attach(driver.engine());
    ClockState::instance();
    Controls::instance();
    Controls::InitializeKeyMappings();
    game.Start();
    // The interface root of the main scene, which holds the dialog window.
    std::ifstream sceneFile(std::string(GULCH_BENCH_CONTENT_DIR) + "/packs/main_scene/assets/scenes/Gulchward.scene");
    if (sceneFile) {
      std::stringstream text;
      text << sceneFile.rdbuf();
      nlohmann::json scene = nlohmann::json::parse(text.str(), nullptr, false);
      if (scene.is_object())
        for (const auto& o : scene["objects"])
          if (o.value("name", "") == "UI")
            if (auto tmpl = engine::Template::Parse(nlohmann::json{{"objects", {o}}}.dump(), "UI"))
              engine::InstantiateScene(*tmpl);
    }
    engine::GameObject* go = PrefabLoader::Instantiate("prefabs/player");
    player = go ? go->GetComponent<PlayerController>() : nullptr;
    ok = game.LoadStreet(30) && player;
    if (ok) player->transform().SetPosition({1400, 0, 250});
    driver.Run(5, kFrame);
  }
  // Opens the deputy's conversation in the dialog window and lets it fade in. The window pauses
  // the world while it is open; the pause is lifted so that the player walks on beneath it.
  bool OpenConversation() {
    if (!Dialog::instance) return false;
    Element* deputy = Waa::instance->ElementForId("deputy");
    {
      ScriptContext ctx("deputy_quill", &MPlayer::instance(), Waa::instance->waa(), deputy ? deputy->element() : nullptr,
                        false);
      ctx.Run();
    }
    driver.Run(60, kFrame);
    // A pause of a later clock stops the world too: lift each clock's own pauses.
    for (ClockState::Clock clock : {ClockState::Clock::World, ClockState::Clock::Dialog, ClockState::Clock::Console,
                                    ClockState::Clock::Realtime})
      for (int n = ClockState::instance().pauseCount(clock); n > 0; --n) ClockState::PopPause(clock);
    driver.Run(1, kFrame);
    if (ClockState::IsPaused(ClockState::Clock::World)) return false;
    return Dialog::instance->isTriggered();
  }
  ~Street() {
    DialogServices::Set(nullptr);
    AppServices::Set(nullptr);
    RenderServices::Set(nullptr);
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
  if (!street.OpenConversation()) {
    state.SkipWithError("the deputy's conversation did not open");
    return;
  }
  const double perFrame = RunFrames(state, street, true);
  state.counters["of_1ms"] = perFrame / 0.001;
  state.counters["dialog_open"] = Dialog::instance && Dialog::instance->isTriggered() ? 1 : 0;
  bench::ReportRatio(state, "street_frame", "x_idle", perFrame);
}

}  // namespace

BENCHMARK(StreetFrameIdle)->Iterations(3000)->Unit(benchmark::kMicrosecond);
BENCHMARK(StreetFrameBusy)->Iterations(3000)->Unit(benchmark::kMicrosecond);
