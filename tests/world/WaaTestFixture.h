#pragma once
// An area object from the demo content's template, on the demo game data and packs, with a main
// component whose top state supplies a request the test sets, a fake player, the real area
// services and a log capture.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/AssetBundleManager.h"
#include "app/ClockState.h"
#include "app/FixturePacks.h"
#include "app/GameState.h"
#include "app/GameStateHooks.h"
#include "app/GameStateMachine.h"
#include "app/Gulchward.h"
#include "app/PrefabLoader.h"
#include "app/SoundPlayer.h"
#include "app/SpriteLoader.h"
#include "data/MMap.h"
#include "data/MPlayer.h"
#include "data/ModelLoader.h"
#include "data/ModelManager.h"
#include "data/SavedGame.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/core/GameObject.h"
#include "engine/core/SceneGraph.h"
#include "engine/core/Time.h"
#include "engine/render/RenderReflect.h"
#include "world/WaaServices.h"
#include "world/areas/Waa.h"
#include "world/areas/WaaAreaServices.h"
#include "world/areas/WaaPlayer.h"

namespace waatest {

constexpr double kFrame = 1.0 / 60.0;

// A state whose area request the test sets; none supplies nothing.
class RequestState : public GameState {
 public:
  RequestState() : GameState("gameplay", GameStateFlags::Default) {}
  std::optional<WaaRequest> request;
  bool FTryGetWaareq(WaaRequest& waareq) override {
    if (!request) return false;
    waareq = *request;
    return true;
  }
};

class FakePlayer final : public WaaPlayer {
 public:
  engine::Vec3 pos{0, 0, 0};
  std::vector<engine::Vec3> moves;
  int loaded = 0;
  MWaa* lastWaa = nullptr;
  engine::Vec3 Position() override { return pos; }
  void SetPosition(const engine::Vec3& p) override { pos = p; }
  void OnWaaLoaded(MWaa* waa) override {
    ++loaded;
    lastWaa = waa;
  }
  void RequestMoveToPoint(const engine::Vec3& p) override { moves.push_back(p); }
};

class WaaFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetAll();
    engine::Log::SetSink([this](engine::LogLevel, std::string_view text) { log.emplace_back(text); });
    ASSERT_TRUE(FixturePacks::Open(std::string(GULCH_RUNTIME_DIR) + "/resources", std::string(GULCH_RUNTIME_DIR) + "/packs"));
    for (const char* file : {"static_data", "data", "house"})
      ASSERT_TRUE(ModelLoader::FTryLoadFile(std::string(GULCH_CONTENT_DIR) + "/resources/game/" + file + ".json", false));
    ModelManager::Instance().IncrementLoadCount();
    engine::RegisterRenderComponents();
    RegisterAreaComponents();
    WaaAreaServices::Install();
    main = engine::GameObject::Create("Gulchward")->AddComponent<Gulchward>();
    state = std::make_shared<RequestState>();
    main->state_machine().Push(state);
    engine::GameObject* area = PrefabLoader::Instantiate("prefabs/waa");
    ASSERT_NE(area, nullptr);
    waa = area->GetComponent<Waa>();
    ASSERT_NE(waa, nullptr);
    ASSERT_EQ(Waa::instance, waa);
    WaaPlayer::Set(&player);
  }
  void TearDown() override {
    WaaPlayer::Set(nullptr);
    if (Gulchward::instance) Gulchward::instance->state_machine().PopAll();
    engine::Log::SetSink(nullptr);
    ResetAll();
    FixturePacks::Close();
  }
  static void ResetAll() {
    engine::SceneGraph::Reset();
    engine::Time::Reset();
    GameStateHooks::Reset();
    Gulchward::ResetStatics();
    Waa::ResetStatics();
    WaaServices::Set(nullptr);
    SavedGame::Reset();
    SoundPlayer::Reset();
    SoundPlayer::ResetHooks();
    SpriteLoader::Reset();
    MMap::Reset();
    MPlayer::ResetInstance();
    ModelManager::ResetInstance();
  }

  void Request(const std::string& id, WaaRequestFlags flags = WaaRequestFlags::None, int32_t uid = 0) {
    state->request = WaaRequest(id, flags, uid);
  }
  void Frames(int n = 1, double dt = kFrame) { driver.Run(n, dt); }
  // Frames until the load has ended (at most limit); the number of frames run.
  int FramesUntilLoaded(int limit = 30) {
    for (int i = 1; i <= limit; ++i) {
      Frames(1);
      if (!waa->isLoading()) return i;
    }
    return limit;
  }
  int Count(const std::string& text) const {
    int n = 0;
    for (const auto& line : log)
      if (line.find(text) != std::string::npos) ++n;
    return n;
  }
  engine::Transform& Parent(const char* name) { return engine::GameObject::Find(std::string("Waa/") + name)->transform(); }
  std::vector<engine::GameObject*> Named(const char* parent, const std::string& name) {
    std::vector<engine::GameObject*> out;
    for (engine::Transform* t : Parent(parent).children())
      if (t->gameObject().name() == name && !t->gameObject().isMarkedForDestroy()) out.push_back(&t->gameObject());
    return out;
  }

  engine::FrameDriver driver;
  Gulchward* main = nullptr;
  std::shared_ptr<RequestState> state;
  Waa* waa = nullptr;
  FakePlayer player;
  std::vector<std::string> log;
};

}  // namespace waatest
