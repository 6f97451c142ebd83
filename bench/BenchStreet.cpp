/*
 * Puts the demo game on the town street for benchmarks: a main object whose state hands out an
 * area request, then the area prefab, then frames in which the request can load. StartOnStreet
 * runs these steps in order and turns a failure into a skipped benchmark.
 */
#include "BenchStreet.h"

#include <string>

#include "app/Gulchward.h"
#include "app/assets/PrefabLoader.h"
#include "app/states/GameStateMachine.h"
#include "data/store/ModelManager.h"
#include "engine/core/GameObject.h"

namespace bench {

StreetGame::StreetGame() {
  WaaServices::Set(&m_area);
  m_ok = content.Load() && ModelManager::GetWaa(kStreet) != nullptr;
}

// Members die in reverse order, m_area before content, so the content is shut down here while the
// area service still exists.
StreetGame::~StreetGame() { content.Shutdown(); }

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
