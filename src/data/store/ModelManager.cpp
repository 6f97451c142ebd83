#include "data/store/ModelManager.h"

#include <optional>
#include <simdjson.h>
#include <unordered_set>

#include "data/text/CommaSplit.h"
#include "script/ScriptServices.h"
#include "data/store/DataJson.h"
#include "data/records/EnchantmentsLookup.h"
#include "data/records/MSlotDescription.h"
#include "engine/JsonText.h"
#include "engine/core/Resets.h"

namespace {
const bool s_registeredReset = engine::Resets::Register(&ModelManager::ResetInstance);
}  // namespace

std::unique_ptr<ModelManager> ModelManager::s_instance;

namespace {

template <typename T>
auto* Lookup(OrderedMap<T>& map, const std::string& id) {
  T* found = map.Find(id);
  return found ? found->get() : nullptr;
}

// What is wrong with a text the parser rejected and where, worded as every other JSON reader
// words it; the parser's own message when the shared reader accepts the text (a number out of
// range, say). Only used after a failed parse, so reading the text again costs nothing in the game.
std::string StrParseProblem(std::string_view text, simdjson::error_code error) {
  if (std::optional<engine::JsonText::Problem> problem = engine::JsonText::FindProblem(text)) return problem->Describe();
  return std::string("at an unknown position: ") + simdjson::error_message(error);
}

// Clears a flag when leaving scope, also by an exception.
struct FlagReset {
  bool& flag;
  ~FlagReset() { flag = false; }
};

enum class Kind { MustBeObject, SkipNonObject, Any, SkipNonString };

// Walks one section. For a key met twice both turns read the first value, as the JSON lookup does.
// Where every first turn stores a record or fails, a repeat is a key the map already holds, so
// only those need the lookup; sections that skip values remember the keys they met.
template <typename Map, typename Fn>
void ForEachEntry(Map& map, simdjson::dom::element sectionValue, std::string_view section, Kind kind, Fn&& build) {
  simdjson::dom::object object;
  if (sectionValue.get_object().get(object) != simdjson::SUCCESS) return;
  map.reserve(map.size() + object.size());
  bool skips = kind == Kind::SkipNonObject || kind == Kind::SkipNonString;
  std::unordered_set<std::string_view> seen;
  const auto end = object.end();
  for (auto it = object.begin(); it != end;) {
    const auto field = *it;
    // The next record's index slot comes in while this one is built.
    if (++it != end) map.Prefetch(it.key());
    simdjson::dom::element value = field.value;
    bool repeated = skips ? !seen.insert(field.key).second : map.Contains(field.key);
    if (repeated) value = object.at_key(field.key).value_unsafe();
    bool isObject = value.is_object();
    switch (kind) {
      case Kind::MustBeObject:
        if (!isObject)
          throw DataParseError("The value of [" + std::string(field.key) + "] in section [" + std::string(section) +
                               "] is not an object");
        break;
      case Kind::SkipNonObject:
        if (!isObject) continue;
        break;
      case Kind::SkipNonString:
        if (!value.is_string()) continue;
        break;
      case Kind::Any:
        break;
    }
    build(field.key, value);
  }
}

}  // namespace

ModelManager& ModelManager::Instance() {
  if (!s_instance) s_instance = std::make_unique<ModelManager>();
  return *s_instance;
}

void ModelManager::ResetInstance() {
  s_instance.reset();
  // A new store starts its load counter again, so the tables built from the old one go too.
  EnchantmentsLookup::Clear();
  MSlotDescription::Reset();
}

MScript* ModelManager::GetScript(const std::string& id) { return Lookup(Instance().scripts, id); }
MWaa* ModelManager::GetWaa(const std::string& id) { return Lookup(Instance().waas, id); }
MEffect* ModelManager::GetEffect(const std::string& id) { return Lookup(Instance().effects, id); }
MItem* ModelManager::GetItem(const std::string& id) { return Lookup(Instance().items, id); }
MSkill* ModelManager::GetSkill(const std::string& id) { return Lookup(Instance().skills, id); }
MBucket* ModelManager::GetBucket(const std::string& id) { return Lookup(Instance().buckets, id); }
MParticleSystem* ModelManager::GetPsys(const std::string& id) { return Lookup(Instance().particles, id); }
MProjectile* ModelManager::GetProjectile(const std::string& id) { return Lookup(Instance().projectiles, id); }
MActor* ModelManager::GetActor(const std::string& id) { return Lookup(Instance().actors, id); }
MSaveState* ModelManager::GetSaveState(const std::string& id) { return Lookup(Instance().savestates, id); }

MData* ModelManager::GetNamespace(const std::string& type, const std::string& id) {
  if (type == "item") return GetItem(id);
  if (type == "skill") return GetSkill(id);
  return nullptr;
}

void ModelManager::Clear() {
  Purge();
  EnchantmentsLookup::Clear();
}

void ModelManager::Purge() {
  actors.clear();
  buckets.clear();
  combat_skills.clear();
  effects.clear();
  items.clear();
  particles.clear();
  projectiles.clear();
  savestates.clear();
  scripts.clear();
  skills.clear();
  waas.clear();
}

bool ModelManager::FIsObject(simdjson::dom::element json) { return json.is_object(); }

template <typename T>
void ModelManager::Store(OrderedMap<T>& map, std::string_view section, std::string_view id, T record) {
  if (map.TryAppend(id, record)) return;
  if (!m_fOverwriteOk)
    throw DataParseError("Repeated id [" + std::string(id) + "] in section [" + std::string(section) + "]");
  *map.Find(id) = std::move(record);
}

void ModelManager::StoreScript(const std::string& id, std::shared_ptr<MScript> script, std::string_view nextId) {
  Store(scripts, "scripts", id, std::move(script));
  // The next script's index slot comes in while that script is read: otherwise each store of a
  // large section waits for memory.
  if (!nextId.empty()) scripts.Prefetch(nextId);
}

void ModelManager::Parse(std::string_view text, bool fOverwriteOk) {
  m_fOverwriteOk = fOverwriteOk;
  FlagReset reset{m_fOverwriteOk};
  // One parser for every load keeps its buffers; the document lives only during this call.
  static simdjson::dom::parser parser;
  // Editors may write a byte-order mark first; simdjson would take it for a broken value.
  text = engine::JsonText::WithoutByteOrderMark(text);
  simdjson::dom::element document;
  simdjson::error_code error = parser.parse(text.data(), text.size(), true).get(document);
  if (error != simdjson::SUCCESS) throw DataParseError("Invalid JSON " + StrParseProblem(text, error));
  ParseJson(document);
}

void ModelManager::ParseJson(simdjson::dom::element document) {
  simdjson::dom::object root;
  if (document.get_object().get(root) != simdjson::SUCCESS) throw DataParseError("The data file is not a JSON object");
  auto section = [&root](const char* name, simdjson::dom::element& out) {
    return root[name].get(out) == simdjson::SUCCESS;
  };
  simdjson::dom::element value;
  using simdjson::dom::element;
  auto asObject = [](element e) { return e.get_object().value_unsafe(); };

  if (section("actors", value))
    ForEachEntry(actors, value, "actors", Kind::MustBeObject, [&](std::string_view id, element e) {
      Store(actors, "actors", id, std::make_unique<MActor>(std::string(id), DataJson::MapFromObject(asObject(e))));
    });
  if (section("buckets", value))
    ForEachEntry(buckets, value, "buckets", Kind::Any, [&](std::string_view id, element e) {
      Store(buckets, "buckets", id, std::make_unique<MBucket>(std::string(id), e));
    });
  if (section("combat_skills", value))
    ForEachEntry(combat_skills, value, "combat_skills", Kind::MustBeObject, [&](std::string_view id, element e) {
      Store(combat_skills, "combat_skills", id,
            std::make_unique<MCombatSkill>(std::string(id), DataJson::MapFromObject(asObject(e))));
    });
  if (section("effects", value))
    ForEachEntry(effects, value, "effects", Kind::MustBeObject, [&](std::string_view id, element e) {
      Store(effects, "effects", id, std::make_unique<MEffect>(std::string(id), asObject(e)));
    });
  if (section("items", value))
    ForEachEntry(items, value, "items", Kind::MustBeObject, [&](std::string_view id, element e) {
      Store(items, "items", id, std::make_unique<MItem>(std::string(id), asObject(e)));
    });
  if (section("emitters", value))
    ForEachEntry(particles, value, "emitters", Kind::SkipNonObject, [&](std::string_view id, element e) {
      Store(particles, "emitters", id,
            std::make_unique<MParticleSystem>(std::string(id), DataJson::MapFromObject(asObject(e))));
    });
  if (section("projectiles", value))
    ForEachEntry(projectiles, value, "projectiles", Kind::SkipNonObject, [&](std::string_view id, element e) {
      Store(projectiles, "projectiles", id,
            std::make_unique<MProjectile>(std::string(id), DataJson::MapFromObject(asObject(e))));
    });
  if (section("scripts", value)) ParseScripts(value);
  if (section("skills", value))
    ForEachEntry(skills, value, "skills", Kind::MustBeObject, [&](std::string_view id, element e) {
      Store(skills, "skills", id, std::make_unique<MSkill>(std::string(id), asObject(e)));
    });
  if (section("waas", value))
    ForEachEntry(waas, value, "waas", Kind::MustBeObject, [&](std::string_view id, element e) {
      Store(waas, "waas", id, std::make_unique<MWaa>(std::string(id), asObject(e)));
    });
  if (section("savestates", value))
    ForEachEntry(savestates, value, "savestates", Kind::SkipNonString, [&](std::string_view id, element e) {
      Store(savestates, "savestates", id,
            std::make_unique<MSaveState>(std::string(id), std::string(std::string_view(e.get_string().value_unsafe()))));
    });
  ++loadCount;
}

void ModelManager::ParseScripts(simdjson::dom::element section) {
  simdjson::dom::object object;
  if (section.get_object().get(object) == simdjson::SUCCESS) scripts.reserve(scripts.size() + object.size());
  ScriptServices::Instance().ReadScriptSection(*this, section);
}

std::vector<std::string> ModelManager::spriteNames() const {
  std::vector<std::string> names;
  static const char* const WAA_KEYS[] = {"groundtexture", "horizon", "parallax1", "parallax2", "leftwall", "rightwall"};
  auto addPieces = [&names](const std::string& text) {
    for (std::string_view piece : CommaPieces(text)) names.emplace_back(piece);
  };
  for (const auto& [waaid, waa] : waas) {
    for (const char* key : WAA_KEYS)
      if (const std::string* text = waa->data.Find(key)) addPieces(*text);
    for (const auto& element : waa->elements) {
      if (const std::string* asset = element->data.Find("asset")) names.push_back(*asset);
      if (const std::string* used = element->data.Find("usedasset")) names.push_back(*used);
    }
  }
  return names;
}
