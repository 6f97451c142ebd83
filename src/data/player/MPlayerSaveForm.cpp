// The save form of the player record and of the permanent flags. Reading decodes into a fresh
// record and takes it over only when the whole player object could be read, so a damaged save
// never leaves a half-restored player behind.

#include <cmath>
#include <limits>
#include <stdexcept>

#include "data/records/MItem.h"
#include "data/player/MPlayer.h"
#include "data/text/NumberText.h"
#include "data/saves/SaveJson.h"
#include "data/player/Store.h"

using SaveJson::Json;

namespace {

Json FlagsObject(const MData& flags) {
  Json json = Json::object();
  for (const std::string& key : flags.GetDataKeys())
    if (const std::string* value = flags.data.Find(key)) SaveJson::AppendNew(json, key, *value);
  return json;
}

// Streaming twin of FlagsObject: both leave out keys that are not data keys, so a change to one
// filter needs the same change in the other.
void WriteFlags(SaveJson::PrettyWriter& writer, const MData& flags) {
  writer.BeginObject();
  for (const auto& [key, value] : flags.data) {
    if (!MData::FIsDataKey(key)) continue;
    writer.Key(key);
    writer.String(value);
  }
  writer.EndObject();
}

// The record's removeZeroes is the opposite of keepZeroes: Deserialize builds daily flags with it
// on and permanent flags with it off.
std::shared_ptr<MData> FlagsRecord(const char* id, const Json& json, bool keepZeroes) {
  auto record = std::make_shared<MData>(MData::FLAGS, id, SaveJson::MapFromObject(json));
  record->removeZeroes = !keepZeroes;
  return record;
}

// A field of gear, effects or skills: a number, truncated to an integer.
int32_t CountOf(const Json& value) {
  // Numeric strings are accepted too: "3.7" gives 3 and "-3.7" gives -3. Text that does not parse
  // becomes NaN, which the finiteness test below turns into an error.
  double d = 0;
  if (value.is_number())
    d = value.get<double>();
  else if (value.is_string())
    d = NumberText::ParseDouble(value.get<std::string>()).value_or(std::numeric_limits<double>::quiet_NaN());
  else
    throw std::runtime_error("a count is not a number");
  // The test must come before the cast, since converting an out-of-range double to int32_t is
  // undefined. It looks at the value before truncation, so 2147483647.5 is refused as well.
  if (!std::isfinite(d) || d > std::numeric_limits<int32_t>::max() || d < std::numeric_limits<int32_t>::min())
    throw std::runtime_error("a count is out of range");
  return static_cast<int32_t>(std::trunc(d));
}

// The returned reference points into player, which must outlive its use. A missing or mistyped
// field throws, which makes Deserialize give up the whole load.
const Json& RequiredObject(const Json& player, const char* field) {
  auto it = player.find(field);
  if (it == player.end() || !it->is_object()) throw std::runtime_error(std::string("no \"") + field + "\" object");
  return *it;
}

// Comparing lengths after trimming refuses names with outer white space: " 7" trims to one
// character but has two, so it throws although the number itself may parse.
int32_t InvidOf(const std::string& fieldName) {
  std::optional<int32_t> n = NumberText::ParseInt(fieldName);
  if (!n || NumberText::TrimWhite(fieldName).size() != fieldName.size())
    throw std::runtime_error("inventory id [" + fieldName + "] is not a decimal integer");
  return *n;
}

}  // namespace

// Builds the save as a tree in memory, with the same fields in the same order as WriteSerialized;
// a field added to one belongs in the other too. Permanent flags are not included, they have their
// own methods below, yet Deserialize takes them when they are present.
Json MPlayer::Serialize() {
  Json json = Json::object();
  Json flagsJson = Json::object();
  // The player's own map is written whole, without the data-key filter that FlagsObject applies to
  // the daily flags.
  for (const auto& [key, value] : data) SaveJson::AppendNew(flagsJson, key, value);
  json["flags"] = std::move(flagsJson);
  json["dailyflags"] = FlagsObject(*dailyflags);
  Json itemsJson = Json::object();
  for (const auto& [invid, item] : items)
    if (item) SaveJson::AppendNew(itemsJson, NumberText::FormatInt(invid), item->Serialize());
  json["items"] = std::move(itemsJson);
  Json gearJson = Json::object();
  for (const auto& [slot, invid] : gear) SaveJson::AppendNew(gearJson, slot, invid);
  json["gear"] = std::move(gearJson);
  Json effectsJson = Json::object();
  for (const auto& [id, stacks] : effects) SaveJson::AppendNew(effectsJson, id, stacks);
  json["effects"] = std::move(effectsJson);
  Json skillsJson = Json::object();
  for (const auto& [id, level] : skills) SaveJson::AppendNew(skillsJson, id, level);
  json["skills"] = std::move(skillsJson);
  Json storesJson = Json::object();
  for (const auto& [storeId, store] : stores) {
    // Null stores and null items are skipped here and in WriteSerialized, so they are gone after a
    // save and a load.
    if (!store) continue;
    Json storeItems = Json::object();
    for (const auto& [invid, item] : store->items)
      if (item) SaveJson::AppendNew(storeItems, NumberText::FormatInt(invid), item->Serialize());
    SaveJson::AppendNew(storesJson, storeId, Json{{"id", store->id}, {"items", std::move(storeItems)}});
  }
  json["stores"] = std::move(storesJson);
  // Only the names are listed here; the values of these properties travel in "flags" with the rest
  // of the map.
  Json properties = Json::array();
  for (const auto& [name, present] : propertyNames)
    if (present) properties.push_back(name);
  json["properties"] = std::move(properties);
  return json;
}

// Sends the record straight to the writer instead of building one tree for the player; just the
// single items pass through a Json value. Each Begin call needs its End call on the same path,
// which is why null entries are skipped before their key is written.
void MPlayer::WriteSerialized(SaveJson::PrettyWriter& writer) {
  writer.BeginObject();
  writer.Key("flags");
  writer.BeginObject();
  for (const auto& [key, value] : data) {
    writer.Key(key);
    writer.String(value);
  }
  writer.EndObject();
  writer.Key("dailyflags");
  WriteFlags(writer, *dailyflags);
  writer.Key("items");
  writer.BeginObject();
  for (const auto& [invid, item] : items) {
    if (!item) continue;
    writer.Key(NumberText::FormatInt(invid));
    writer.Value(item->Serialize());
  }
  writer.EndObject();
  // Gear, effects and skills are all ordered maps from a string to an integer, so one lambda
  // writes the three.
  auto counts = [&writer](const char* name, const OrderedMap<int32_t>& map) {
    writer.Key(name);
    writer.BeginObject();
    for (const auto& [key, n] : map) {
      writer.Key(key);
      writer.Int(n);
    }
    writer.EndObject();
  };
  counts("gear", gear);
  counts("effects", effects);
  counts("skills", skills);
  writer.Key("stores");
  writer.BeginObject();
  for (const auto& [storeId, store] : stores) {
    if (!store) continue;
    writer.Key(storeId);
    writer.BeginObject();
    writer.Key("id");
    writer.String(store->id);
    writer.Key("items");
    writer.BeginObject();
    for (const auto& [invid, item] : store->items) {
      if (!item) continue;
      writer.Key(NumberText::FormatInt(invid));
      writer.Value(item->Serialize());
    }
    writer.EndObject();
    writer.EndObject();
  }
  writer.EndObject();
  writer.Key("properties");
  writer.BeginArray();
  for (const auto& [name, present] : propertyNames)
    if (present) writer.String(name);
  writer.EndArray();
  writer.EndObject();
}

void MPlayer::WritePermaflags(SaveJson::PrettyWriter& writer) { WriteFlags(writer, *permaflags); }

// Each step reads into fresh and reports trouble by throwing. The handler at the end turns that
// into false plus an error text, and the members of this object are assigned only after the last
// item, count and store has been read.
bool MPlayer::Deserialize(const Json& player, std::string* error) {
  try {
    if (!player.is_object()) throw std::runtime_error("the player data is not an object");
    MPlayer fresh;
    fresh.data.clear();
    // 1-3. Own map and property names.
    fresh.data = SaveJson::MapFromObject(RequiredObject(player, "flags"));
    // String fields directly on the player object become properties. They are set after the flags
    // were loaded, so such a field wins over a flag with the same key.
    for (auto it = player.begin(); it != player.end(); ++it) {
      if (!it.value().is_string()) continue;
      fresh.propertyNames.Set(it.key(), true);
      fresh.SetString(it.key(), UnescapeQuote(it.value().get<std::string>()));
    }
    if (auto props = player.find("properties"); props != player.end() && props->is_array())
      for (const Json& name : *props)
        if (name.is_string()) fresh.propertyNames.Set(name.get<std::string>(), true);
    // 4-5. Daily flags; permanent flags only when the save carries them.
    fresh.dailyflags = FlagsRecord(KEY_DAILYFLAGS, RequiredObject(player, "dailyflags"), false);
    // Stays null when the save has no permanent flags, and the takeover below then keeps the ones
    // already in memory.
    std::shared_ptr<MData> savedPermaflags;
    if (auto perma = player.find("permaflags"); perma != player.end() && perma->is_object())
      savedPermaflags = FlagsRecord(KEY_PERMAFLAGS, *perma, true);
    // 6. Inventory, under the ids of its field names.
    int32_t nextId = 1, nextStamp = 1;
    // Keeps a counter one above the highest number seen: with the counter at 5, a used 7 moves it
    // to 8 and a used 3 changes nothing. The largest int32_t is skipped because adding 1 would
    // overflow.
    auto raise = [](int32_t& counter, int32_t used) {
      if (used < std::numeric_limits<int32_t>::max() && used + 1 > counter) counter = used + 1;
    };
    for (const auto& [field, value] : RequiredObject(player, "items").items()) {
      int32_t invid = InvidOf(field);
      bool unrestorable = false;
      std::unique_ptr<MItem> item = MItem::Deserialize(value, &unrestorable);
      // An item flagged as unrestorable fails the whole load, whereas a null item without that
      // flag is just left out.
      if (unrestorable) throw std::runtime_error("item [" + field + "] cannot be restored");
      if (!item) continue;
      // The field name decides the id, replacing whatever id the item carried, so the key in items
      // and the item's own id agree.
      item->invid(invid);
      // The new-items flag is not saved as such; it is worked out again from the marks on the
      // items.
      if (item->isNew()) fresh.m_fHasNewItems = true;
      raise(nextId, invid);
      // An item without a timestamp takes its id as one, so 12 becomes stamp 12, and the stamp
      // counter is then raised past it.
      if (item->timestamp() == MItem::TIMESTAMP_INVALID) item->timestamp(invid);
      raise(nextStamp, item->timestamp());
      fresh.items.Set(invid, std::shared_ptr<MItem>(std::move(item)));
    }
    // 7. Gear, effects and skills (a property set above may have made a slot: start afresh).
    fresh.gear.clear();
    for (const auto& [slot, value] : RequiredObject(player, "gear").items()) fresh.gear.Set(slot, CountOf(value));
    for (const auto& [id, value] : RequiredObject(player, "effects").items()) fresh.effects.Set(id, CountOf(value));
    for (const auto& [id, value] : RequiredObject(player, "skills").items()) fresh.skills.Set(id, CountOf(value));
    // 8. Stores. An entry without an inventory id of its own is filed under its field name (or a
    // fresh id), so that such entries do not overwrite one another.
    std::vector<std::shared_ptr<MItem>> unfiled;
    // These raw pointers stay valid because fresh.stores shares ownership of each store until the
    // waiting items have been placed.
    std::vector<Store*> unfiledStores;
    // Stores are optional, unlike the inventory and gear. A store whose value or item list is not
    // an object still comes back, but empty.
    if (auto storesJson = player.find("stores"); storesJson != player.end() && storesJson->is_object()) {
      for (const auto& [storeId, storeJson] : storesJson->items()) {
        auto store = std::make_shared<Store>(storeId);
        if (storeJson.is_object()) {
          if (auto storeItems = storeJson.find("items"); storeItems != storeJson.end() && storeItems->is_object()) {
            for (const auto& [field, value] : storeItems->items()) {
              // No unrestorable flag is passed here, so a store entry that yields null is skipped
              // rather than failing the load.
              std::unique_ptr<MItem> item = MItem::Deserialize(value);
              if (!item) continue;
              std::optional<int32_t> fieldId = NumberText::ParseInt(field);
              // The field's number counts as used even when the item has an id of its own, which
              // keeps later fresh ids clear of both.
              if (fieldId) raise(nextId, *fieldId);
              // An item without an id under field "12" gets 12. Under a field that is not a number
              // it has to wait, because ids still to be read could collide with one chosen now.
              if (item->invid() == MItem::INVID_INVALID) {
                if (fieldId && *fieldId != MItem::INVID_INVALID) {
                  item->invid(*fieldId);
                } else {
                  unfiled.push_back(std::shared_ptr<MItem>(std::move(item)));
                  unfiledStores.push_back(store.get());
                  continue;
                }
              }
              raise(nextId, item->invid());
              store->AddItemLoading(std::shared_ptr<MItem>(std::move(item)));
            }
          }
        }
        fresh.stores.Set(storeId, std::move(store));
      }
    }
    // By now the inventory and all stores have raised nextId. If it stands at 41, the first
    // waiting item gets 41 and the next one 42.
    for (size_t i = 0; i < unfiled.size(); ++i) {
      unfiled[i]->invid(nextId);
      raise(nextId, nextId);
      unfiledStores[i]->AddItemLoading(unfiled[i]);
    }

    // Everything was read: take it over.
    data = std::move(fresh.data);
    propertyNames = std::move(fresh.propertyNames);
    dailyflags = std::move(fresh.dailyflags);
    if (savedPermaflags) permaflags = std::move(savedPermaflags);
    items = std::move(fresh.items);
    m_fHasNewItems = fresh.m_fHasNewItems;
    gear = std::move(fresh.gear);
    effects = std::move(fresh.effects);
    skills = std::move(fresh.skills);
    stores = std::move(fresh.stores);
    // 9-10. Time played and the item counters.
    UpdateTimePlayed(secondsPlayed());
    // These counters are shared by all items, so they are touched only after a successful load.
    // Ids handed out from then on continue after the ones just read.
    MItem::SetNextInvid(nextId);
    MItem::SetNextTimestamp(nextStamp);
    return true;
  } catch (const std::exception& e) {
    if (error) *error = e.what();
    return false;
  }
}

Json MPlayer::SerializePermaflags() { return FlagsObject(*permaflags); }

// Replaces the whole permanent record rather than merging into it.
void MPlayer::DeserializePermaflags(const Json& json) { permaflags = FlagsRecord(KEY_PERMAFLAGS, json, true); }

// Moves one flag from the permanent record to the player. A value the player already has wins, and
// the permanent copy is removed in both cases.
void MPlayer::PortFlagFromPermaflags(const std::string& key) {
  const std::string* value = permaflags->data.Find(key);
  if (!value) return;
  // A copy is taken so that the text does not depend on the permanent map's storage while the
  // player record is being changed.
  std::string text = *value;
  if (!data.Contains(key)) SetString(key, text);
  permaflags->RemoveKey(key);
}
