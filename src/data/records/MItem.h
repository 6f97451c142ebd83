#pragma once
// An item record: category, gear slot, values, damage, enchantments and, for a held item, its
// inventory id and timestamp.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "data/store/JsonFwd.h"

#include "data/records/MData.h"
#include "data/records/MStatAdjustments.h"

class MItem : public MData {
 public:
  enum DescFlags : int32_t { None = 0, Name = 1, DescriptionLast = 2, NoSellValue = 4 };

  static constexpr int32_t INVID_INVALID = 0;
  static constexpr int32_t TIMESTAMP_INVALID = -1;

  static int32_t s_invidNext;
  static int32_t s_timestampNext;

  std::unique_ptr<MStatAdjustments> enchantments;

  MItem(std::string id, simdjson::dom::object json);
  MItem(std::string id, StringMap&& map);

  // The next inventory id or timestamp, advancing the counter.
  static int32_t invidNew();
  static int32_t timestampNew();
  static void SetNextInvid(int32_t n) { s_invidNext = n; }
  static void SetNextTimestamp(int32_t n) { s_timestampNext = n; }

  std::unique_ptr<MItem> Clone() const;

  // The save form (MItemSaveForm.cpp): the map, then the enchantments. Deserialize also reads the
  // short form naming a data item as "parent"; none when that item does not exist, or when the
  // object cannot be an item at all (then *fUnrestorable is set).
  nlohmann::ordered_json Serialize() const;
  static std::unique_ptr<MItem> Deserialize(const nlohmann::ordered_json& json, bool* fUnrestorable = nullptr);

  // "enchantments." + key resolves into the enchantment set (made empty when missing).
  MData* ResolveSubData(const std::string& key, std::string& strKeyOut) override;

  std::optional<std::string> cat() { return GetString("category", std::nullopt); }
  std::optional<std::string> slot() { return GetString("slot", std::nullopt); }
  bool isStackable() { return GetBool("stackable", false); }
  int32_t sellValue() { return GetInt("sellvalue", 0); }
  int32_t buyValue();
  void buyValue(int32_t n) { SetInt("buyvalue", n); }
  int32_t quantity() { return GetInt("qty", 1); }
  void quantity(int32_t n) { SetInt("qty", n); }
  int32_t invid() { return GetInt("invid", INVID_INVALID); }
  void invid(int32_t n) { SetInt("invid", n); }
  bool isNew() { return GetBool("new", false); }
  void isNew(bool f) { SetBool("new", f); }
  bool isImportant() { return GetBool("important", false); }
  void isImportant(bool f) { SetBool("important", f); }
  bool isStoreStock() { return GetBool("storestock", false); }
  void isStoreStock(bool f) { SetBool("storestock", f); }
  int32_t timestamp() { return GetInt("timestamp", TIMESTAMP_INVALID); }
  void timestamp(int32_t n) { SetInt("timestamp", n); }
  std::optional<std::string> StrDescription() { return GetString("description", std::nullopt); }

  // The A-to-Z order of item names: empty names last, then from the first displayed character,
  // case-insensitively in the en-US alphabetical order.
  static int NCmpAlphaSort(MItem* a, MItem* b);
  static int NCmpAlphaSortNames(const std::string& a, const std::string& b);
  // The position of the first displayed character: quotes, tags and stray '>' are skipped.
  static size_t IchSkipNonDisplayed(const std::string& s);

  std::optional<std::string> StrEnchantments();
  std::optional<std::string> StrBlueText();
  std::string StrFullDescription() { return StrFullDescriptionInternal(Name); }
  std::string StrFullDescriptionNoName() { return StrFullDescriptionInternal(None); }
  std::string StrFullDescriptionStore() { return StrFullDescriptionInternal(DescriptionLast); }
  std::string StrFullDescriptionStoreNoSellValue() {
    return StrFullDescriptionInternal(static_cast<DescFlags>(DescriptionLast | NoSellValue));
  }
  std::string StrFullDescriptionInternal(DescFlags flags);
};
