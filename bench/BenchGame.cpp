/*
 * Brings the demo game up inside a benchmark process, drives it frame by frame and takes it down
 * again. The lighter setups reset the statics, open the resources and load the records, while the
 * full game starts an engine and steps it until the title is ready. Both work through process-wide
 * services and statics, so construction starts with a reset and teardown has to follow a fixed
 * order. Failures are kept as flags and an error text rather than thrown, and the later calls test
 * those flags first.
 */
#include "BenchGame.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include <unistd.h>

#include "GameServices.h"
#include "app/Bootstraps.h"
#include "app/ClockState.h"
#include "app/Gulchward.h"
#include "app/assets/AssetBundleManager.h"
#include "app/input/ControlComponents.h"
#include "app/states/GameStateMachine.h"
#include "app/states/GameplayState.h"
#include "app/states/StartGameplayState.h"
#include "data/player/MPlayer.h"
#include "data/saves/SavedGame.h"
#include "data/store/ModelLoader.h"
#include "data/store/ModelManager.h"
#include "engine/Log.h"
#include "engine/assets/Assets.h"
#include "engine/core/GameObject.h"
#include "engine/core/Resets.h"
#include "engine/core/SceneGraph.h"
#include "engine/core/Template.h"
#include "engine/ui/Canvas.h"
#include "engine/input/SdlInputTesting.h"
#include "engine/platform/UserDataFolder.h"
#include "engine/render/RenderPipeline.h"
#include "engine/render/RenderReflect.h"
#include "engine/ui/UIReflect.h"
#include "render/RenderServices.h"
#include "script/ScriptServices.h"
#include "script/ScriptContext.h"
#include "ui/DialogServices.h"
#include "ui/dialog/Dialog.h"
#include "world/areas/Waa.h"
#include "world/elements/Element.h"
#include "world/WaaServices.h"
#include "world/player/PlayerController.h"

namespace bench {

namespace {

void Headless() {
  // The last argument 0 keeps a value already in the environment, so a caller can still choose
  // another driver.
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
}

}  // namespace

// ---- DemoContent ----

DemoContent::DemoContent() {
  engine::Resets::RunAll();
  Headless();
  engine::Log::SetSink([](engine::LogLevel, std::string_view) {});
  const std::string bin = GULCH_BENCH_RUNTIME_DIR;
  // Returning here leaves m_opened false, which makes Load() fail; m_live stays true, so
  // Shutdown() still undoes the reset and the log sink.
  if (!engine::Assets::Init(bin + "/resources")) return;
  AssetBundleManager::SetPackFolder(bin + "/packs");
  AssetBundleManager::Init();
  // The condition does the work: initialisation is polled until it reports completion, ten times
  // at the most.
  for (int i = 0; i < 10 && !AssetBundleManager::FTryCompleteInit(); ++i) {
  }
  ScriptServices::Set(&language);
  m_opened = true;
}

bool DemoContent::Load() {
  if (!m_opened) return false;
  const std::string bin = GULCH_BENCH_RUNTIME_DIR;
  // The first file that fails ends the load before the load count moves or a component type is
  // registered.
  for (const char* file : {"static_data", "data", "house"})
    if (!ModelLoader::FTryLoadFile(bin + "/resources/game/" + file + ".json", false)) return false;
  ModelManager::Instance().IncrementLoadCount();
  // The game's list, and the ones its first scene adds.
  GameServices::RegisterComponents();
  engine::RegisterRenderComponents();
  engine::RegisterUIComponents();
  RegisterControlComponents();
  return true;
}

void DemoContent::Shutdown() {
  // A fixture calls this early and the destructor calls it again; m_live turns the second call
  // into a no-op.
  if (!m_live) return;
  m_live = false;
  engine::SceneGraph::Reset();
  engine::Resets::RunAll();
  // The service was given a pointer to the language member, so it is cleared before that member is
  // destroyed.
  ScriptServices::Set(nullptr);
  AssetBundleManager::SetPackFolder(std::nullopt);
  engine::Log::SetSink(nullptr);
}

// ---- InterfaceGame ----

InterfaceGame::InterfaceGame(int width, int height)
    : renderer(engine::Renderer::CreateOffscreen(width, height)), m_width(width), m_height(height) {
  // The content member is built before this body runs and its constructor runs the resets, so the
  // service is set only after them.
  ScreenServices::Set(&screens);
}

// Members are destroyed in reverse order, which would take screens, driver and renderer before
// content. Shutting the content down here drops the scene's objects while all three still exist.
InterfaceGame::~InterfaceGame() {
  content.Shutdown();
  ScreenServices::Set(nullptr);
}

bool InterfaceGame::Load() {
  if (!content.Load()) return false;
  engine::Canvas::SetRenderSize(m_width, m_height);
  engine::TemplateHandle root = engine::Template::Parse(
      R"({"name": "UI", "components": [{"type": "RectTransform"}, {"type": "Canvas"}, {"type": "UI"}]})", "ui");
  return root && engine::Instantiate(*root);
}

void InterfaceGame::Frame(double dt) {
  driver.Step(dt);
  renderer->Clear({0, 0, 0, 1});
  engine::UISystem::Render(*renderer);
}

// ---- RealGame ----

std::filesystem::path RealGame::Home() {
  // The process id keeps benchmarks running side by side apart. It also means that a Kept folder
  // is found again only by a later game in the same process.
  return std::filesystem::temp_directory_path() / ("gulch_bench_game_" + std::to_string(getpid()));
}

// Each stage that fails stores its reason in m_error and returns with m_ok still false. The object
// is then still destructible, since the destructor tests what was created.
RealGame::RealGame(const Options& options) : m_data(options.data) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point t0 = Clock::now();
  auto ms = [&] { return std::chrono::duration<double, std::milli>(Clock::now() - t0).count(); };
  Headless();
  engine::Resets::RunAll();
  if (m_data == Data::Fresh) std::filesystem::remove_all(Home());
  std::filesystem::create_directories(Home());
  engine::UserDataFolder::SetOverride(Home().string());
  engine::Log::SetSink([](engine::LogLevel, std::string_view) {});
  engine::EngineConfig config;
  config.width = options.width;
  config.height = options.height;
  config.softwareRenderer = true;
  m_engine = std::make_unique<engine::Engine>();
  if (!m_engine->Init(config)) {
    m_error = "the engine did not start";
    return;
  }
  m_engine->SetDrawsFrames(options.draws);
  m_driver = std::make_unique<engine::FrameDriver>(*m_engine);
  const std::string bin = GULCH_BENCH_RUNTIME_DIR;
  if (!engine::Assets::Init(bin + "/resources")) {
    m_error = "the built resources did not open";
    return;
  }
  AssetBundleManager::SetPackFolder(bin + "/packs");
  GameServices::RegisterComponents();
  GameServices::Install();
  GameServices::CreateRenderScene();
  if (!Bootstraps::LoadFirstScene()) {
    m_error = "the first scene did not load";
    return;
  }
  // Up to the title on screen: its state on top, its area loaded and every fade over.
  bool up = false;
  const bool print = std::getenv("GULCH_BENCH_FRAMES") != nullptr;
  double last = m_engine->Seconds();
  // With fixed steps, 1200 frames are 20 seconds of game time, after which the start counts as
  // failed.
  for (int i = 0; i < 1200 && !up; ++i) {
    if (options.realTime) {
      const double now = m_engine->Seconds();
      // A long stall advances the game by a quarter of a second at most: a gap of 0.4 s is passed
      // on as 0.25.
      m_engine->Frame(std::clamp(now - last, 0.0, 0.25));
      last = now;
    } else {
      Step();
    }
    ++m_framesToTitle;
    if (print) std::fprintf(stderr, "start-up frame %3d at %7.1f ms  %s\n", m_framesToTitle, ms(), Top().c_str());
    // Zero stands for "not seen yet", so only the first frame with the title on top sets the time.
    if (m_msTitlePushed == 0 && Top() == "title_waa") m_msTitlePushed = ms();
    up = Top() == "title_waa" && AreaReady("title_screen");
    // The frame that completes the title is not paced, so the wait after it stays out of
    // m_msTitleOnScreen.
    if (!up && options.realTime) m_engine->Pace(m_engine->frameRate());
  }
  m_msTitleOnScreen = ms();
  if (!up) {
    m_error = "the title never came up";
    return;
  }
  m_ok = true;
}

RealGame::~RealGame() {
  if (m_engine) {
    // States are popped first, while the engine and the services they may use are still there. The
    // driver was made over *m_engine and therefore goes before it.
    if (Gulchward::instance) Gulchward::instance->state_machine().PopAll();
    m_driver.reset();
    m_engine->Shutdown();
    m_engine.reset();
    GameServices::Uninstall();
    engine::Assets::Shutdown();
    AssetBundleManager::SetPackFolder(std::nullopt);
    AssetBundleManager::Reset();
    Gulchward::ResetStatics();
    engine::RenderPipeline::Reset();
  }
  engine::Log::SetSink(nullptr);
  engine::UserDataFolder::Reset();
  std::error_code ec;
  // This overload reports a file error through ec; an exception leaving a destructor would end the
  // program.
  if (m_data == Data::Fresh) std::filesystem::remove_all(Home(), ec);
}

bool RealGame::ToTownOnNewCharacter() {
  if (!m_ok) return false;
  // Cleared until the player stands in town, so after a failed attempt the calls that test m_ok
  // refuse to go on.
  m_ok = false;
  std::optional<std::string> id = SavedGame::NewGame("Dusty", "Rhodes", "Dusty Rhodes", false, 0, "");
  if (!id || id->empty()) {
    m_error = "no new game";
    return false;
  }
  Gulchward::instance->state_machine().Push(std::make_shared<StartGameplayState>(*id));
  bool inTown = false;
  // Each round gives the town 60 frames to come free, then presses Return, which takes five more.
  // Sixty rounds without success are 3900 frames, or 65 seconds of game time.
  for (int i = 0; i < 60 && !inTown; ++i) {
    inTown = RunUntil([] { return InTownAndFree(); }, 60);
    if (!inTown) Key("Return");
  }
  if (!inTown) {
    m_error = "the town never came up";
    return false;
  }
  Run(60);
  m_ok = Player() != nullptr;
  if (!m_ok) m_error = "no player in the town";
  return m_ok;
}

bool RealGame::PressContinue() {
  if (!m_ok || Top() != "title_waa") return false;
  // The release is queued after the step, so it is left for whichever frame the caller runs next.
  engine::SdlInputTesting::PushKey("C", true);
  Step();
  engine::SdlInputTesting::PushKey("C", false);
  return true;
}

bool RealGame::OpenConversation(bool walking) {
  if (!Dialog::instance || !Waa::instance) return false;
  Element* deputy = Waa::instance->ElementForId("deputy");
  {
    // The inner block ends the context's life before the frames below run. Without a deputy in the
    // area the script gets a null element.
    ScriptContext ctx("deputy_quill", &MPlayer::instance(), Waa::instance->waa(), deputy ? deputy->element() : nullptr,
                      false);
    ctx.Run();
  }
  Run(45);
  if (walking) LiftPauses();
  return Dialog::instance->isTriggered();
}

bool RealGame::CloseConversation() {
  if (!Dialog::instance) return false;
  Dialog::instance->ForceUntrigger();
  Run(45);
  LiftPauses();
  return !Dialog::instance->isTriggered();
}

// The test comes before each step and once more after the last, so a condition already true costs
// no frame and a limit of 0 only tests.
bool RealGame::RunUntil(const std::function<bool()>& done, int limit) {
  for (int i = 0; i < limit; ++i) {
    if (done()) return true;
    m_driver->Step(kFrame);
  }
  return done();
}

void RealGame::Key(const std::string& name) {
  engine::SdlInputTesting::PushKey(name, true);
  Run(3);
  engine::SdlInputTesting::PushKey(name, false);
  Run(2);
}

PlayerController* RealGame::Player() {
  // The cast gives null both for an empty stack and for a state other than GameplayState, and the
  // lines below pass that null on.
  auto* state = dynamic_cast<GameplayState*>(Gulchward::instance ? Gulchward::instance->state_machine().state() : nullptr);
  engine::GameObject* go = state ? state->player() : nullptr;
  return go ? go->GetComponent<PlayerController>() : nullptr;
}

void RealGame::Walk() {
  PlayerController* p = Player();
  // A player already on the move is left alone and m_right is not flipped, so the ends still
  // alternate: 2800 first, then 1400, then 2800.
  if (!p || p->state() != PlayerController::State::Stand) return;
  p->RequestMoveToPoint(engine::Vec3{m_right ? 2800.0f : 1400.0f, 0, 250});
  m_right = !m_right;
}

std::string RealGame::Top() {
  GameState* top = Gulchward::instance ? Gulchward::instance->state_machine().state() : nullptr;
  // The empty name matches neither state name compared in this class, so callers need no null test
  // of their own.
  return top ? top->name : "";
}

bool RealGame::AreaReady(const std::string& waaid) {
  WaaServices& waa = WaaServices::Instance();
  return waa.FExists() && !waa.FIsLoadingOrGoingToLoad() && waa.Waaid() == waaid &&
         !RenderServices::Instance().FIsFading();
}

bool RealGame::InTownAndFree() {
  return Top() == "gameplay" && AreaReady(kTown) &&
         !DialogServices::Instance().FIsTriggered(DialogServices::Window::Main);
}

void RealGame::LiftPauses() {
  // The count is read once per clock and that many pauses are popped: a count of 2 gives two pops,
  // a count of 0 none.
  for (ClockState::Clock clock :
       {ClockState::Clock::World, ClockState::Clock::Dialog, ClockState::Clock::Console, ClockState::Clock::Realtime})
    for (int n = ClockState::instance().pauseCount(clock); n > 0; --n) ClockState::PopPause(clock);
}

}  // namespace bench
