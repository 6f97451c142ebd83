/*
 * Gives script tests a world to run in: script code reaches the fake model and combat service
 * through their static slots, and the tests read back what the fakes recorded. Error texts passed
 * to the observer gather in errors, which ErrorContains searches.
 */
#pragma once
// Installs a fake model and combat service for each test and clears the script statics.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Random.h"
#include "script/MCommand.h"
#include "script/MCommandText.h"
#include "script/MEvalContext.h"
#include "script/ScriptLanguage.h"
#include "engine/core/ServiceSlot.h"
#include "support/FakeCombatServices.h"
#include "support/FakeScriptModel.h"

class ScriptTest : public ::testing::Test {
 protected:
  FakeScriptModel model;
  FakeCombatServices combat;
  ScriptLanguage language;
  // Declared after language because members are built in order and destroyed in reverse: the scope
  // ends while language still exists.
  engine::ServiceScope<ScriptServices> scriptScope{&language};
  std::vector<std::string> errors;

  void SetUp() override {
    ScriptModel::Set(&model);
    CombatServices::Set(&combat);
    MEvalContext::s_errorObserver = [this](const std::string& e) { errors.push_back(e); };
  }
  void TearDown() override {
    ScriptModel::Set(nullptr);
    CombatServices::Set(nullptr);
  }

  bool ErrorContains(const std::string& text) const {
    for (const std::string& e : errors)
      if (e.find(text) != std::string::npos) return true;
    return false;
  }
};
