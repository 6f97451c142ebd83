#pragma once
// The player record: own flags and properties, daily and permanent flags, items, gear, effects,
// skills and stores. Reading a key adds the adjustments of skills, effects and worn gear.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "data/util/InsertionMap.h"
#include "data/records/MData.h"
#include "data/records/MItem.h"
#include "data/util/OrderedMap.h"
#include "data/util/TFN.h"

class MEvalContext;
namespace SaveJson {
class PrettyWriter;
}
class Store;

class MPlayer final : public MData {
 public:
  // The record as the player record, or nullptr: a type comparison, as nothing derives from it.
  static MPlayer* FromRecord(MData* record) {
    return record && typeid(*record) == typeid(MPlayer) ? static_cast<MPlayer*>(record) : nullptr;
  }
  static constexpr const char* KEY_MARKUSED_PREFIX = "_used_";
  static constexpr const char* CHARSHEET_STATS_SCRIPT = "ui_playerstats";
  static constexpr const char* INVENTORY_STATS_SCRIPT = "ui_playerstats_inv";
  static constexpr const char* KEY_DAILYFLAGS = "dailyflags";
  static constexpr const char* KEY_PERMAFLAGS = "permaflags";
  static constexpr const char* KEY_DIALOGSTATE = "dialog_state";
  static constexpr const char* KEY_LOCATION = "location";
  static constexpr const char* KEY_AUTO_LEVEL = "auto_level";
  static constexpr const char* KEY_XP = "xp";
  static constexpr const char* KEY_CLASS_STAT = "class_stat";
  static constexpr const char* KEY_NEW_MAP_LOCATIONS = "new_map_locations";
  static constexpr const char* KEY_UNVISITED_MAP_LOCATIONS = "unvisited_map_locations";
  static constexpr const char* KEY_PREFIX_MAP_LOCATION = "map_";
  static constexpr const char* KEY_PARDNER_INDEX = "pardner";
  static constexpr const char* KEY_PARDNER_LEVEL = "pardnerlevel";
  static constexpr const char* KEY_PARDNER_POSITION = "pardnercombatposition";
  static constexpr const char* KEY_HORSE_INDEX = "horse";
  static constexpr const char* KEY_POSITION_X = "x";
  static constexpr const char* KEY_POSITION_Z = "z";
  static constexpr const char* KEY_FACING = "facing";
  static constexpr const char* KEY_AUTO_LEVEL_SKILL = "_autolevelskill_";
  static constexpr const char* KEY_AUTO_LEVEL_LAST_XP = "_autolevellastxp_";
  static constexpr const char* KEY_KEYMAPPING = "keyboard_mapping";
  static constexpr const char* KEY_ALLOW_GAMEPAD = "disallow_gamepad";
  static constexpr const char* KEY_DIALOG_SPEED = "__dialog_speed__";
  static constexpr const char* KEY_COMBAT_SPEED = "__combat_speed__";
  static constexpr const char* KEY_HORSE_SPEED = "__horse_speed__";
  static constexpr const char* KEY_SFX_LEVEL = "sfxlevel";
  static constexpr const char* KEY_MUSIC_LEVEL = "musiclevel";
  static constexpr const char* KEY_COMBAT_AUDIO_DISABLED = "combataudiodisabled";
  static constexpr const char* KEY_NIGHTMODE_ENABLED = "nightmodeenabled";
  static constexpr const char* KEY_NIGHTMODE_LEVEL = "nightmodelevel";
  static constexpr const char* KEY_NERD_MODE = "nerdmode";
  static constexpr const char* KEY_FINISHED_TUTORIAL = "finishedtutorial";
  static constexpr const char* KEY_SHOW_COMBAT_GRID = "showcombatgrid";
  static constexpr const char* KEY_DONT_SAVE_INVENTORY_OPTIONS = "dontsaveinventoryoptions";
  static constexpr const char* KEY_BEST_FONT_MODE = "bestfontmode";
  static constexpr const char* KEY_RUMBLE_ENABLED = "rumble";
  static constexpr const char* KEY_MEAT_BONUS = "meatbonus";
  static constexpr const char* KEY_MOVABLE_MAP_ICON_PREFIX = "_movable_map_icon_";
  static constexpr const char* KEY_CURSED_SLOT_PREFIX = "cursed_";
  static constexpr const char* KEY_TIME_PLAYED = "timeplayed";
  static constexpr const char* KEY_SECONDS_PLAYED = "secondsplayed";
  static constexpr const char* KEY_COLLECT_HAT_PREFIX = "collect_hat_";
  static constexpr const char* KEY_COLLECTED_MEAT = "collected_meat";

  // Adjustment sums nested deeper than this contribute nothing.
  static constexpr int MAX_FLAG_ADJUSTMENT_DEPTH = 32;

  std::shared_ptr<MData> dailyflags;
  std::shared_ptr<MData> permaflags;
  InsertionMap<int32_t, std::shared_ptr<MItem>> items;
  OrderedMap<int32_t> gear;
  OrderedMap<int32_t> effects;
  OrderedMap<int32_t> skills;
  OrderedMap<bool> propertyNames;
  OrderedMap<std::shared_ptr<Store>> stores;
  bool m_fHasNewItems = false;
  std::shared_ptr<MEvalContext> m_ectxFlagAdjustments;
  int m_nGetFlagAdjustmentsDepth = 0;
  static std::optional<std::string> m_strbOut;

  // The record, created and cleared on first use; it is also the game log's flag source.
  static MPlayer& instance();
  // Drops the record (and the log's flag source), for tests.
  static void ResetInstance();

  MPlayer();

  void Clear() override;
  MData* ResolveSubData(const std::string& key, std::string& strKeyOut) override;
  std::optional<std::string> GetString(const std::string& key, const std::optional<std::string>& def = std::nullopt,
                                       bool warnIfMissing = false) override;
  // GetString's value read as an integer (the base reads it the same way from GetString's text).
  int32_t GetInt(const std::string& key, int32_t def = 0, bool warnIfNotFound = false) override;
  // A "gear." + slot key sets that slot to an inventory id (throws when the value is not an integer).
  void SetString(const std::string& key, const std::string& value) override;

  // Typed accessors of the record.
  int32_t xp() { return GetInt(KEY_XP, 0); }
  std::string classStat() { return GetStr(KEY_CLASS_STAT, ""); }
  int32_t level() { return GetInt("level", 0); }
  int32_t meat() { return GetInt("meat", 0); }
  int32_t meatbonus() { return GetInt(KEY_MEAT_BONUS, 0); }
  int32_t gender() { return GetInt("gender", 0); }
  int32_t pardnerIndex() { return GetInt(KEY_PARDNER_INDEX, 0); }
  int32_t pardnerLevel() { return GetInt(KEY_PARDNER_LEVEL, 0); }
  int32_t pardnerPosition() { return GetInt(KEY_PARDNER_POSITION, 1); }
  int32_t horseIndex() { return GetInt(KEY_HORSE_INDEX, 0); }
  int32_t x() { return GetInt(KEY_POSITION_X, 0); }
  void x(int32_t n) { SetInt(KEY_POSITION_X, n); }
  int32_t z() { return GetInt(KEY_POSITION_Z, 0); }
  void z(int32_t n) { SetInt(KEY_POSITION_Z, n); }
  bool facingRight() { return GetBool(KEY_FACING, true); }
  // Stored as text: the record drops integer zeroes, and a dropped key would read as facing right.
  void facingRight(bool f) { SetString(KEY_FACING, f ? "1" : "0"); }
  bool nerdMode() { return GetBool(KEY_NERD_MODE, false); }
  void nerdMode(bool f) { SetBool(KEY_NERD_MODE, f); }
  bool showCombatGrid() { return GetBool(KEY_SHOW_COMBAT_GRID, false); }
  void showCombatGrid(bool f) { SetBool(KEY_SHOW_COMBAT_GRID, f); }
  bool saveInventoryOptions() { return !GetBool(KEY_DONT_SAVE_INVENTORY_OPTIONS, false); }
  void saveInventoryOptions(bool f) { SetBool(KEY_DONT_SAVE_INVENTORY_OPTIONS, !f); }
  bool bestFontMode() { return GetBool(KEY_BEST_FONT_MODE, false); }
  void bestFontMode(bool f) { SetBool(KEY_BEST_FONT_MODE, f); }
  bool finishedTutorial() { return GetBool(KEY_FINISHED_TUTORIAL, false); }
  bool autoLevel() { return GetBool(KEY_AUTO_LEVEL, false); }
  void autoLevel(bool f) { SetBool(KEY_AUTO_LEVEL, f); }
  int32_t secondsPlayed() { return GetInt(KEY_SECONDS_PLAYED, 0); }
  std::string timePlayed();
  std::optional<std::string> location() { return GetString(KEY_LOCATION, std::nullopt); }
  bool hasNewMapLocations() { return HasKey(KEY_NEW_MAP_LOCATIONS); }
  std::optional<std::string> pardnerId();
  std::optional<std::string> horseId();

  // Settings kept in the permanent flags.
  std::optional<std::string> keymapping() { return permaflags->GetString(KEY_KEYMAPPING, std::nullopt); }
  void keymapping(const std::string& name) { permaflags->SetString(KEY_KEYMAPPING, name); }
  bool allowGamepad() { return permaflags->GetBool(KEY_ALLOW_GAMEPAD, true); }
  void allowGamepad(bool f) { permaflags->SetBool(KEY_ALLOW_GAMEPAD, f); }
  float dialogSpeed() { return permaflags->GetFloat(KEY_DIALOG_SPEED, 1.0f); }
  void dialogSpeed(float f) { permaflags->SetFloat(KEY_DIALOG_SPEED, f); }
  float combatSpeed() { return permaflags->GetFloat(KEY_COMBAT_SPEED, 1.0f); }
  void combatSpeed(float f) { permaflags->SetFloat(KEY_COMBAT_SPEED, f); }
  float horseSpeed() { return permaflags->GetFloat(KEY_HORSE_SPEED, 1.0f); }
  void horseSpeed(float f) { permaflags->SetFloat(KEY_HORSE_SPEED, f); }
  bool rumble() { return permaflags->GetBool(KEY_RUMBLE_ENABLED, true); }
  void rumble(bool f) { permaflags->SetBool(KEY_RUMBLE_ENABLED, f); }
  int32_t sfxLevel() { return permaflags->GetInt(KEY_SFX_LEVEL, 100); }
  void sfxLevel(int32_t n) { permaflags->SetInt(KEY_SFX_LEVEL, n); }
  int32_t musicLevel() { return permaflags->GetInt(KEY_MUSIC_LEVEL, 100); }
  void musicLevel(int32_t n) { permaflags->SetInt(KEY_MUSIC_LEVEL, n); }
  bool combatAudioDisabled() { return permaflags->GetBool(KEY_COMBAT_AUDIO_DISABLED, false); }
  void combatAudioDisabled(bool f) { permaflags->SetBool(KEY_COMBAT_AUDIO_DISABLED, f); }
  bool nightmodeEnabled() { return permaflags->GetBool(KEY_NIGHTMODE_ENABLED, false); }
  void nightmodeEnabled(bool f) { permaflags->SetBool(KEY_NIGHTMODE_ENABLED, f); }
  float nightmodeLevel() { return permaflags->GetFloat(KEY_NIGHTMODE_LEVEL, 0.5f); }
  void nightmodeLevel(float f) { permaflags->SetFloat(KEY_NIGHTMODE_LEVEL, f); }

  void AccumulateTimePlayed(int32_t dN);
  void UpdateTimePlayed(int32_t n);
  // "hh:mm:ss", hours not wrapped at 24.
  static std::string FormatTime(int32_t n);
  void SetLocation(const std::string& waaid) { SetString(KEY_LOCATION, waaid); }
  std::optional<std::string> StrMovableMapIconCoords(const std::string& waaid) {
    return GetString(KEY_MOVABLE_MAP_ICON_PREFIX + waaid, std::nullopt);
  }
  void SetMovableMapIconCoords(const std::string& waaid, const std::string& coords) {
    SetString(KEY_MOVABLE_MAP_ICON_PREFIX + waaid, coords);
  }
  bool FHasOption(const std::string& name) { return GetBool("option_" + name, false); }
  bool FHasSeenOption(const std::string& name) { return !GetBool("option_new_" + name, false); }
  void SetHasSeenOption(const std::string& name) { SetInt("option_new_" + name, 0); }
  bool FTryMapUnlock(const std::string& name);
  void SetMapLocationVisited(const std::string& name);
  void ClearNewMapLocations() { RemoveKey(KEY_NEW_MAP_LOCATIONS); }
  void MarkUsed(const std::string& id) { SetInt(KEY_MARKUSED_PREFIX + id, 1); }
  bool IsUsed(const std::string& id) { return GetInt(KEY_MARKUSED_PREFIX + id, 0) > 0; }
  void MarkAllUnused(const std::string& waaid);
  void AddProperty(const std::string& key, const std::string& text);
  void AddProperty(const std::string& key, int32_t n);
  void AddXP(int32_t d);
  bool FTryRemoveXP(int32_t d);
  void AddMeat(int32_t meat);
  bool FTrySubtractMeat(int32_t m);
  void AddEffect(const std::string& id);
  void RemoveEffect(const std::string& id) { effects.Remove(id); }
  void RemoveAllEffects() { effects.clear(); }
  void RemoveDailyFlags() { dailyflags->Clear(); }
  void AddSkill(const std::string& id, int32_t level) { skills.Set(id, level); }
  int32_t NSkillLevel(const std::string& id) const;
  void RemoveSkill(const std::string& id) { skills.Remove(id); }

  // The sum of the adjustments of skills, effects (times their stacks) and worn gear for a key;
  // true when any contribution was non-zero. A read of a key whose sum is already being taken
  // (an adjustment that refers to its own key) contributes nothing.
  [[nodiscard]] bool FTryGetFlagAdjustments(const std::string& key, int32_t& dN);

  // Runs a script for its SAY texts and returns them, one per line.
  static std::string StrParagraph(const std::string& script, MData* dataContext,
                                  const std::optional<std::string>& extraName = std::nullopt,
                                  MData* extraData = nullptr);
  // Called by the paragraph run for each SAY: appends the text (" " when empty) on a new line.
  static void CollectParagraphLine(const std::string& sayText);
  std::string StrCharSheetStats() { return StrParagraph(CHARSHEET_STATS_SCRIPT, this); }
  std::string StrInventoryStats() { return StrParagraph(INVENTORY_STATS_SCRIPT, this); }

  // Inventory and gear (MPlayerInventory.cpp).
  int32_t AddItem(MItem* item, int32_t count, TFN equip);
  int32_t AddItem(const std::string& id, int32_t count, TFN equip);
  void RemoveItem(int32_t invid, int32_t count);
  void RemoveItem(const std::string& id, int32_t count);
  int32_t CItem(const std::string& id);
  bool hasNewItems() const { return m_fHasNewItems; }
  void hasNewItems(bool f);
  void OnAcquire(MItem& item);
  void HandleEquipPreference(MItem& item, int32_t invid, TFN equip);
  void EquipItem(const std::string& slot, int32_t invid);
  void UnequipItem(const std::string& slot);
  int32_t InvidGetGear(const std::string& slot);
  MItem* ItemGetGear(const std::string& slot);
  bool FHasGear(const std::string& slot);
  bool FIsSlotCursed(const std::string& slot);

  // The save form (MPlayerSaveForm.cpp). Deserialize takes the player object over only when all
  // of it could be read; otherwise it changes nothing, gives the reason and returns false.
  nlohmann::ordered_json Serialize();
  bool Deserialize(const nlohmann::ordered_json& player, std::string* error = nullptr);
  nlohmann::ordered_json SerializePermaflags();
  // Serialize and SerializePermaflags written straight as text, as the values' dump would write
  // them: the save does not build the values of its thousands of flags.
  void WriteSerialized(SaveJson::PrettyWriter& writer);
  void WritePermaflags(SaveJson::PrettyWriter& writer);
  void DeserializePermaflags(const nlohmann::ordered_json& json);
  void PortFlagFromPermaflags(const std::string& key);

  // The keys of the own map, in map order.
  std::vector<std::string> flags() const { return data.Keys(); }

 protected:
  // Only "gear." keys lead into a worn item.
  bool FMayRedirectKey(std::string_view key) const override { return key.starts_with("gear."); }

 private:
  enum class StoredRead { Missing, Text, Number };
  // The stored text of key before the adjustments (text, and n when it reads as an integer).
  StoredRead ReadStored(const std::string& key, const std::optional<std::string>& def, std::string_view& text,
                        int32_t& n);
  // Whether a gear slot holds an item the player has.
  bool FWearsAnything() const;

  std::vector<std::string> m_aStrKeysAdjusting;
  static std::unique_ptr<MPlayer> s_player;
};
