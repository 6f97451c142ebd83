/*
 * Holds the single player record and answers reads of its keys with the bonuses of skills, effects
 * and worn gear added in. GetString and GetInt both take the stored value from ReadStored and then
 * the bonus from FTryGetFlagAdjustments, which may run scripts that read further keys and so come
 * back here. Writes go to the own map, except for gear keys, which set a slot. The record also
 * serves the game log as its flag source, and StrParagraph collects script output through a static
 * buffer shared by nested runs.
 */
#include "data/player/MPlayer.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>

#include "data/saves/SavedGame.h"
#include "data/log/MLog.h"
#include "data/store/ModelManager.h"
#include "data/text/NumberText.h"
#include "script/ScriptServices.h"
#include "engine/core/Resets.h"

namespace {
const bool s_registeredReset = engine::Resets::Register(&MPlayer::ResetInstance);
}  // namespace

std::unique_ptr<MPlayer> MPlayer::s_player;
std::optional<std::string> MPlayer::m_strbOut;

namespace {

// The game log reads and stores its category switches in the permanent flags.
class PlayerFlagSource : public MLogFlagSource {
 public:
  // Goes through instance(), so a log lookup can be what creates the record.
  MData& Permaflags() override { return *MPlayer::instance().permaflags; }
  // The flags file is written once the save folder is settled.
  void SavePermaflags() override {
    if (!SavedGame::strSavePath().empty()) (void)SavedGame::SavePermaflags();
  }
};

PlayerFlagSource s_flagSource;
// The log reads its switches from the player record from the start, not only once it is made.
const bool s_fFlagSourceSet = (MLog::SetFlagSource(&s_flagSource), true);

// Adds as unsigned, because signed overflow is undefined: 2147483647 + 1 becomes -2147483648.
int32_t WrapAdd(int32_t a, int32_t b) { return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b)); }
int32_t WrapMul(int32_t a, int32_t b) { return static_cast<int32_t>(static_cast<uint32_t>(a) * static_cast<uint32_t>(b)); }

// Pads the digits first and puts the sign in front afterwards, so 5 gives "05" and -5 gives "-05".
// The 64-bit parameter lets any 32-bit value be negated without overflow.
std::string TwoDigits(int64_t n) {
  std::string digits = NumberText::FormatInt(n < 0 ? -n : n);
  if (digits.size() < 2) digits.insert(0, 2 - digits.size(), '0');
  return n < 0 ? "-" + digits : digits;
}

}  // namespace

MPlayer& MPlayer::instance() {
  if (!s_player) {
    // Assigned before Clear runs, so a nested call to instance() during Clear finds this record
    // instead of making a second one.
    s_player = std::make_unique<MPlayer>();
    s_player->Clear();
    // Set again here because ResetInstance takes the source away.
    MLog::SetFlagSource(&s_flagSource);
  }
  return *s_player;
}

void MPlayer::ResetInstance() {
  // Detached before the record goes, so that the log does not reach for the record, and so
  // recreate it, while it is being dropped.
  MLog::SetFlagSource(nullptr);
  s_player.reset();
  m_strbOut.reset();
}

MPlayer::MPlayer() : MData(PLAYER, "PLAYER") {
  permaflags = std::make_shared<MData>(FLAGS, KEY_PERMAFLAGS);
  // A zero is a real setting here: a sound level of 0 that was dropped would read back as the
  // default 100.
  permaflags->removeZeroes = false;
  dailyflags = std::make_shared<MData>(FLAGS, KEY_DAILYFLAGS);
}

// Empties everything that belongs to one game. The permanent flags are left alone, so settings and
// lifetime tallies outlast it.
void MPlayer::Clear() {
  data.clear();
  dailyflags = std::make_shared<MData>(FLAGS, KEY_DAILYFLAGS);
  items.clear();
  gear.clear();
  effects.clear();
  skills.clear();
  stores.clear();
  propertyNames.clear();
  // Comes last, when no skill, effect or gear is left to adjust the seconds, and writes the time
  // text anew.
  AccumulateTimePlayed(0);
}

// Redirects a key such as "gear.hat.armor" to the item worn in slot "hat", with "armor" as the key
// to use there. Without a second dot, or when the slot is empty or its item is not in the
// inventory, the whole key stays with the player record.
MData* MPlayer::ResolveSubData(const std::string& key, std::string& strKeyOut) {
  static constexpr std::string_view PREFIX = "gear.";
  if (key.starts_with(PREFIX)) {
    size_t dot = key.find('.', PREFIX.size());
    if (dot != std::string::npos) {
      const int32_t* invid = gear.Find(std::string_view(key).substr(PREFIX.size(), dot - PREFIX.size()));
      if (invid && *invid != 0) {
        if (std::shared_ptr<MItem>* item = items.Find(*invid)) {
          strKeyOut = key.substr(dot + 1);
          return item->get();
        }
      }
    }
  }
  strKeyOut = key;
  return this;
}

// On return, text is a view into one of the maps, into def or into a literal, so it must be used
// or copied before any of them changes. It is left untouched when the key is missing, and n is set
// only for a number.
MPlayer::StoredRead MPlayer::ReadStored(const std::string& key, const std::optional<std::string>& def,
                                       std::string_view& text, int32_t& n) {
  // The own record, a property's default, then the daily flags; the permanent flags last.
  const std::string* stored = data.Find(key);
  if (stored) {
    text = *stored;
  } else if (propertyNames.Contains(key)) {
    text = def ? std::string_view(*def) : std::string_view("0");
  } else if ((stored = dailyflags->data.Find(key))) {
    text = *stored;
  } else if ((stored = permaflags->data.Find(key))) {
    text = *stored;
  } else {
    return StoredRead::Missing;
  }
  std::optional<int32_t> parsed = NumberText::ParseInt(text);
  if (!parsed) return StoredRead::Text;
  n = *parsed;
  return StoredRead::Number;
}

// A stored "10" with a bonus of 3 gives "13", and a missing key with the same bonus gives "3"
// instead of def. Text that is not a number is returned without adjustments. Used marks skip all
// of this and are looked up in the own map alone.
std::optional<std::string> MPlayer::GetString(const std::string& key, const std::optional<std::string>& def, bool) {
  if (key.starts_with(KEY_MARKUSED_PREFIX)) {
    if (const std::string* used = data.Find(key)) return *used;
    return def;
  }
  std::string_view text;
  int32_t n = 0;
  const StoredRead read = ReadStored(key, def, text, n);
  if (read == StoredRead::Text) return std::string(text);
  // Copied first: working out the adjustments may run scripts that change the maps.
  std::optional<std::string> stored = read == StoredRead::Number ? std::optional<std::string>(text) : def;
  int32_t dN = 0;
  if (!FTryGetFlagAdjustments(key, dN)) return stored;
  return NumberText::FormatInt(WrapAdd(n, dN));
}

// Must stay in step with GetString, as both have to give the same number for a key. A property
// without a stored value reads as 0 here, not as def, since no default is passed to ReadStored.
int32_t MPlayer::GetInt(const std::string& key, int32_t def, bool warnIfNotFound) {
  if (key.starts_with(KEY_MARKUSED_PREFIX)) return MData::GetInt(key, def, warnIfNotFound);
  // GetString's answer read as an integer, without making its text.
  std::string_view text;
  int32_t n = 0;
  const StoredRead read = ReadStored(key, std::nullopt, text, n);
  if (read == StoredRead::Text) return def;
  int32_t dN = 0;
  if (!FTryGetFlagAdjustments(key, dN)) return read == StoredRead::Number ? n : def;
  return WrapAdd(n, dN);
}

void MPlayer::SetString(const std::string& key, const std::string& value) {
  size_t dot = key.find('.');
  if (dot != std::string::npos && std::string_view(key).substr(0, dot) == "gear") {
    size_t end = key.find('.', dot + 1);
    std::string slot = TrimMore(std::string_view(key).substr(dot + 1, end == std::string::npos ? std::string::npos : end - dot - 1));
    std::optional<int32_t> invid = NumberText::ParseInt(value);
    // Thrown before gear is touched, so a bad value leaves the slot as it was.
    if (!invid) throw std::invalid_argument("Gear slot [" + slot + "] takes an inventory id, not [" + value + "]");
    gear.Set(slot, *invid);
    return;
  }
  data.Set(key, value);
}

bool MPlayer::FTryGetFlagAdjustments(const std::string& key, int32_t& dN) {
  dN = 0;
  // Reading a key while its own sum is running would start the sum again without end.
  if (std::find(m_aStrKeysAdjusting.begin(), m_aStrKeysAdjusting.end(), key) != m_aStrKeysAdjusting.end()) return false;
  // Limits chains that run through different keys, which the test above does not stop: with 32
  // sums running, a further one adds nothing.
  if (m_nGetFlagAdjustmentsDepth >= MAX_FLAG_ADJUSTMENT_DEPTH) return false;

  ScriptServices& script = ScriptServices::Instance();
  if (!m_ectxFlagAdjustments) m_ectxFlagAdjustments = script.MakeEvalContext(*this);
  // Without skills, effects or worn gear there is nothing to add up: the context is not pushed.
  if (skills.empty() && effects.empty() && !FWearsAnything()) return false;
  // Only the outermost sum pushes the context; nested sums share it, and Leave pops it when the
  // depth is back at 0.
  if (m_nGetFlagAdjustmentsDepth <= 0 && m_ectxFlagAdjustments) script.PushEvalContext(m_ectxFlagAdjustments);
  ++m_nGetFlagAdjustmentsDepth;
  m_aStrKeysAdjusting.push_back(key);

  // Undoes the bookkeeping also when a contribution throws.
  struct Leave {
    MPlayer& player;
    ~Leave() {
      // Nested sums end in reverse order, so the last key in the list is the one this call added.
      player.m_aStrKeysAdjusting.pop_back();
      if (--player.m_nGetFlagAdjustmentsDepth <= 0) {
        player.m_nGetFlagAdjustmentsDepth = 0;
        if (player.m_ectxFlagAdjustments) ScriptServices::Instance().PopEvalContextIfTop(player.m_ectxFlagAdjustments);
      }
    }
  } leave{*this};

  int32_t sum = 0;
  // Kept apart from the sum because contributions can cancel out: +2 and -2 give 0 but still count
  // as adjusted, so a missing key then reads as 0 and not as its default.
  bool adjusted = false;
  auto add = [&](int32_t d) {
    sum = WrapAdd(sum, d);
    if (d != 0) adjusted = true;
  };
  // Copies of the ids: expanding a value may run scripts that change these maps.
  std::vector<std::pair<std::string, int32_t>> skillLevels(skills.begin(), skills.end());
  for (const auto& [skillId, skillLevel] : skillLevels)
    if (MSkill* skill = ModelManager::GetSkill(skillId)) add(skill->GetDelta(key, skillLevel));
  std::vector<std::pair<std::string, int32_t>> effectStacks(effects.begin(), effects.end());
  // Skills take their level as an argument, while an effect's delta is multiplied by its stacks: a
  // delta of 3 with 2 stacks adds 6.
  for (const auto& [effectId, stacks] : effectStacks)
    if (MEffect* effect = ModelManager::GetEffect(effectId)) add(WrapMul(effect->GetDelta(key), stacks));
  // Shared pointers keep each item alive even if a script removes it from the inventory during the
  // sum. An item worn in two slots is listed, and counted, twice.
  std::vector<std::shared_ptr<MItem>> worn;
  for (const auto& [slot, invid] : gear) {
    if (invid < 1) continue;
    if (std::shared_ptr<MItem>* item = items.Find(invid)) worn.push_back(*item);
  }
  for (const auto& item : worn)
    if (item->enchantments) add(item->enchantments->GetMadlibbedInt(key, 0));
  dN = sum;
  return adjusted;
}

// Applies the same test as the worn list in FTryGetFlagAdjustments; if the two differed, the early
// exit there could skip a bonus.
bool MPlayer::FWearsAnything() const {
  for (const auto& [slot, invid] : gear)
    if (invid >= 1 && items.Find(invid)) return true;
  return false;
}

std::string MPlayer::timePlayed() {
  std::optional<std::string> text = GetString(KEY_TIME_PLAYED, std::nullopt);
  if (!text || text->empty()) return FormatTime(0);
  return *text;
}

// The stored index starts at 1, and 0 means none: index 1 picks lines[0]. An index past the end of
// the bucket gives no id.
std::optional<std::string> MPlayer::pardnerId() {
  int32_t index = pardnerIndex();
  MBucket* bucket = ModelManager::GetBucket("pardners");
  if (index < 1 || !bucket || static_cast<int64_t>(bucket->lines.size()) < index) return std::nullopt;
  return bucket->lines[static_cast<size_t>(index - 1)];
}

// Each line of the bucket doubles as a flag name, and the first one in bucket order whose flag is
// set wins. The stored horse index plays no part.
std::optional<std::string> MPlayer::horseId() {
  MBucket* bucket = ModelManager::GetBucket("horses");
  if (!bucket) return std::nullopt;
  for (const std::string& line : bucket->lines)
    if (GetBool(line, false)) return line;
  return std::nullopt;
}

// Keeps the seconds and their formatted text in step; passing 0 just rewrites the text.
void MPlayer::AccumulateTimePlayed(int32_t dN) {
  AddToInt(KEY_SECONDS_PLAYED, dN);
  UpdateTimePlayed(secondsPlayed());
}

void MPlayer::UpdateTimePlayed(int32_t n) { SetString(KEY_TIME_PLAYED, FormatTime(n)); }

// 3725 seconds give "01:02:05", and 360000 give "100:00:00", as two digits are a minimum width.
std::string MPlayer::FormatTime(int32_t n) {
  int64_t total = n;
  return TwoDigits(total / 3600) + ":" + TwoDigits((total / 60) % 60) + ":" + TwoDigits(total % 60);
}

// Returns true only when the location was still locked, so a repeated unlock does not add the name
// to the two lists again.
bool MPlayer::FTryMapUnlock(const std::string& name) {
  std::string key = KEY_PREFIX_MAP_LOCATION + name;
  if (GetBool(key, false)) return false;
  SetInt(key, 1);
  AddToArray(KEY_NEW_MAP_LOCATIONS, name);
  AddToArray(KEY_UNVISITED_MAP_LOCATIONS, name);
  return true;
}

void MPlayer::SetMapLocationVisited(const std::string& name) {
  std::vector<std::string> unvisited = GetArray(KEY_UNVISITED_MAP_LOCATIONS);
  auto it = std::find(unvisited.begin(), unvisited.end(), name);
  if (it == unvisited.end()) return;
  unvisited.erase(it);
  SetArray(KEY_UNVISITED_MAP_LOCATIONS, unvisited);
}

// Both removals match by prefix, so "town" also takes in keys that begin with "town_bar". The
// second one covers the marks that MarkUsed sets.
void MPlayer::MarkAllUnused(const std::string& waaid) {
  RemoveKeysWithPrefix(waaid);
  RemoveKeysWithPrefix(KEY_MARKUSED_PREFIX + waaid);
}

void MPlayer::AddProperty(const std::string& key, const std::string& text) {
  SetString(key, text);
  // Registering the name lets ReadStored answer for a property with no stored value, which matters
  // because the record drops integer zeroes. Dotted keys address something inside the record, such
  // as a gear slot, and are not registered.
  if (key.find('.') == std::string::npos) propertyNames.Set(key, true);
}

void MPlayer::AddProperty(const std::string& key, int32_t n) {
  SetInt(key, n);
  if (key.find('.') == std::string::npos) propertyNames.Set(key, true);
}

void MPlayer::AddXP(int32_t d) { SetInt(KEY_XP, WrapAdd(xp(), d)); }

bool MPlayer::FTryRemoveXP(int32_t d) {
  int32_t current = xp();
  if (current < d) return false;
  // Subtracts in 64 bits, as a negative d could overflow 32.
  SetInt(KEY_XP, static_cast<int32_t>(static_cast<int64_t>(current) - d));
  return true;
}

void MPlayer::AddMeat(int32_t amount) {
  // Only gains count towards the lifetime tally; spending does not lower it.
  if (amount > 0) permaflags->AddToInt(KEY_COLLECTED_MEAT, amount);
  int64_t total = static_cast<int64_t>(amount) + meat();
  // Clamps where AddXP wraps: 5 meat with an amount of -8 ends at 0, not -3.
  SetInt("meat", static_cast<int32_t>(std::clamp<int64_t>(total, 0, INT32_MAX)));
}

// Refuses without changing anything when there is too little, unlike AddMeat, which would stop at
// 0.
bool MPlayer::FTrySubtractMeat(int32_t m) {
  int32_t current = meat();
  if (current < m) return false;
  SetInt("meat", static_cast<int32_t>(static_cast<int64_t>(current) - m));
  return true;
}

void MPlayer::AddEffect(const std::string& id) {
  int32_t& stacks = effects[id];
  stacks = WrapAdd(stacks, 1);
}

// An unknown skill reads as level 0, and looking it up adds no entry.
int32_t MPlayer::NSkillLevel(const std::string& id) const {
  const int32_t* level = skills.Find(id);
  return level ? *level : 0;
}

std::string MPlayer::StrParagraph(const std::string& script, MData* dataContext, const std::optional<std::string>& extraName,
                                  MData* extraData) {
  // A script run here may itself ask for a paragraph, so the outer text is put aside and an empty
  // collector takes its place.
  std::optional<std::string> outer = std::move(m_strbOut);
  m_strbOut = std::string();
  // Restores the collector of an enclosing paragraph run, also when the run throws.
  struct Restore {
    std::optional<std::string>& outer;
    ~Restore() { m_strbOut = std::move(outer); }
  } restore{outer};
  ScriptServices::Instance().RunParagraph(script, dataContext, extraName, extraName && extraData ? extraData : nullptr);
  // The result is moved out before Restore's destructor puts the outer text back.
  return std::move(*m_strbOut);
}

// Does nothing outside a paragraph run. The space for an empty text keeps the collector non-empty,
// so an empty first line followed by "Hi" gives " \nHi"; without it the blank line would be lost.
void MPlayer::CollectParagraphLine(const std::string& sayText) {
  if (!m_strbOut) return;
  if (!m_strbOut->empty()) *m_strbOut += "\n";
  *m_strbOut += sayText.empty() ? " " : sayText;
}
