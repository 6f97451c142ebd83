// Where the demo's content uses each command of the script language, each registered component
// kind and each animator state behaviour. The names come from the running registries (the op
// table, the component registry and the state behaviour registry), so a name added later shows
// up here. A name that nothing in content/ uses must be
// on a list below with its reason; a listed name that the content does use must leave the list.
// GULCH_CONTENT_USES=1 prints the table of uses.

#include <gtest/gtest.h>
#include <simdjson.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>

#include "TempFolder.h"
#include "engine/anim/StateMachineBehaviour.h"
#include "engine/core/Reflect.h"
#include "script/MCommand.h"
#include "script/MScript.h"
#include "script/ScriptParser.h"
#include "support/GameBoot.h"

namespace {

namespace fs = std::filesystem;
using Uses = std::map<std::string, std::set<std::string>>;

struct Unused {
  const char* name;
  const char* reason;
};

constexpr const char* kAutoLevel =
    "reported by the automatic levelling after an experience reward, never written in a script (as a command it does nothing)";

constexpr Unused kUnusedCommands[] = {
    {"NOP", "no command: the op of an empty entry"},
    {"INVALID", "no command: what an unknown command name reads as"},
    {"ELSE", "read into its IF's else-block, so no script holds it as a command"},
    {"POPRANDOM", "as a command it does nothing: its work is the poprandom() argument, which the drunk's ramblings use"},
    {"LEVELSKILL", kAutoLevel},
    {"PROGRESSSKILL", kAutoLevel},
};

constexpr const char* kByCode = "made by the code where it is needed, not placed by a template";

constexpr Unused kUnusedComponents[] = {
    {"ClutterSystem", kByCode},
    {"CookieLight", kByCode},
    {"Element", kByCode},
    {"Fader", kByCode},
    {"Graphic", kByCode},
    {"GroundTouchDetector", kByCode},
    {"Letterbox", kByCode},
    {"Pathing", kByCode},
    {"PostProcessShim", kByCode},
    {"ShadowGroup", kByCode},
    {"WaaToucher", kByCode},
    {"WallTouchDetector", kByCode},
    {"BasicMenu", "its callback is set only by code, and no screen's code has a use for it: every screen binds its buttons to its own handlers (the saved-game menu has its own onButton), so placed, it would forward to nothing"},
    {"HideUI", "has no behaviour: a marker component that nothing in the game reads, so placing it would do nothing"},
    {"OptionImage", "the dialog's picture-option fields are declared only: pictures go through the content block, so no window instantiates one"},
    {"ReloadingSpinner", "all it does is destroy its fade group when made (its spinner and status are never read), and the data reload it would cover never runs in play"},
    {"Selectable", "the base of every control the screens place (buttons, toggles, sliders, input fields, dropdowns); a bare one would be a focus stop that does nothing"},
    {"SliderShim", "nothing calls its steps: the options screens step their sliders by keys themselves, and no screen has step buttons beside a slider"},
};

constexpr Unused kUnusedBehaviours[] = {
    {"AnimControllerNotifier", "its only work is to call its exit callback, and nothing in the game sets it"},
};

const fs::path kContent = GULCH_CONTENT_DIR;

std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The commands of the script language: every op of the table that has a name.
std::vector<std::string> CommandNames() {
  std::vector<std::string> names;
  for (int value = 0; value <= 255; ++value) {
    std::string name = MCommand::OpName(static_cast<MCommand::Op>(value));
    if (name.find_first_not_of("0123456789") != std::string::npos) names.push_back(name);
  }
  return names;
}

void NoteCommands(std::span<const MCommand> commands, const std::string& where, Uses& uses) {
  for (const MCommand& cmd : commands) {
    uses[MCommand::OpName(cmd.op)].insert(where);
    if (cmd.m_aryCmdBlock) NoteCommands(*cmd.m_aryCmdBlock, where, uses);
    if (cmd.m_aryCmdElseBlock) NoteCommands(*cmd.m_aryCmdElseBlock, where, uses);
  }
}

// Each command of each script of the game data, read by the game's own script reader.
Uses CommandUses() {
  Uses uses;
  for (const fs::directory_entry& file : fs::directory_iterator(kContent / "resources/game")) {
    if (file.path().extension() != ".json") continue;
    simdjson::dom::parser parser;
    simdjson::dom::element root;
    EXPECT_EQ(parser.load(file.path().string()).get(root), simdjson::SUCCESS) << file.path();
    simdjson::dom::object scripts;
    if (root["scripts"].get(scripts) != simdjson::SUCCESS) continue;
    for (auto [key, value] : scripts) {
      std::string id(key);
      std::shared_ptr<MScript> script = ScriptParser::ParseScript(id, value);
      if (!script) continue;
      for (auto& [state, body] : script->states)
        if (body) NoteCommands(std::span<const MCommand>(body->commands.begin(), body->commands.end()), id, uses);
    }
  }
  return uses;
}

void NoteTypes(const nlohmann::json& node, const std::string& where, Uses& uses) {
  if (node.is_object()) {
    if (auto it = node.find("type"); it != node.end() && it->is_string()) uses[it->get<std::string>()].insert(where);
    for (const auto& [key, child] : node.items()) NoteTypes(child, where, uses);
  } else if (node.is_array()) {
    for (const nlohmann::json& child : node) NoteTypes(child, where, uses);
  }
}

// Every "type" named in the content's templates and scenes.
Uses ComponentUses() {
  Uses uses;
  for (const fs::directory_entry& file : fs::recursive_directory_iterator(kContent)) {
    const fs::path ext = file.path().extension();
    if (ext != ".prefab" && ext != ".scene") continue;
    nlohmann::json doc = nlohmann::json::parse(ReadText(file.path()), nullptr, false);
    EXPECT_FALSE(doc.is_discarded()) << file.path();
    NoteTypes(doc, fs::relative(file.path(), kContent).generic_string(), uses);
  }
  return uses;
}

// The behaviours of the states and sub-state machines of a machine (a layer is the outermost one).
void NoteBehaviours(const nlohmann::json& machine, const std::string& where, Uses& uses) {
  auto list = [&](const nlohmann::json& node, const char* key) {
    auto it = node.find(key);
    return it != node.end() && it->is_array() ? *it : nlohmann::json::array();
  };
  auto note = [&](const nlohmann::json& owner) {
    for (const nlohmann::json& b : list(owner, "behaviours"))
      if (b.is_object() && b.contains("type") && b["type"].is_string()) uses[b["type"].get<std::string>()].insert(where);
  };
  for (const nlohmann::json& state : list(machine, "states")) note(state);
  for (const nlohmann::json& sub : list(machine, "machines")) {
    note(sub);
    NoteBehaviours(sub, where, uses);
  }
}

// Every behaviour named in the states and sub-state machines of the content's animator controllers.
Uses BehaviourUses() {
  Uses uses;
  for (const fs::directory_entry& file : fs::recursive_directory_iterator(kContent)) {
    if (file.path().extension() != ".controller") continue;
    nlohmann::json doc = nlohmann::json::parse(ReadText(file.path()), nullptr, false);
    EXPECT_FALSE(doc.is_discarded()) << file.path();
    const std::string where = fs::relative(file.path(), kContent).generic_string();
    if (doc.contains("layers") && doc["layers"].is_array())
      for (const nlohmann::json& layer : doc["layers"]) NoteBehaviours(layer, where, uses);
  }
  return uses;
}

bool TableWanted() {
  const char* wanted = std::getenv("GULCH_CONTENT_USES");
  return wanted && *wanted && std::string(wanted) != "0";
}

void PrintTable(const char* title, const std::vector<std::string>& names, const Uses& uses,
                const std::map<std::string, std::string>& unused) {
  std::cout << "--- " << title << ": where the demo's content uses each\n";
  for (const std::string& name : names) {
    std::cout << name << ":";
    auto it = uses.find(name);
    if (it == uses.end()) {
      auto why = unused.find(name);
      std::cout << " unused (" << (why == unused.end() ? "not on the list" : why->second) << ")";
    } else {
      for (const std::string& where : it->second) std::cout << ' ' << where;
    }
    std::cout << '\n';
  }
}

// Each name is used, or listed with its reason; a listed name is a real name that is not used.
template <size_t N>
void CheckCoverage(const char* kind, const std::vector<std::string>& names, const Uses& uses, const Unused (&list)[N]) {
  std::map<std::string, std::string> unused;
  for (const Unused& entry : list) {
    EXPECT_TRUE(unused.emplace(entry.name, entry.reason).second) << entry.name << " is listed twice";
    EXPECT_TRUE(std::find(names.begin(), names.end(), entry.name) != names.end())
        << entry.name << " is listed as an unused " << kind << ", but there is no such " << kind;
  }
  if (TableWanted()) PrintTable(kind, names, uses, unused);
  size_t cUsed = 0;
  for (const std::string& name : names) {
    auto use = uses.find(name);
    bool listed = unused.contains(name);
    if (use != uses.end()) {
      ++cUsed;
      EXPECT_FALSE(listed) << "the " << kind << " " << name << " is used (" << *use->second.begin()
                           << "): take it off the list of unused ones";
    } else {
      EXPECT_TRUE(listed) << "nothing in the demo's content uses the " << kind << " " << name
                          << ": use it, or list it with the reason";
    }
  }
  std::cout << kind << "s: " << cUsed << " of " << names.size() << " used by the demo's content\n";
}

TEST(DemoContentCoverage, EveryCommandIsUsedByAScriptOrListedWithItsReason) {
  std::vector<std::string> names = CommandNames();
  ASSERT_GT(names.size(), 100u);
  Uses uses = CommandUses();
  ASSERT_TRUE(uses.contains("SAY"));
  CheckCoverage("command", names, uses, kUnusedCommands);
}

TEST(DemoContentCoverage, EveryComponentKindIsPlacedByATemplateOrListedWithItsReason) {
  // The game started as main starts it, so that every kind it registers is in the registry.
  std::vector<std::string> names;
  {
    gametest::GameBoot game;
    ASSERT_TRUE(game.Start(MakeTempFolder("gulch_coverage_"), 320, 180)) << game.error();
    names = engine::ComponentRegistry::Names();
  }
  ASSERT_GT(names.size(), 100u);
  Uses uses = ComponentUses();
  // A type in a template that is no registered component is a broken template.
  for (const auto& [type, where] : uses)
    if (std::isupper(static_cast<unsigned char>(type[0])) && !engine::ComponentRegistry::IsRegistered(type))
      ADD_FAILURE() << "no component kind " << type << " (" << *where.begin() << ")";
  CheckCoverage("component", names, uses, kUnusedComponents);
}

TEST(DemoContentCoverage, EveryStateBehaviourIsInAnAnimatorOrListedWithItsReason) {
  std::vector<std::string> names;
  {
    gametest::GameBoot game;
    ASSERT_TRUE(game.Start(MakeTempFolder("gulch_coverage_"), 320, 180)) << game.error();
    names = engine::StateMachineBehaviourRegistry::Names();
  }
  ASSERT_GE(names.size(), 10u);
  Uses uses = BehaviourUses();
  ASSERT_TRUE(uses.contains("Foley"));
  // A behaviour type that is not registered is a broken controller.
  for (const auto& [type, where] : uses)
    if (std::find(names.begin(), names.end(), type) == names.end())
      ADD_FAILURE() << "no state behaviour " << type << " (" << *where.begin() << ")";
  CheckCoverage("state behaviour", names, uses, kUnusedBehaviours);
}

}  // namespace
