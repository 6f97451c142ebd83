#pragma once
// An area object from the demo content's template, on the demo game data and packs, with a main
// component whose top state supplies a request the test sets, a fake player, the real area
// services and a log capture.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/assets/AssetBundleManager.h"
#include "app/ClockState.h"
#include "app/FixturePacks.h"
#include "app/states/GameState.h"
#include "engine/core/Resets.h"
#include "support/FakeRenderServices.h"
#include "script/ScriptLanguage.h"
#include "engine/core/ServiceSlot.h"
#include "render/RenderServices.h"
#include "app/states/GameStateMachine.h"
#include "app/Gulchward.h"
#include "app/assets/PrefabLoader.h"
#include "app/sound/SoundPlayer.h"
#include "app/assets/SpriteLoader.h"
#include "data/records/MMap.h"
#include "data/player/MPlayer.h"
#include "data/store/ModelLoader.h"
#include "data/store/ModelManager.h"
#include "data/saves/SavedGame.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/core/GameObject.h"
#include "engine/core/SceneGraph.h"
#include "engine/core/Time.h"
#include "engine/render/RenderReflect.h"
#include "world/WaaServices.h"
#include "world/areas/Waa.h"
#include "world/areas/GameWaaServices.h"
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

// The faders as counts: a cover is on while a push or a hide of it stands, and only once the test
// lets the fades settle (on at once unless a test says otherwise).
struct WaaFades : FakeRenderServices {
  bool on = true;
  int hideUI = 0, hideWorld = 0, pushesUI = 0, pushesWorld = 0;
  void HideUIImmediately() override { ++hideUI; }
  void HideWorldImmediately() override { ++hideWorld; }
  void PushFadeUI() override {
    ++pushesUI;
    FakeRenderServices::PushFadeUI();
  }
  void PushFadeWorld() override {
    ++pushesWorld;
    FakeRenderServices::PushFadeWorld();
  }
  bool FIsUIFaderOn() override { return on && (fadeUI > 0 || hideUI > 0); }
  bool FIsWorldFaderOn() override { return on && (fadeWorld > 0 || hideWorld > 0); }
};

class WaaFixture : public ::testing::Test {
 protected:
  ScriptLanguage language;
  engine::ServiceScope<ScriptServices> scriptScope{&language};
  GameWaaServices services;
  WaaFades fades;
  void SetUp() override {
    engine::Log::SetSink([this](engine::LogLevel, std::string_view text) { log.emplace_back(text); });
    ASSERT_TRUE(FixturePacks::Open(std::string(GULCH_RUNTIME_DIR) + "/resources", std::string(GULCH_RUNTIME_DIR) + "/packs"));
    for (const char* file : {"static_data", "data", "house"})
      ASSERT_TRUE(ModelLoader::FTryLoadFile(std::string(GULCH_CONTENT_DIR) + "/resources/game/" + file + ".json", false));
    ModelManager::Instance().IncrementLoadCount();
    engine::RegisterRenderComponents();
    RegisterAreaComponents();
    WaaServices::Set(&services);
    RenderServices::Set(&fades);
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
    engine::Resets::RunAll();  // the scene goes before the fixture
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
