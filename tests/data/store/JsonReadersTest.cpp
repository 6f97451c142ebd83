// The readers of outside JSON agree: game data, saves, permanent flags, templates, animator
// controllers and preferences take a file with a leading byte-order mark, reject a NUL byte, text
// after the value, a broken string and a top level that is not an object, change nothing on a
// rejected file, and say what is wrong and where in one log line that names the file. Log lines
// carry only valid UTF-8.

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "data/store/DataJson.h"
#include "data/records/MData.h"
#include "data/log/MLog.h"
#include "data/player/MPlayer.h"
#include "data/store/ModelLoader.h"
#include "data/store/ModelManager.h"
#include "data/saves/SavedGame.h"
#include "data/player/Store.h"
#include "engine/JsonText.h"
#include "engine/Log.h"
#include "engine/anim/AnimatorController.h"
#include "engine/core/Template.h"
#include "engine/platform/DeviceId.h"
#include "engine/platform/Preferences.h"
#include "engine/text/ValidUtf8.h"
#include "data/saves/SaveFolderTest.h"
#include "support/FakeServices.h"

namespace {

using namespace std::string_literals;

// What one reader made of a file: whether it took it, and the log lines it wrote (for game data,
// the failure it raised, which the start-up sequence logs).
struct Outcome {
  bool accepted = false;
  std::vector<std::string> lines;
};

struct Reader {
  const char* name;
  std::string valid;  // a file this reader takes, spread over lines
  std::function<Outcome(const std::string& text)> read;
  std::string file;  // the name its log line must carry
  const char* notAnObject;  // what it says about valid JSON that is not an object
};

class JsonReaders : public SaveFolderTest {
 protected:
  JsonReaders() : SaveFolderTest("gulch_json_") {}
  void SetUp() override {
    SaveFolderTest::SetUp();
    waa.waaid = "town";
  }

  FakeWaaServices waa;

  // Runs fn with the log collected from its start.
  Outcome Logging(const std::function<bool()>& fn) {
    log.clear();
    Outcome outcome;
    outcome.accepted = fn();
    outcome.lines = log;
    return outcome;
  }

  std::vector<Reader> Readers() {
    std::vector<Reader> readers;
    readers.push_back({"game data", "{\"items\": {\n  \"probe\": {\"name\": \"Probe\"}\n}}",
                       [this](const std::string& text) {
                         Write("data.json", text);
                         ModelManager::Instance().Clear();
                         Outcome outcome;
                         try {
                           outcome.accepted = ModelLoader::FTryLoadFile(P("data.json"), false);
                         } catch (const DataParseError& e) {
                           outcome.lines.push_back(e.what());
                         }
                         EXPECT_EQ(ModelManager::GetItem("probe") != nullptr, outcome.accepted);
                         return outcome;
                       },
                       P("data.json"), "The data file is not a JSON object"});

    std::optional<std::string> id = SavedGame::NewGame("Ida", "Probe", "Ida Probe", true, 0, "");
    EXPECT_TRUE(id);
    std::string save = Read(*id + ".json");
    EXPECT_NE(save.find('\n'), std::string::npos);
    readers.push_back({"save", save,
                       [this](const std::string& text) {
                         Write("save-probe-1.json", text);
                         MPlayer::ResetInstance();
                         Outcome outcome = Logging([] { return SavedGame::LoadFile("save-probe-1"); });
                         EXPECT_EQ(MPlayer::instance().GetStr("firstname") == "Ida", outcome.accepted);
                         return outcome;
                       },
                       P("save-probe-1.json"), "contains no player data!"});

    const std::string flagsFile = "permaflags-" + engine::DeviceId::Get() + ".json";
    readers.push_back({"permanent flags", "{\n  \"probe\": \"7\"\n}",
                       [this, flagsFile](const std::string& text) {
                         for (const std::string& name : Files("permaflags-*")) (void)disk.Remove(P(name));
                         Write(flagsFile, text);
                         SavedGame::Permaflags() = MData(MData::FLAGS, "permaflags");
                         Outcome outcome = Logging([] { return SavedGame::LoadPermaflags(); });
                         EXPECT_EQ(SavedGame::Permaflags().GetStr("probe") == "7", outcome.accepted);
                         return outcome;
                       },
                       P(flagsFile), engine::JsonText::NOT_AN_OBJECT});

    readers.push_back({"template", "{\n  \"name\": \"probe\"\n}",
                       [this](const std::string& text) {
                         return Logging([&] { return engine::Template::Parse(text, "probe_prefab") != nullptr; });
                       },
                       "[probe_prefab]", "is not a JSON object"});

    readers.push_back({"animator controller", "{\n  \"layers\": [{\"states\": [{\"name\": \"idle\"}]}]\n}",
                       [this](const std::string& text) {
                         return Logging([&] { return engine::AnimatorController::Parse(text, "probe_body") != nullptr; });
                       },
                       "[probe_body]", "is not a JSON object"});

    readers.push_back({"preferences", "{\n  \"probe\": 7\n}",
                       [this](const std::string& text) {
                         Write(engine::Preferences::FILE_NAME, text);
                         engine::Preferences::Reset();
                         return Logging([] { return engine::Preferences::GetInt("probe", -1) == 7; });
                       },
                       P(engine::Preferences::FILE_NAME), "is not a JSON object"});
    return readers;
  }
};

// Where a text that follows `text` starts, as a reader reports it.
std::string PositionAfter(const std::string& text) {
  size_t line = 1, column = 1;
  for (char c : text) {
    if (c == '\n') {
      ++line;
      column = 1;
    } else {
      ++column;
    }
  }
  return "at line " + std::to_string(line) + ", column " + std::to_string(column) + ": ";
}

}  // namespace

TEST_F(JsonReaders, EveryReaderGivesTheSameVerdictAndTheSameKindOfMessage) {
  const std::string BOM = "\xEF\xBB\xBF";
  struct Case {
    const char* what;
    std::function<std::string(const std::string& valid)> text;
    // Empty when the file is taken; else what the log line says, built from the valid file.
    std::function<std::string(const std::string& valid)> message;
  } cases[] = {
      {"valid", [](const std::string& v) { return v; }, nullptr},
      {"leading byte-order mark", [&](const std::string& v) { return BOM + v; }, nullptr},
      {"byte-order mark then trailing text", [&](const std::string& v) { return BOM + v + "x"; },
       [](const std::string& v) { return PositionAfter(v) + "unexpected text after the JSON value"; }},
      {"NUL and garbage after the value", [](const std::string& v) { return v + "\0garbage"s; },
       [](const std::string& v) { return PositionAfter(v) + "unexpected NUL byte"; }},
      {"NUL after the value and a line break", [](const std::string& v) { return v + "\n\0"s; },
       [](const std::string& v) { return PositionAfter(v + "\n") + "unexpected NUL byte"; }},
      {"NUL inside the value", [](const std::string& v) { return "{\n \0"s + v.substr(1); },
       [](const std::string&) { return "at line 2, column 2: unexpected NUL byte"s; }},
      {"NUL ending a broken string", [](const std::string&) { return "{\"a\":\"b}\0garbage"s; },
       [](const std::string&) { return "at line 1, column 9: unexpected NUL byte"s; }},
      {"trailing garbage", [](const std::string& v) { return v + "\n  ]"; },
       [](const std::string& v) { return PositionAfter(v + "\n  ") + "unexpected text after the JSON value"; }},
      {"second value", [](const std::string& v) { return v + v; },
       [](const std::string& v) { return PositionAfter(v) + "unexpected text after the JSON value"; }},
      {"broken string", [](const std::string&) { return "{\"a\":\"b}"s; },
       [](const std::string&) { return "at line 1, column 9: syntax error while parsing value - invalid string: missing closing quote"s; }},
      {"only a byte-order mark", [&](const std::string&) { return BOM; },
       [](const std::string&) { return "at line 1, column 1: syntax error while parsing value - unexpected end of input"s; }},
      {"a value that is not an object", [](const std::string&) { return "[1, 2]"s; }, nullptr},
  };
  for (const Reader& reader : Readers()) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(reader.name) + ": " + c.what);
      const std::string text = c.text(reader.valid);
      Outcome outcome = reader.read(text);
      const bool notAnObject = std::string(c.what) == "a value that is not an object";
      if (!c.message && !notAnObject) {
        EXPECT_TRUE(outcome.accepted);
        continue;
      }
      EXPECT_FALSE(outcome.accepted);
      ASSERT_EQ(outcome.lines.size(), 1u);
      const std::string& line = outcome.lines[0];
      EXPECT_NE(line.find(reader.file), std::string::npos) << line;
      const std::string expected = notAnObject ? std::string(reader.notAnObject) : "JSON " + c.message(reader.valid);
      EXPECT_NE(line.find(expected), std::string::npos) << line << "\nexpected: " << expected;
    }
  }
}

TEST_F(JsonReaders, LogLinesCarryOnlyValidUtf8) {
  // Bytes from a damaged flags file reach the parser's message; the log repairs them.
  const std::string flagsFile = "permaflags-" + engine::DeviceId::Get() + ".json";
  Write(flagsFile, "{\"a\": \xC3\x28\xFF tru\xE2\x82}");
  EXPECT_FALSE(SavedGame::LoadPermaflags());
  ASSERT_EQ(log.size(), 1u);
  EXPECT_TRUE(engine::IsValidUtf8(log[0])) << log[0];
  EXPECT_NE(log[0].find("Failed to parse permaflags file [" + P(flagsFile) + "]:\nInvalid JSON at line 1, column 7: "),
            std::string::npos)
      << log[0];

  MLog::Instance().Log("bad \xED\xA0\x80 byte");
  EXPECT_TRUE(engine::IsValidUtf8(MLog::Instance().logLines.back()));
}

TEST(ValidUtf8, ReplacesEachBrokenSequenceOnceAndKeepsTheRest) {
  const std::string R = "\xEF\xBF\xBD";
  struct Case {
    std::string in, out;
  } cases[] = {
      {"plain", "plain"},
      {"caf\xC3\xA9 \xF0\x9F\x90\x8E", "caf\xC3\xA9 \xF0\x9F\x90\x8E"},  // two- and four-byte forms stay
      {"a\xFF" "b", "a" + R + "b"},                                    // a byte that never starts a form
      {"a\xC3(b", "a" + R + "(b"},                                     // a cut form keeps the byte that cut it
      {"\xE2\x82", R},                                                 // a form cut by the end: one mark
      {"\xC0\xAF", R + R},                                             // overlong
      {"\xED\xA0\x80", R + R + R},                                     // a surrogate
      {"\xF4\x90\x80\x80", R + R + R + R},                             // above U+10FFFF
      {"\x80\x80", R + R},                                             // lone continuations
  };
  for (const Case& c : cases) {
    EXPECT_EQ(engine::ValidUtf8(c.in), c.out) << c.in;
    EXPECT_EQ(engine::IsValidUtf8(c.in), c.in == c.out) << c.in;
    EXPECT_TRUE(engine::IsValidUtf8(engine::ValidUtf8(c.in)));
  }
}
