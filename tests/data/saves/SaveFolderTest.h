#pragma once
// A fresh save folder of its own for each test, with the save system pointed at it, file access
// through a FaultyFileSystem over the disk, a fixed local clock and the log collected.

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "data/saves/SavedGame.h"
#include "engine/Log.h"
#include "engine/platform/DeviceId.h"
#include "engine/platform/FaultyFileSystem.h"
#include "engine/platform/FileSystem.h"
#include "engine/platform/LocalClock.h"
#include "engine/platform/UserDataFolder.h"
#include "TempFolder.h"

class SaveFolderTest : public ::testing::Test {
 protected:
  // prefix starts the name of the temporary folder.
  explicit SaveFolderTest(std::string prefix) : m_prefix(std::move(prefix)) {}

  void SetUp() override {
    dir = MakeTempFolder(m_prefix);
    engine::UserDataFolder::SetOverride(dir);
    SavedGame::EnsureProperSavePath();
    engine::LocalClock::SetInstance(&clock);
    engine::FileSystem::SetInstance(&faulty);
    engine::Log::SetSink([this](engine::LogLevel, std::string_view text) { log.emplace_back(text); });
  }
  void TearDown() override {
    engine::Log::SetSink(nullptr);
    engine::FileSystem::SetInstance(nullptr);
    engine::LocalClock::SetInstance(nullptr);
    std::filesystem::remove_all(dir);
  }

  // The path of a file in the save folder.
  std::string P(const std::string& name) const { return dir + "/" + name; }
  void Write(const std::string& name, const std::string& text) { ASSERT_TRUE(disk.WriteText(P(name), text)); }
  std::string Read(const std::string& name) {
    std::string text;
    (void)disk.ReadText(P(name), text);
    return text;
  }
  std::vector<std::string> Files(const std::string& pattern = "*") {
    std::vector<std::string> names;
    (void)disk.List(dir, pattern, names);
    return names;
  }
  bool Logged(const std::string& part) const {
    for (const std::string& line : log)
      if (line.find(part) != std::string::npos) return true;
    return false;
  }

  engine::DiskFileSystem disk;
  engine::FaultyFileSystem faulty{disk};
  engine::FixedLocalClock clock{{2024, 12, 18, 15, 4, 5, 0}};
  std::vector<std::string> log;
  std::string dir;

 private:
  std::string m_prefix;
};
