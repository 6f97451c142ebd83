#pragma once
// The data record: an id, a category and an ordered map of text values read through typed accessors.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "data/util/OrderedMap.h"

class MData {
 public:
  enum Category : int32_t {
    INVALID = 0,
    COMMAND = 1,
    CONDITION = 2,
    EXPRESSION = 3,
    ACTOR = 4,
    BUCKET = 5,
    COMBAT_SKILL = 6,
    EFFECT = 7,
    FLAGS = 8,
    INVENTORY_ITEM = 9,
    ITEM = 10,
    PARTICLE_SYSTEM = 11,
    PLAYER = 12,
    PROJECTILE = 13,
    SAVESTATE = 14,
    SCRIPT = 15,
    SKILL = 16,
    SKILL_LEVEL = 17,
    STAT_ADJUSTMENTS = 18,
    STORE = 19,
    WAA = 20,
    WAA_ELEMENT = 21,
  };

  static constexpr const char* NOID = "_";
  static constexpr const char* NONAME = "noname";
  static constexpr const char* BAD_KEY = "__badkey";
  static constexpr const char* BADSTR = "__BADSTR__";
  static constexpr char COMMA_DELIMITER[1] = {','};

  std::string id;
  Category category = INVALID;
  StringMap data;
  bool removeZeroes = true;

  MData(Category category, std::string id);
  MData(Category category, std::string id, StringMap&& map);
  virtual ~MData() = default;

  MData(const MData&) = default;
  MData& operator=(const MData&) = default;

 protected:
  // Whether ResolveSubData may answer another record for key (see FMayRedirect).
  virtual bool FMayRedirectKey(std::string_view) const { return true; }

 public:

  // The enumeration name of a category ("ITEM"); "INVALID" for unknown values.
  static const char* CategoryName(Category category);

  // Virtual operations, in slot order.
  virtual std::string ToString();
  virtual void Clear();
  virtual std::string Dump();
  // The record that holds key and the key within it; the base answers itself and key.
  virtual MData* ResolveSubData(const std::string& key, std::string& strKeyOut);
  // False when ResolveSubData would answer this record and the key itself, so that a lookup can
  // skip the call: a plain record never redirects, and a kind that does may say which keys it keeps.
  // (The type is compared by address: where that misses, the call is made, as for any other kind.)
  bool FMayRedirect(std::string_view key) const { return &typeid(*this) != &typeid(MData) && FMayRedirectKey(key); }
  virtual bool HasKey(const std::string& key);
  // The stored value (even an empty text), else def; none only when def is none.
  virtual std::optional<std::string> GetString(const std::string& key, const std::optional<std::string>& def = std::nullopt,
                                               bool warnIfNotFound = false);
  virtual void SetString(const std::string& key, const std::string& value);
  virtual int32_t GetInt(const std::string& key, int32_t def = 0, bool warnIfNotFound = false);

  // GetString with a text default, for callers that want text rather than text-or-none.
  std::string GetStr(const std::string& key, const std::string& def = "") { return GetString(key, def, false).value_or(def); }

  // Non-virtual accessors.
  std::string name();
  bool GetBool(const std::string& key, bool def = false, bool warn = false);
  void SetBool(const std::string& key, bool value);
  void SetInt(const std::string& key, int32_t n);
  void AddToInt(const std::string& key, int32_t n);
  int32_t GetMadlibbedInt(const std::string& key, int32_t def = 0, bool warn = false);
  float GetFloat(const std::string& key, float def = 0.0f, bool warn = false);
  void SetFloat(const std::string& key, float f);
  std::vector<std::string> GetArray(const std::string& key);
  void SetArray(const std::string& key, const std::vector<std::string>& list);
  void AddToArray(const std::string& key, const std::string& value);
  void RemoveKey(const std::string& key);
  std::string GetAndRemoveString(const std::string& key, const std::string& def = "");
  void CopyNoOverwrite(const MData& other);
  int CstrCountFlags(std::string_view prefix = "") const;
  void RemoveKeysWithPrefix(std::string_view prefix);
  std::vector<std::string> GetDataKeys() const;
  // Whether GetDataKeys lists a key: not "id" or "name", and holding an ASCII letter or digit.
  static bool FIsDataKey(std::string_view key);

  // Static text functions.
  static std::string TrimMore(std::string_view s);
  static std::string UnescapeWhitespace(std::string_view s);
  static std::string UnescapeQuote(std::string_view s);
  static std::string EscapeQuote(std::string_view s);
  static std::string UnescapeComma(std::string_view s);
  static std::string EscapeComma(std::string_view s);
  static std::vector<std::string> SplitArray(std::string_view s, bool fRemoveEmpty);
  static std::string JoinArray(const std::vector<std::string>& list);

  // Replaces every occurrence of from in s by to.
  static std::string ReplaceAll(std::string_view s, std::string_view from, std::string_view to);
};
