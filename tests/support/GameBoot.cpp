/*
 * Brings the whole game up and down inside one test process. Start runs in dependency order, from
 * statics and data folder through engine and resources to services and first scene, and returns at
 * the first step that fails with a message in m_error. Stop undoes this, and both ends reset the
 * statics so that one run does not leak into the next.
 */
#include "support/GameBoot.h"

#include <optional>

#include "GameServices.h"
#include "app/Bootstraps.h"
#include "app/Gulchward.h"
#include "app/assets/AssetBundleManager.h"
#include "app/states/GameStateMachine.h"
#include "engine/Log.h"
#include "engine/assets/Assets.h"
#include "engine/core/Resets.h"
#include "engine/platform/UserDataFolder.h"
#include "engine/render/RenderPipeline.h"

namespace gametest {

bool GameBoot::Start(const std::string& home, int width, int height) {
  // Ends a run still in progress, including one whose Start failed halfway: m_engine is set before
  // Init, so Stop does its work then too.
  Stop();
  m_error.clear();
  // A fresh process: every static reset, then the data folder it finds on disk.
  engine::Resets::RunAll();
  engine::UserDataFolder::SetOverride(home);
  // The sink captures this object, so Stop has to remove it before the object goes.
  engine::Log::SetSink([this](engine::LogLevel, std::string_view text) { m_log.emplace_back(text); });

  engine::EngineConfig config;
  config.width = width;
  config.height = height;
  m_engine = std::make_unique<engine::Engine>();
  if (!m_engine->Init(config)) {
    m_error = "the engine did not start";
    return false;
  }
  m_driver = std::make_unique<engine::FrameDriver>(*m_engine);
  if (!engine::Assets::Init(std::string(GULCH_RUNTIME_DIR) + "/resources")) {
    m_error = "the built resources did not open";
    return false;
  }
  AssetBundleManager::SetPackFolder(std::string(GULCH_RUNTIME_DIR) + "/packs");
  GameServices::RegisterComponents();
  GameServices::Install();
  GameServices::CreateRenderScene();
  if (!Bootstraps::LoadFirstScene()) {
    m_error = "the first scene did not load";
    return false;
  }
  return true;
}

void GameBoot::Stop() {
  if (!m_engine) return;
  // States are popped while the engine and services are still up, since leaving a state may use
  // them.
  if (Gulchward::instance) Gulchward::instance->state_machine().PopAll();
  // The driver was built on a reference to the engine, so it goes first.
  m_driver.reset();
  m_engine->Shutdown();
  m_engine.reset();
  GameServices::Uninstall();
  // The process ends: every static reset, as at the next start.
  engine::Resets::RunAll();
  // Removed last, so lines logged during the shutdown still reach m_log.
  engine::Log::SetSink(nullptr);
}

bool GameBoot::Logged(std::string_view text) const {
  for (const std::string& line : m_log)
    if (line.find(text) != std::string::npos) return true;
  return false;
}

}  // namespace gametest
