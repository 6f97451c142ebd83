// The game log: trimming, ranges, category silencing through the permanent flags, reports.

#include <gtest/gtest.h>

#include "data/log/MLog.h"
#include "engine/Log.h"

namespace {

// A flag source held by the fixture, so the tests can look at the flags directly and count how
// often the log asks for a save.
class Flags : public MLogFlagSource {
 public:
  // A category set back to enabled is stored as "0". Were zeroes removed, that flag would be lost
  // and the category would fall back to its default.
  Flags() { flags.removeZeroes = false; }
  MData& Permaflags() override { return flags; }
  void SavePermaflags() override { ++saves; }
  MData flags{MData::FLAGS, "permaflags"};
  int saves = 0;
};

class MLogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    MLog::SetFlagSource(&flags);
    // The sink receives a string_view, so each line is copied into a string of its own. The former
    // sink is kept for TearDown.
    previous = engine::Log::SetSink([this](engine::LogLevel, std::string_view s) { engineLines.emplace_back(s); });
  }
  void TearDown() override {
    // The log outlives the fixture, and both the flag source and the sink's captured this point
    // into it, so both are taken back before it is destroyed.
    MLog::SetFlagSource(nullptr);
    engine::Log::SetSink(previous);
  }
  Flags flags;
  std::vector<std::string> engineLines;
  engine::Log::Sink previous;
};

}  // namespace

TEST_F(MLogTest, EightHundredthLineTrimsToThreeHundred) {
  MLog& log = MLog::Instance();
  for (int i = 0; i < 799; ++i) log.AddLine("line " + std::to_string(i));
  EXPECT_EQ(log.lines(), 799);
  EXPECT_EQ(log.cleanupVersion, 0);
  log.AddLine("line 799");
  EXPECT_EQ(log.lines(), 300);
  EXPECT_EQ(log.cleanupVersion, 1);
  EXPECT_EQ(log.GetLog(0, 1), "line 500");
  EXPECT_EQ(log.GetLog(299, 1), "line 799");
}

TEST_F(MLogTest, GetLogRanges) {
  MLog& log = MLog::Instance();
  for (int i = 0; i < 6; ++i) log.AddLine(std::to_string(i));
  // Only one line is left from index 5, so a count of 3 is cut to it.
  EXPECT_EQ(log.GetLog(5, 3), "5");
  // The range covers -2, -1 and 0, and only 0 exists. A negative start uses up part of the count
  // and is not moved to 0 first.
  EXPECT_EQ(log.GetLog(-2, 3), "0");
  EXPECT_EQ(log.GetLog(6, 1), "");
  EXPECT_EQ(log.GetLog(1, 3), "1\n2\n3");
  // Without arguments the lines are joined with nothing between them, while a range puts line
  // feeds between its lines.
  EXPECT_EQ(log.GetLog(), "012345");
  log.AddLine("x", "<", ">");
  EXPECT_EQ(log.GetLog(6, 1), "<x>");
}

TEST_F(MLogTest, CategoriesFollowThePermanentFlags) {
  MLog& log = MLog::Instance();
  log.LogCategorySettings();
  // No flag is set yet, so these are the defaults: DATA is logged, the other two are silenced.
  EXPECT_EQ(log.GetLog(0, 3),
            "Logging category [DATA] is enabled\nLogging category [ENGINE] is disabled\n"
            "Logging category [SAVE] is disabled");

  log.ToggleCategorySetting("DATA");
  EXPECT_EQ(log.GetLog(3, 1), "Logging category [DATA] changed to disabled");
  EXPECT_EQ(flags.flags.GetStr("ignore_errors_DATA"), "1");
  EXPECT_EQ(flags.saves, 1);
  EXPECT_TRUE(MLog::FIgnoreCategory("DATA"));

  // The result is the new ignore state: ENGINE is ignored by default, so the first toggle turns
  // that off and returns false.
  EXPECT_FALSE(MLog::FToggleIgnoreCategory("ENGINE"));
  EXPECT_EQ(flags.flags.GetStr("ignore_errors_ENGINE"), "0");  // permanent flags keep zeroes
  EXPECT_FALSE(MLog::FIgnoreCategory("ENGINE"));
}

TEST_F(MLogTest, WarningsAndErrorsRespectSilencing) {
  MLog& log = MLog::Instance();
  log.LogWarningInternal("ENGINE", "", "quiet");  // silenced: nothing
  EXPECT_EQ(log.lines(), 0);
  log.LogErrorInternal("ENGINE", "ctx", "boom");  // errors are always added, but not counted
  EXPECT_EQ(log.GetLog(0, 1), "<color=red>ENGINE ERROR [ctx]: boom</color>");
  EXPECT_FALSE(log.containsErrors());

  // DATA is not silenced, so this warning is added, counted as an error and passed to the engine
  // log without the colour tags. The empty context leaves out the brackets.
  log.LogWarningInternal("DATA", "", "missing");
  EXPECT_EQ(log.GetLog(1, 1), "<color=red>DATA WARNING: missing</color>");
  EXPECT_TRUE(log.containsErrors());
  EXPECT_EQ(engineLines.back(), "DATA WARNING: missing");
  log.ResetErrors();
  EXPECT_FALSE(log.containsErrors());
}

TEST_F(MLogTest, ClearRaisesCleanupVersion) {
  MLog& log = MLog::Instance();
  log.LogBadKey(MData::ITEM, "k", "hat");
  log.LogBadKey(MData::ITEM, "k", "hat");
  log.LogBadID(MData::SKILL, "x");
  log.LogBadID(MData::SKILL, "x");
  // The key is the type name followed by the id, and reporting the same bad key twice leaves one
  // entry.
  EXPECT_EQ(log.badKeys["ITEMhat"].size(), 1u);
  EXPECT_EQ(log.badIDs[MData::SKILL].size(), 1u);
  log.LogFromScript("hi");
  EXPECT_EQ(log.GetLog(0, 1), "[log] hi");
  log.Clear();
  EXPECT_EQ(log.lines(), 0);
  EXPECT_TRUE(log.badKeys.empty());
  EXPECT_EQ(log.cleanupVersion, 1);
}

TEST_F(MLogTest, AssertThrowsWithReport) {
  MLog::Assert(true, "1 == 1", "fine");
  MData caller(MData::ITEM, "hat");
  try {
    MLog::Assert(false, "x > 0", "x must be positive", &caller);
    FAIL() << "expected an exception";
  } catch (const MLogAssertException& e) {
    EXPECT_STREQ(e.what(), "Model Assertion Failed");
    EXPECT_NE(e.report.find("---- MODEL ASSERT ----\nExpression [x > 0]\nMessage [x must be positive]\n"), std::string::npos);
    EXPECT_NE(e.report.find("-------- CALLER --------\nITEM(hat,noname)\nid: hat\n"), std::string::npos);
  }
  ASSERT_FALSE(engineLines.empty());
  // Searching backwards from position 0 can match only at the start, so this checks the beginning
  // of the line.
  EXPECT_EQ(engineLines.back().rfind("Assert! [x > 0] [x must be positive]\n", 0), 0u);
}
