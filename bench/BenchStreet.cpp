#include "BenchStreet.h"

#include <cstdlib>
#include <optional>
#include <string>

#include "GameServices.h"
#include "app/Gulchward.h"
#include "app/assets/AssetBundleManager.h"
#include "app/assets/PrefabLoader.h"
#include "app/input/ControlComponents.h"
#include "app/states/GameStateMachine.h"
#include "data/store/ModelLoader.h"
#include "data/store/ModelManager.h"
#include "engine/Log.h"
#include "engine/assets/Assets.h"
#include "engine/core/GameObject.h"
#include "engine/core/Resets.h"
#include "engine/core/SceneGraph.h"
#include "engine/render/RenderReflect.h"
#include "engine/ui/UIReflect.h"

namespace bench {

StreetGame::StreetGame() {
  engine::Resets::RunAll();
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  engine::Log::SetSink([](engine::LogLevel, std::string_view) {});
  const std::string bin = GULCH_BENCH_RUNTIME_DIR;
  if (!engine::Assets::Init(bin + "/resources")) return;
  AssetBundleManager::SetPackFolder(bin + "/packs");
  AssetBundleManager::Init();
  for (int i = 0; i < 10 && !AssetBundleManager::FTryCompleteInit(); ++i) {
  }
  ScriptServices::Set(&m_language);
  WaaServices::Set(&m_area);
  for (const char* file : {"static_data", "data", "house"})
    if (!ModelLoader::FTryLoadFile(bin + "/resources/game/" + file + ".json", false)) return;
  ModelManager::Instance().IncrementLoadCount();
  // The game's list, and the ones its first scene adds.
  GameServices::RegisterComponents();
  engine::RegisterRenderComponents();
  engine::RegisterUIComponents();
  RegisterControlComponents();
  m_ok = ModelManager::GetWaa(kStreet) != nullptr;
}

StreetGame::~StreetGame() {
  engine::SceneGraph::Reset();
  Waa::ResetStatics();
  engine::Resets::RunAll();
  AssetBundleManager::SetPackFolder(std::nullopt);
  engine::Log::SetSink(nullptr);
}

void StreetGame::Start() {
  Gulchward* main = engine::GameObject::Create("Gulchward")->AddComponent<Gulchward>();
  request = std::make_shared<RequestState>();
  main->state_machine().Push(request);
  PrefabLoader::Instantiate("prefabs/waa");
}

bool StreetGame::LoadStreet(int frames) {
  request->request = WaaRequest(std::string(kStreet), WaaRequestFlags::None, 0);
  driver.Run(frames, kFrame);
  return waa() && waa()->isLoaded() && waa()->waaid() == kStreet;
}

bool StreetGame::StartOnStreet(benchmark::State& state, int frames) {
  if (!m_ok) {
    state.SkipWithError("the demo content did not load");
    return false;
  }
  Start();
  if (!LoadStreet(frames)) {
    state.SkipWithError("the street did not load");
    return false;
  }
  return true;
}

MWaa* StreetGame::StreetRecord() const { return ModelManager::GetWaa(kStreet); }

}  // namespace bench
