// The demo's inventory content: the templates the screen is made from, a filter table whose
// lines all become filters with icons that exist, items whose icons and use scripts exist, and
// a way into the screen's equip and use paths in play (the class choice hands over a hat, the
// beans can be eaten).

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>

#include "menus/inventory/InventoryFilter.h"

namespace fs = std::filesystem;
using json = nlohmann::json;

namespace {

const fs::path kContent = GULCH_CONTENT_DIR;
const fs::path kCore = kContent / "packs/core/assets/assetbundleassets";

json Data() {
  std::ifstream in(kContent / "resources/game/data.json");
  std::stringstream text;
  text << in.rdbuf();
  return json::parse(text.str());
}

bool SpriteExists(const std::string& name) {
  return fs::exists(kCore / "sprites" / (name + ".svg")) || fs::exists(kCore / "sprites" / (name + ".png"));
}

bool Contains(const json& commands, const std::string& op, const std::string& arg) {
  for (const json& command : commands)
    if (command.size() >= 2 && command[0] == op && command[1] == arg) return true;
  return false;
}

TEST(InventoryContent, TemplatesFilterTableItemsAndTheWaysIn) {
  for (const char* prefab : {"inventory", "inventory_item", "inventory_gear", "inventory_filter_button", "inventory_use_button",
                             "inventory_switch", "inventory_item_switch", "inventory_filter_tab", "inventory_equip_button"}) {
    fs::path path = kCore / "prefabs/ui" / (std::string(prefab) + ".prefab");
    ASSERT_TRUE(fs::exists(path)) << path;
  }
  for (const char* sprite : {"ui_filter_frame", "ui_filter_frame_selected", "icon_asterisk", "icon_new"})
    EXPECT_TRUE(SpriteExists(sprite)) << sprite;

  const json data = Data();
  const json& lines = data["buckets"][InventoryDefs::FILTER_BUCKET];
  ASSERT_TRUE(lines.is_array());
  std::vector<std::string> text;
  for (const json& line : lines) text.push_back(line.get<std::string>());
  auto filters = InventoryDefs::LoadFilters(text);
  EXPECT_EQ(filters.size(), text.size()) << "every line has its four fields";
  // The controller screen's tabs: "Newest Stuff", then the lines that name a slot.
  std::string tabs;
  for (const auto& fd : InventoryDefs::LoadSwitchFilters(text)) tabs += fd.title + ";";
  EXPECT_EQ(tabs, "Newest Stuff;Hats;Shirts;Pants;Weapons;Pistols;");
  std::set<std::string> keys;
  for (const auto& fd : filters) {
    EXPECT_TRUE(keys.insert(fd.ToString()).second) << "key texts are unique: " << fd.ToString();
    EXPECT_TRUE(SpriteExists(fd.iconName)) << fd.iconName;
  }
  for (const char* slot : {"hat", "shirt", "pants", "weapon", "pistol"})
    EXPECT_TRUE(keys.count(std::string("gear,") + slot)) << "an empty " << slot << " slot has its filter and icon";

  for (const auto& [id, item] : data["items"].items()) {
    if (item.contains("icon")) {
      EXPECT_TRUE(SpriteExists(item["icon"])) << id;
    }
    if (item.contains("usescript")) {
      EXPECT_TRUE(data["scripts"].contains(item["usescript"])) << id;
    }
  }
  EXPECT_EQ(data["items"]["beans"]["usescript"], "use_beans");
  EXPECT_TRUE(data["scripts"]["use_beans"].contains("invpopup")) << "eating shows in the inventory popup";
  EXPECT_TRUE(Contains(data["scripts"]["cre_confirmclass"]["yes"], "ADDITEM", "hat")) << "a hat to wear from the start";
}

}  // namespace
