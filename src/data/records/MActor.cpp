/*
 * Gives combat actors their own copies of stored records and lets the player's actor read through
 * to the player record. The overrides check the actor's own map first and turn to the player only
 * when isPlayer is set; other actors behave as plain MData.
 */
#include "data/records/MActor.h"

#include <atomic>

#include "data/util/ExtensionMethods.h"
#include "data/player/MPlayer.h"
#include "data/store/ModelManager.h"
#include "data/text/NumberText.h"

MActor::MActor(std::string id, StringMap&& map) : MData(ACTOR, std::move(id), std::move(map)) {}

MData* MActor::PlayerRecord() const { return isPlayer ? &MPlayer::instance() : nullptr; }

std::unique_ptr<MActor> MActor::CreateInstance(const std::string& id) {
  MActor* stored = ModelManager::GetActor(id);
  if (!stored) return nullptr;
  // Each instance gets a number no other actor record of this run has.
  static uint32_t s_nextIdentity = 1;
  std::unique_ptr<MActor> instance = stored->Clone();
  // The number grows across all actors, not per name: a first "rat" gets "rat_1" and a following
  // "bat" gets "bat_2".
  instance->SetString(ACTORID_KEY, instance->name() + "_" + NumberText::FormatInt(s_nextIdentity++));
  return instance;
}

std::unique_ptr<MActor> MActor::Clone() const {
  // Only the id and the map are copied, so isPlayer is false in the clone.
  return std::make_unique<MActor>(id, ExtensionMethods::Clone(data));
}

MData* MActor::ResolveSubData(const std::string& key, std::string& strKeyOut) {
  MData* player = PlayerRecord();
  if (!player) return MData::ResolveSubData(key, strKeyOut);
  MData* resolved = player->ResolveSubData(key, strKeyOut);
  // A key that belongs to the player record itself resolves to this actor instead; a key that
  // leads to another record still goes there.
  return resolved == player ? this : resolved;
}

bool MActor::HasKey(const std::string& key) {
  if (MData::HasKey(key)) return true;
  MData* player = PlayerRecord();
  return player && player->HasKey(key);
}

std::optional<std::string> MActor::GetString(const std::string& key, const std::optional<std::string>& def,
                                             bool warnIfNotFound) {
  MData* player = PlayerRecord();
  if (!player || data.Contains(key)) return MData::GetString(key, def, warnIfNotFound);
  return player->GetString(key, def, warnIfNotFound);
}

int32_t MActor::GetInt(const std::string& key, int32_t def, bool warnIfNotFound) {
  MData* player = PlayerRecord();
  if (!player) return MData::GetInt(key, def, warnIfNotFound);
  if (const std::string* own = data.Find(key)) {
    std::optional<int32_t> n = NumberText::ParseInt(*own);
    // An own value that is not a number, or is INT32_MIN, falls through to the player. GetString
    // differs: there an own key is enough.
    if (n && *n != INT32_MIN) return *n;
  }
  return player->GetInt(key, def, warnIfNotFound);
}
