#pragma once
// Runs scripts against the real record store and player record, with fake windows, menus and
// fights; watches the error sink, the engine's log and the game states that exits open.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/player/MPlayer.h"
#include "data/store/ModelManager.h"
#include "data/player/Store.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "script/MCommandText.h"
#include "script/MEvalContext.h"
#include "script/ScriptContext.h"
#include "script/ScriptLanguage.h"
#include "app/GameAppServices.h"
#include "engine/core/ServiceSlot.h"
#include "support/FakeCombatServices.h"
#include "support/FakeDialogServices.h"
#include "support/FakeMenuServices.h"

// The game's application services, keeping the names of the states that exits open.
class RecordingAppServices final : public GameAppServices {
 public:
  std::vector<std::string> pushedStates;
  void PushStateByName(const std::string& name) override { pushedStates.push_back(name); }
};

class RunnerTest : public ::testing::Test {
 protected:
  ScriptLanguage language;
  RecordingAppServices app;
  engine::ServiceScope<ScriptServices> scriptScope{&language};
  engine::ServiceScope<AppServices> appScope{&app};
  FakeDialogServices dialogs;
  FakeMenuServices menus;
  FakeCombatServices combat;
  std::vector<std::string> errors;
  std::vector<std::string> logged;
  engine::Log::Sink previousSink;

  void SetUp() override {
    DialogServices::Set(&dialogs);
    MenuServices::Set(&menus);
    CombatServices::Set(&combat);
    MEvalContext::s_errorObserver = [this](const std::string& e) { errors.push_back(e); };
    previousSink = engine::Log::SetSink([this](engine::LogLevel, std::string_view text) { logged.emplace_back(text); });
  }
  void TearDown() override {
    engine::Log::SetSink(previousSink);
    DialogServices::Set(nullptr);
    MenuServices::Set(nullptr);
    CombatServices::Set(nullptr);
  }

  // Loads game-data text (scripts, items, effects, skills) into the store.
  static void Load(const std::string& json) { ModelManager::Instance().Parse(json, true); }

  static MPlayer& player() { return MPlayer::instance(); }

  bool ErrorContains(const std::string& text) const {
    for (const std::string& e : errors)
      if (e.find(text) != std::string::npos) return true;
    return false;
  }
  bool LogContains(const std::string& text) const {
    for (const std::string& e : logged)
      if (e.find(text) != std::string::npos) return true;
    return false;
  }
};
