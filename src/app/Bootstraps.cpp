/*
 * Brings the game from the built-in first scene to the title. LoadFirstScene registers component
 * types and instantiates the scene; the component then runs a StartupState on its own state
 * machine, stepped from Update. When that state reports completion, OnStartupComplete checks what
 * the title needs, passes control to Gulchward and destroys this object, or asks the engine to
 * quit with status 1.
 */
#include "app/Bootstraps.h"

#include "app/input/ControlComponents.h"
#include "app/Gulchward.h"
#include "app/assets/PrefabLoader.h"
#include "app/states/TitleStateWaa.h"
#include "data/store/ModelManager.h"
#include "app/StartupComponents.h"
#include "app/states/StartupState.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/assets/Assets.h"
#include "engine/core/Template.h"
#include "engine/render/RenderReflect.h"
#include "engine/ui/UIReflect.h"
#include "app/DebugOverlay.h"
#include "data/log/ModelLog.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"

bool Bootstraps::LoadFirstScene() {
  // The types must be registered before the scene that names them is instantiated.
  engine::RegisterRenderComponents();
  engine::RegisterUIComponents();
  engine::ComponentRegistry::Register<ModelLog>("ModelLog");
  engine::ComponentRegistry::Register<DebugOverlay>("DebugOverlay");
  RegisterControlComponents();
  RegisterStartupComponents();
  std::optional<std::string> text = engine::Assets::ReadResourceText(FIRST_SCENE);
  auto scene = text ? engine::Template::Parse(*text, FIRST_SCENE) : nullptr;
  // A text that parses as an ordinary template is refused as well: only a scene can be
  // instantiated here.
  if (!scene || !scene->isScene()) {
    engine::Log::Error(std::string("Bootstrap failed: the first scene [") + FIRST_SCENE + "] is missing or broken.");
    return false;
  }
  engine::InstantiateScene(*scene);
  return true;
}

void Bootstraps::Awake() {
  m_statemachine = std::make_unique<GameStateMachine>();
  // The callback captures this, so it must not be called after the component is gone; the state
  // lives on the machine this component owns.
  m_statemachine->Push(std::make_shared<StartupState>([this] { OnStartupComplete(); }));
}

void Bootstraps::Update() {
  if (m_statemachine) m_statemachine->OnUpdate();
}

void Bootstraps::OnStartupComplete() {
  if (!Gulchward::instance) {
    engine::Log::Error("Bootstrap failed: no instance of Gulchward was found.");
    if (engine::Engine::instance) engine::Engine::instance->RequestQuit(1);
    return;
  }
  // Without the title's area and screen the window would stay blank for good: say what is
  // missing and end with a failing status.
  bool fTitle = true;
  if (!ModelManager::GetWaa(TitleStateWaa::TITLE_WAA)) {
    engine::Log::Error(std::string("Start-up failed: the title's area [") + TitleStateWaa::TITLE_WAA +
                       "] is not in the game data.");
    fTitle = false;
  }
  // Checked even if the area was missing, so one run logs both problems before quitting.
  if (!PrefabLoader::Load(TitleStateWaa::TITLE_SCREEN_TEMPLATE)) {
    engine::Log::Error(std::string("Start-up failed: the title screen [") + TitleStateWaa::TITLE_SCREEN_TEMPLATE +
                       "] is not in the asset packs; the core pack is missing or damaged.");
    fTitle = false;
  }
  if (!fTitle) {
    if (engine::Engine::instance) engine::Engine::instance->RequestQuit(1);
    return;
  }
  // Set before the hand-over so that Gulchward starts with the configured interval; the default
  // 300 becomes 300.0 seconds.
  Gulchward::instance->autoSaveInterval = static_cast<float>(autoSaveIntervalSeconds);
  Gulchward::instance->OnStartupComplete();
  engine::Log::Info("Start-up complete: the title is up.");
  // The machine and the start-up state go with the object, without being popped.
  engine::Destroy(gameObject());
}

void Bootstraps::Reflect(engine::Reflector& r) { r.Field("autoSaveIntervalSeconds", autoSaveIntervalSeconds); }
