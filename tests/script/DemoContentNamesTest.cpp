/*
 * Tests that names in the demo's content lead somewhere, in two ways. The first fixture merges the
 * game's JSON files into one object and looks names up in it or as files on disk, without running
 * the game. The second loads two of those files into ModelManager and runs their scripts through
 * the real runner, reading back pushed screens, errors, log lines and refused commands. Names
 * reach the lookups through small helpers that split rows and treat an absent value as empty, so
 * an optional name is skipped while a required one fails.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "app/input/Controls.h"
#include "data/keys/MKeyMapping.h"
#include "script/RunnerTestFixture.h"
#include "script/ScriptQueue.h"
#include "world/areas/GameWaaServices.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// A path that can't be opened gives an empty string, not an error. json::parse then throws on it
// and json::accept returns false, so a missing file still fails the test that wanted it.
std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Must stay above kCore, which is built from it: constants of one source file are initialized in
// the order they are written.
const fs::path kContent = GULCH_CONTENT_DIR;
const fs::path kCore = kContent / "packs/core/assets/assetbundleassets";

// Strips spaces and tabs only. For " ab " the first kept index is 1 and the last is 2, so
// substr(1, 2) gives "ab". A string of blanks alone has no such index and gives an empty one.
std::string Trim(const std::string& s) {
  size_t a = s.find_first_not_of(" \t");
  size_t b = s.find_last_not_of(" \t");
  return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
}

// Empty pieces in the middle are kept, but one after a final separator is not: "a,,b" gives three
// fields and "a,b," gives two. An empty line gives none. The field counts asserted below depend on
// this.
std::vector<std::string> Fields(const std::string& line, char sep = ',') {
  std::vector<std::string> out;
  std::stringstream in(line);
  std::string piece;
  while (std::getline(in, piece, sep)) out.push_back(Trim(piece));
  return out;
}

// The game data files merged section by section, the way the record store sees them.
json GameData() {
  json all = json::object();
  // The order matters: a record in a later file replaces the whole record of the same section and
  // id from an earlier one; their fields are not combined.
  for (const char* file : {"static_data.json", "data.json", "house.json"}) {
    json part = json::parse(ReadText(kContent / "resources/game" / file));
    for (auto& [section, records] : part.items())
      for (auto& [id, record] : records.items()) all[section][id] = record;
  }
  return all;
}

// Either format will do. The folder is fixed, so a name must carry no extension.
bool SpriteExists(const std::string& name) {
  return fs::exists(kCore / "sprites" / (name + ".svg")) || fs::exists(kCore / "sprites" / (name + ".png"));
}

// Sounds are looked up under the runtime folder, not under kContent like the sprites, so these
// files must be in place there before the tests run.
bool SoundExists(const std::string& name) {
  const fs::path root = fs::path(GULCH_RUNTIME_DIR) / "resources";
  for (const char* folder : {"sounds", "music"})
    for (const char* ext : {".wav", ".ogg"})
      if (fs::exists(root / folder / (name + ext))) return true;
  return false;
}

// Every name that the program's code or the data itself points at must be in the content, so
// that the demo runs without lookups that find nothing.
class DemoContentNamesTest : public ::testing::Test {
 protected:
  // GoogleTest builds a new fixture for each test, so each one parses the files again and may
  // change its copy. It can't be const, because the tests use operator[], which adds a null for a
  // missing section; contains() on that null is simply false.
  json data = GameData();

  // An unknown id gives an empty list, the same as a bucket with no lines. A test that only loops
  // over the result would then check nothing, which is why some assert that it isn't empty first.
  std::vector<std::string> Bucket(const std::string& id) {
    std::vector<std::string> lines;
    if (data["buckets"].contains(id))
      for (const json& line : data["buckets"][id]) lines.push_back(line.get<std::string>());
    return lines;
  }
  bool HasScript(const std::string& id) { return data["scripts"].contains(id); }
  bool HasWaa(const std::string& id) { return data["waas"].contains(id); }
};

// These names are written out by hand, since the data can't show what the code asks for. A name
// newly used in code has to be added here to be covered.
TEST_F(DemoContentNamesTest, RecordsTheCodeAsksForByName) {
  for (const char* script : {"ui_button_inventory", "ui_button_charsheet", "ui_button_map", "ui_playerstats",
                             "ui_playerstats_inv", "patchflags"})
    EXPECT_TRUE(HasScript(script)) << "script " << script;
  for (const char* waa : {"title_screen", "create_character", "c_desert", "aaa_coldstorage"})
    EXPECT_TRUE(HasWaa(waa)) << "area " << waa;
  for (const char* bucket : {"commandsounds", "uisounds", "enchantments", "itemtypes", "pardners", "horses",
                             "keymappings2", "options", "statuseffects", "rumbles", "rumblesbysound", "commandtext"})
    EXPECT_FALSE(Bucket(bucket).empty()) << "bucket " << bucket;
  // A pardner's fight record is "pardner_" + its id + "_" + its level, from level 0.
  for (const std::string& pardner : Bucket("pardners"))
    EXPECT_TRUE(data["actors"].contains("pardner_" + pardner + "_0")) << pardner;
  for (const char* prefab : {"waa", "player", "ui/title_screen", "ui/shootable_reticle", "ui/load_menu",
                             "ui/load_menu_switch", "ui/delete_saves", "ui/overlay_buttons_switch", "ui/effects_tray",
                             "ui/character_class_select_switch", "ui/confirm_dialog", "ui/confirm_dialog_switch",
                             "ui/combat_manager", "ui/combat_actor_info", "ui/combat_status_icon", "actor_root",
                             "actor_generic", "ui/combat_action_button", "ui/effect_tray_button"}) {
    // A name may hold a subfolder: "ui/load_menu" becomes prefabs/ui/load_menu.prefab.
    fs::path path = kCore / "prefabs" / (std::string(prefab) + ".prefab");
    // ASSERT ends the whole test at the first missing file, so later names go unchecked until it
    // is there. The check below it needs only valid JSON, not particular contents.
    ASSERT_TRUE(fs::exists(path)) << path;
    EXPECT_TRUE(json::accept(ReadText(path))) << path;
  }
}

// Escape and the digit keys are kept for themselves (Escape closes a menu, or opens the options
// with none open; digits pick dialog options): a layout that binds one would take the key first.
TEST_F(DemoContentNamesTest, KeyboardLayoutsLeaveTheReservedKeysFree) {
  const std::vector<std::string> layouts = Bucket("keymappings2");
  ASSERT_FALSE(layouts.empty());
  for (const std::string& text : layouts) {
    KeyMapping mapping;
    ASSERT_TRUE(MKeyMapping::FTryParseKeymapping(text, mapping)) << text.substr(0, 40);
    // The key list is optional even after a successful parse, so it must be known to be there
    // before the loop dereferences it.
    ASSERT_TRUE(mapping.keys.has_value());
    for (const KeyMapping::KeyInfo& info : *mapping.keys)
      for (int slot = 0; slot < 3; ++slot)
        EXPECT_FALSE(Controls::FIsReservedKeycode(info.Slot(slot)))
            << mapping.name << ": " << KeyNames::Name(info.key) << " slot " << slot;
  }
}

TEST_F(DemoContentNamesTest, StatusEffectRowsNameTheirScriptsSpritesAndEffects) {
  for (const std::string& line : Bucket("statuseffects")) {
    std::vector<std::string> f = Fields(line);
    // Stops before the indexing below can run past the end. The fourth field is counted but its
    // value isn't checked, and it can't be blank at the end of the row: "a,b,c," splits into three
    // fields.
    ASSERT_EQ(f.size(), 4u) << line;
    EXPECT_TRUE(data["effects"].contains(f[0])) << line;
    EXPECT_TRUE(HasScript(f[1])) << line;
    EXPECT_TRUE(SpriteExists(f[2])) << line;
  }
}

TEST_F(DemoContentNamesTest, TravelMapNamesItsAreasIconsAndTiles) {
  std::vector<std::string> lines = Bucket("map_frontier");
  ASSERT_FALSE(lines.empty());
  std::set<std::string> nodeWaas;
  for (const std::string& line : lines) {
    // A row is a key, a colon and comma-separated fields. Only the first colon splits it; later
    // ones stay in the fields.
    size_t colon = line.find(':');
    ASSERT_NE(colon, std::string::npos) << line;
    std::string key = line.substr(0, colon);
    std::vector<std::string> f = Fields(line.substr(colon + 1));
    if (key == "background") {
      ASSERT_EQ(f.size(), 3u) << line;
      // The background is cut into numbered sprites, counted from 1. With fields "map, 3, 2" there
      // are 6 tiles, so map1 to map6 must exist.
      int tiles = std::stoi(f[1]) * std::stoi(f[2]);
      for (int i = 1; i <= tiles; ++i) EXPECT_TRUE(SpriteExists(f[0] + std::to_string(i))) << f[0] << i;
    } else if (key == "travelwaa") {
      EXPECT_TRUE(HasWaa(f[0])) << line;
    } else if (key == "replace") {
      // The first and third fields are sprites; the middle one is only counted.
      ASSERT_EQ(f.size(), 3u) << line;
      EXPECT_TRUE(SpriteExists(f[0])) << line;
      EXPECT_TRUE(SpriteExists(f[2])) << line;
    } else if (key != "obstacle") {
      // Any key not handled above, other than "obstacle", is taken as a place, with its area in
      // the third field and its icon in the fourth. A new kind of row therefore needs its own
      // branch, or it is checked as a place.
      ASSERT_GE(f.size(), 4u) << line;
      EXPECT_TRUE(HasWaa(f[2])) << line;
      EXPECT_TRUE(SpriteExists(f[3])) << line;
      // Gathered here and compared only after the loop, so that a place may stand on any line of
      // the map.
      nodeWaas.insert(f[2]);
    }
  }
  // An area's parent is its root on the travel map, so it must be one of the map's places.
  for (auto& [id, waa] : data["waas"].items()) {
    if (waa.contains("parentwaa")) {
      EXPECT_TRUE(nodeWaas.count(waa["parentwaa"].get<std::string>())) << id;
    }
  }
}

TEST_F(DemoContentNamesTest, AreasNameExistingSpritesAndScripts) {
  for (auto& [id, waa] : data["waas"].items()) {
    for (const char* key : {"groundtexture", "horizon", "parallax1", "parallax2", "leftwall", "rightwall"})
      if (waa.contains(key)) {
        EXPECT_TRUE(SpriteExists(waa[key].get<std::string>())) << id << " " << key;
      }
    if (!waa.contains("elements")) continue;
    for (auto& [eid, element] : waa["elements"].items()) {
      // Keys an element doesn't have are skipped; a key that is present must name something real.
      // The same holds for the script and prefab keys below.
      for (const char* key : {"asset", "usedasset"}) {
        if (element.contains(key)) {
          EXPECT_TRUE(SpriteExists(element[key].get<std::string>())) << id << "/" << eid;
        }
      }
      for (const char* key : {"script", "scriptused", "oncreate"}) {
        if (element.contains(key)) {
          EXPECT_TRUE(HasScript(element[key].get<std::string>())) << id << "/" << eid << " " << key;
        }
      }
      for (const char* key : {"prefab", "usedprefab"}) {
        if (element.contains(key)) {
          EXPECT_TRUE(fs::exists(kCore / "prefabs" / (element[key].get<std::string>() + ".prefab"))) << id << "/" << eid;
        }
      }
    }
  }
}

// The action bar of a fight: the player's combat skills and combat items, the basic attacks and
// the favourites' ids, and the effects tray's icons.
TEST_F(DemoContentNamesTest, CombatSkillsItemsAndEffectsNameTheirScriptsAndIcons) {
  // Gives an empty string for a missing key or a value that isn't text. contains() has to come
  // first, because operator[] on a const json must not be given a missing key.
  auto text = [](const json& record, const char* key) {
    return record.contains(key) && record[key].is_string() ? record[key].get<std::string>() : std::string();
  };
  // Counted so that the test can't pass by finding no combat records at all; the minimums are
  // checked after the loops.
  int combatSkills = 0, combatItems = 0;
  for (auto& [id, skill] : data["skills"].items()) {
    // A skill without a script is left out of the count and of the checks. One with a script needs
    // an icon too, while its description script is optional.
    if (text(skill, "script").empty()) continue;
    ++combatSkills;
    EXPECT_TRUE(HasScript(text(skill, "script"))) << id;
    if (!text(skill, "desc_script").empty()) {
      EXPECT_TRUE(HasScript(text(skill, "desc_script"))) << id;
    }
    EXPECT_TRUE(SpriteExists(text(skill, "icon"))) << id;
  }
  // The basic attacks only have to exist as records; they need no script.
  for (const char* id : {"attack_melee", "attack_ranged", "giveup"}) EXPECT_TRUE(data["skills"].contains(id)) << id;
  for (auto& [id, item] : data["items"].items()) {
    if (text(item, "slot") != "combatitem") continue;
    ++combatItems;
    EXPECT_TRUE(HasScript(text(item, "script"))) << id;
    if (!text(item, "desc_script").empty()) {
      EXPECT_TRUE(HasScript(text(item, "desc_script"))) << id;
    }
    EXPECT_TRUE(SpriteExists(text(item, "icon"))) << id;
  }
  EXPECT_GE(combatSkills, 4);
  EXPECT_GE(combatItems, 1);
  EXPECT_EQ(text(data["items"]["beans"], "category"), "consumable");
  for (auto& [id, effect] : data["effects"].items()) EXPECT_TRUE(SpriteExists(text(effect, "icon"))) << id;
}

TEST_F(DemoContentNamesTest, EmittersProjectilesAndSkillsNameExistingSprites) {
  // spriteNames is a comma-separated list and is required: get on a missing value throws, which
  // fails the test.
  for (auto& [id, emitter] : data["emitters"].items())
    for (const std::string& sprite : Fields(emitter["spriteNames"].get<std::string>()))
      EXPECT_TRUE(SpriteExists(sprite)) << id << " " << sprite;
  for (auto& [id, projectile] : data["projectiles"].items()) {
    // A shot drawn only by its beam shows no picture of its own.
    if (projectile.contains("sprite")) {
      EXPECT_TRUE(SpriteExists(projectile["sprite"].get<std::string>())) << id;
    }
    // The add-on emitters are records of the data; the add-on templates exist.
    for (auto& [key, value] : projectile.items()) {
      if (!value.is_string()) continue;
      // Only the first field is a name to look up; the ones after it are not checked here.
      const std::vector<std::string> f = Fields(value.get<std::string>());
      // An empty value splits into no fields, and front() on an empty vector is undefined.
      if (f.empty()) continue;
      const std::string& name = f.front();
      // Matching by prefix also takes in keys with a suffix, such as "flyemitter2", while the two
      // prefab keys must match exactly.
      if (key.starts_with("flyemitter") || key.starts_with("hitemitter")) {
        EXPECT_TRUE(data["emitters"].contains(name)) << id << " " << key;
      } else if (key == "flyprefab" || key == "hitprefab") {
        EXPECT_TRUE(fs::exists(kCore / "prefabs" / (name + ".prefab"))) << id << " " << key;
      }
    }
  }
  for (auto& [id, skill] : data["skills"].items())
    for (const json& level : skill["levels"]) {
      if (level.contains("icon")) {
        EXPECT_TRUE(SpriteExists(level["icon"].get<std::string>())) << id;
      }
    }
}

TEST_F(DemoContentNamesTest, SoundTablesNameGeneratedSounds) {
  for (const char* bucket : {"uisounds", "commandsounds"}) {
    for (const std::string& line : Bucket(bucket)) {
      std::vector<std::string> f = Fields(line);
      // Passes over rows too short to name a sound, and the row that holds a setting instead of
      // one.
      if (f.size() < 2 || f[0] == "mintimebetweensounds") continue;
      // The fifth field is the number of variants, and a shorter row has one. A single variant
      // uses the bare name, with no number added.
      int variants = f.size() > 4 ? std::stoi(f[4]) : 1;
      if (variants <= 1) {
        EXPECT_TRUE(SoundExists(f[1])) << line;
        continue;
      }
      for (int i = 1; i <= variants; ++i) {
        // Numbers below ten get a leading zero: "step" with 12 variants needs step01 to step09,
        // then step10 to step12.
        std::string name = f[1] + (i < 10 ? "0" : "") + std::to_string(i);
        EXPECT_TRUE(SoundExists(name)) << line << " " << name;
      }
    }
  }
}

// The menu keys' scripts, run through the real script runner, open their screens.
class DemoMenuScriptTest : public RunnerTest {
 protected:
  // The base SetUp has to be called by hand, as this override replaces it. house.json is not
  // loaded here, unlike in GameData.
  void SetUp() override {
    RunnerTest::SetUp();
    ModelManager::Instance().Parse(ReadText(kContent / "resources/game/static_data.json"), false);
    ModelManager::Instance().Parse(ReadText(kContent / "resources/game/data.json"), false);
  }
};

TEST_F(DemoMenuScriptTest, MenuKeyScriptsOpenTheirScreens) {
  const std::pair<const char*, const char*> cases[] = {
      {"ui_button_inventory", "inventory"}, {"ui_button_charsheet", "character_sheet"}, {"ui_button_map", "map"}};
  for (const auto& [script, screen] : cases) {
    // Emptied for each case, so the comparison sees only this script's screens. It compares the
    // full list, so a script that opens a second screen fails as well.
    app.pushedStates.clear();
    ScriptContext ctx(script, &player(), nullptr, nullptr, false);
    ctx.Run();
    EXPECT_EQ(app.pushedStates, std::vector<std::string>{screen}) << script;
  }
  // front() is safe to write here: GoogleTest evaluates the streamed message only when the check
  // fails, and then the list has an entry.
  EXPECT_TRUE(errors.empty()) << errors.front();
}

// The strings are compared whole, so a line for a stat the player was never given would fail the
// test.
TEST_F(DemoMenuScriptTest, PlayerStatsShowOnlyWhatThePlayerHas) {
  player().SetString("name", "Dot Calloway");
  player().SetInt("hp", 7);
  player().SetInt("maxhp", 10);
  EXPECT_EQ(player().StrCharSheetStats(), "<b>Dot Calloway</b>\nHP: 7 / 10");
  EXPECT_EQ(player().StrInventoryStats(), "HP: 7 / 10");
  EXPECT_TRUE(errors.empty()) << errors.front();
}

}  // namespace

namespace {

// The real world-side command set, noting every command that neither the window nor it took.
class WorldCommandsSeen final : public GameWaaServices {
 public:
  std::vector<std::string> untaken;
  // The real handler runs first and its answer is returned unchanged, so scripts behave as they
  // would without this class; it only takes notes.
  bool FPerformWorldCommand(MEvalContext& ctx, MCommand& cmd) override {
    bool taken = GameWaaServices::FPerformWorldCommand(ctx, cmd);
    if (!taken && !FFightOp(cmd.op)) untaken.push_back(cmd.ToString());
    return taken;
  }
  // The ops of the fight's own handler, which takes them when the script runs in a fight.
  static bool FFightOp(MCommand::Op op) {
    // The ranges follow the order of the enumerators in MCommand. An op inserted between two of
    // these ends counts as a fight op and is no longer reported when nothing takes it.
    return op == MCommand::CONTINUETURN || op == MCommand::ENDTURN || op == MCommand::DISABLESKILL ||
           op == MCommand::SUPERDISABLESKILL ||
           (op >= MCommand::TARGET && op <= MCommand::THOUGHTBUBBLE) ||
           (op >= MCommand::FIREPROJECTILE && op <= MCommand::PARTICLEBURST) ||
           (op >= MCommand::SWAPSPRITE && op <= MCommand::REMOVEACTORPROP);
  }
};

// Every state of every script of the demo's data runs without a script error, and every command
// that reaches the world side is one it performs. No area is loaded here, so element commands
// (and the player's face) may only report that; an element's script has its area's record.
TEST_F(DemoMenuScriptTest, EveryScriptStateRunsWithoutErrors) {
  WorldCommandsSeen world;
  // Declared after world so that it is destroyed first and never holds a pointer to a dead object.
  engine::ServiceScope<WaaServices> worldScope(&world);
  // Read again as plain JSON to get the names of the states. Only data.json's scripts are run, not
  // those of static_data.json.
  json scripts = json::parse(ReadText(kContent / "resources/game/data.json"))["scripts"];
  // The travel map names the ride's ends before it runs "randomencounter".
  player().SetString("travelfrom", "cinder_flats");
  player().SetString("travelto", "bonebrush_canyon");
  for (auto& [id, script] : scripts.items()) {
    for (auto& [state, commands] : script.items()) {
      if (!commands.is_array()) continue;
      // Cleared for each state so that a failure is reported under the state that caused it. The
      // player is not reset, so flags set by one state are still there for the next.
      errors.clear();
      world.untaken.clear();
      // An element's script runs with its area's record and its own, as walking into it does.
      MWaa* waa = nullptr;
      MData* object = nullptr;
      // Finds the first element whose "script" is this id; the test on waa keeps later matches
      // from replacing it. A script that no element names this way runs with both pointers null.
      for (const auto& [waaid, record] : ModelManager::Instance().waas)
        for (const auto& element : record->elements)
          if (!waa && element->GetStr("script") == id) {
            waa = record.get();
            object = element.get();
          }
      ScriptContext ctx(id, &player(), waa, object, false);
      ctx.RunState(state);
      // Drops the errors that come only from having no area loaded. They are recognised by their
      // wording, so changing those messages means changing these strings too.
      std::erase_if(errors, [](const std::string& e) {
        return e.ends_with("needs a WAA to be loaded, but one isn't.") ||
               e.find("and a player, got [") != std::string::npos ||  // no player walks here
               e.ends_with("There's no current WAA, I can't find any elements like this!");
      });
      EXPECT_TRUE(errors.empty()) << id << "." << state << ": " << errors.front();
      EXPECT_TRUE(world.untaken.empty()) << id << "." << state << ": no handler takes " << world.untaken.front();
      // A log line about something not available yet is accepted; anything else the state logged
      // is a failure.
      std::erase_if(logged, [](const std::string& l) { return l.find("is not available yet") != std::string::npos; });
      EXPECT_TRUE(logged.empty()) << id << "." << state << ": " << logged.front();
      logged.clear();
    }
  }
  // The queues belong to the class, not to this test, so whatever the scripts queued is removed
  // before another test can meet it.
  ScriptQueue::ClearAllQueues();
}

}  // namespace

TEST_F(DemoContentNamesTest, AreasNameTheirPlanesTemplatesSoundsAndSnapshots) {
  // Stricter than the prefab checks on elements: the file must also parse as JSON.
  auto prefabExists = [](const std::string& name) {
    fs::path path = kCore / "prefabs" / (name + ".prefab");
    return fs::exists(path) && json::accept(ReadText(path));
  };
  json mixer = json::parse(ReadText(kContent / "resources/audio/mixer.json"));
  for (auto& [id, record] : data["waas"].items()) {
    json& waa = record;  // a plain reference, which a lambda may capture
    auto text = [&](const char* key) { return waa.contains(key) && waa[key].is_string() ? waa[key].get<std::string>() : std::string(); };
    // Plane lists: sprite names, "-" left items and a "*" repeat count.
    for (const char* key : {"horizon", "parallax1", "parallax2", "foregroundparallax", "foregroundparallax2",
                            "foregroundparallax3"})
      for (std::string item : Fields(text(key))) {
        // A repeat count names no sprite, and a leading "-" is not part of the name. For "mesa,
        // -butte, *3" the sprites looked up are mesa and butte.
        if (item.empty() || item[0] == '*') continue;
        if (item[0] == '-') item = item.substr(1);
        EXPECT_TRUE(SpriteExists(item)) << id << " " << key << " " << item;
      }
    if (!text("cornersprite").empty()) {
      EXPECT_TRUE(SpriteExists(text("cornersprite"))) << id;
    }
    // An area that names no camera is checked against camera_exterior, so that template must exist
    // as soon as one area leaves the key out. The sky has no such default and is skipped when
    // absent.
    std::string camera = text("camera").empty() ? "exterior" : text("camera");
    EXPECT_TRUE(prefabExists("camera_" + camera)) << id << " camera " << camera;
    if (!text("sky").empty()) {
      EXPECT_TRUE(prefabExists("sky_" + text("sky"))) << id;
    }
    for (const char* key : {"music", "ambientsound1", "ambientsound2", "ambientsound3", "ambientsound4"})
      if (!text(key).empty()) {
      EXPECT_TRUE(SoundExists(text(key))) << id << " " << key;
    }
    if (!text("mixer").empty()) {
      // The area's mixer value is a key under "snapshots" in mixer.json, not a file name.
      EXPECT_TRUE(mixer["snapshots"].contains(text("mixer"))) << id;
    }
  }
  // Not taken from any area's record, so it is checked once, outside the loop.
  EXPECT_TRUE(SpriteExists("dropcloth_white"));
}
