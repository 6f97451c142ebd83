// The save form of an item: its map field by field, then its enchantments; and the short form
// that names a data item as its parent.

#include <algorithm>

#include "data/records/MItem.h"
#include "data/store/ModelManager.h"
#include "data/text/NumberText.h"
#include "data/saves/SaveJson.h"

using SaveJson::Json;

Json MItem::Serialize() const {
  Json json = Json::object();
  for (const auto& [key, value] : data) SaveJson::AppendNew(json, key, value);
  if (enchantments) {
    Json ench = Json::object();
    for (const auto& [key, value] : enchantments->data) SaveJson::AppendNew(ench, key, value);
    json["enchantments"] = std::move(ench);
  }
  return json;
}

std::unique_ptr<MItem> MItem::Deserialize(const Json& json, bool* fUnrestorable) {
  if (fUnrestorable) *fUnrestorable = false;
  auto unrestorable = [&]() -> std::unique_ptr<MItem> {
    if (fUnrestorable) *fUnrestorable = true;
    return nullptr;
  };
  if (!json.is_object()) return unrestorable();
  auto parent = json.find("parent");
  if (parent == json.end()) {
    auto id = json.find("id");
    if (id == json.end() || !id->is_string()) return unrestorable();
    auto item = std::make_unique<MItem>(id->get<std::string>(), SaveJson::MapFromObject(json));
    auto ench = json.find("enchantments");
    if (ench != json.end() && ench->is_object())
      item->enchantments = std::make_unique<MStatAdjustments>("enchantments", SaveJson::MapFromObject(*ench));
    return item;
  }
  // The short form: a copy of the data item, with a quantity and a new mark.
  if (!parent->is_string()) return nullptr;
  MItem* source = ModelManager::GetItem(parent->get<std::string>());
  if (!source) return nullptr;
  std::unique_ptr<MItem> item = source->Clone();
  int32_t qty = 1;
  auto q = json.find("qty");
  if (q != json.end() && q->is_string()) qty = NumberText::ParseInt(q->get<std::string>()).value_or(1);
  item->quantity(qty);
  auto isNew = json.find("new");
  if (isNew != json.end() && isNew->is_string()) {
    std::string text = isNew->get<std::string>();
    std::string lower = text;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (text != "0" && lower != "false") item->isNew(true);
  }
  return item;
}
