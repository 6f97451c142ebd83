/*
 * Finds the record that a script key lands in and reads or writes the key there. The static key
 * accessors go through ResolveContext, which tries a typed key, then the top context's namespaces
 * and default record, then the player, and at last follows sub-record redirects. Contexts sit on
 * one static stack, which MEvalContextPusher fills and unwinds. Clones share their namespace
 * records and random list with the source, so a change made through one is seen by the other.
 * Commands take a separate path, from CommandCallback to the installed handler and then to the
 * world.
 */
#include "script/MEvalContext.h"

#include "app/AppServices.h"
#include "combat/CombatServices.h"
#include "data/records/MData.h"
#include "data/text/NumberText.h"
#include "engine/Log.h"
#include "script/MCommand.h"
#include "script/ScriptContext.h"
#include "script/ScriptModel.h"
#include "world/WaaServices.h"
#include "engine/core/Resets.h"

namespace {
const bool s_registeredReset = engine::Resets::Register(&MEvalContext::ResetStatics);
}  // namespace

namespace {

// Records never redirect this deep; a chain that does is cut here rather than looping.
constexpr int MAX_SUBDATA_CHAIN = 32;

// An aliasing shared_ptr with an empty owner has no control block: letting it go deletes nothing.
// The record must therefore outlive the contexts that name it.
std::shared_ptr<MData> Unowned(MData* record) { return std::shared_ptr<MData>(std::shared_ptr<MData>(), record); }

// The namespace records contexts make, kept cleared once their last holder lets them go: every
// script run makes two, and a kept record comes back without making its map again. The shelf is
// never destroyed, so that a record let go during the program's exit still has it.
class NamespaceShelf {
 public:
  static constexpr size_t MOST_KEPT = 64;
  static NamespaceShelf& Instance() {
    static NamespaceShelf* const s_shelf = new NamespaceShelf;
    return *s_shelf;
  }
  // An empty FLAGS record of that name that keeps its zeroes, as a fresh one would be.
  std::shared_ptr<MData> Take(std::string_view name) {
    MData* record;
    if (m_kept.empty()) {
      StringMap values;
      values.reserve(4);
      record = new MData(MData::FLAGS, std::string(name), std::move(values));
    } else {
      record = m_kept.back();
      m_kept.pop_back();
      record->id.assign(name);
      // Keep emptied the map, so the id entry has to be written again under the new name.
      record->data.Set("id", record->id);
    }
    // Set on both paths, since the last holder of a shelved record may have changed it.
    record->removeZeroes = false;
    // Return is the deleter: when the last holder lets go, the record goes to Keep instead of
    // being freed.
    return std::shared_ptr<MData>(record, Return{});
  }

 private:
  struct Return {
    void operator()(MData* record) const { Instance().Keep(record); }
  };
  void Keep(MData* record) {
    if (m_kept.size() >= MOST_KEPT) {
      delete record;
      return;
    }
    // Cleared on the way in, so a shelved record holds no values of the script that used it and
    // Take can hand it out at once.
    record->data.clear();
    record->category = MData::FLAGS;
    m_kept.push_back(record);
  }
  std::vector<MData*> m_kept;
};

}  // namespace

std::vector<std::shared_ptr<MEvalContext>>& MEvalContext::Stack() {
  // Made on first use, so code that runs during static initialisation can already reach the stack.
  static std::vector<std::shared_ptr<MEvalContext>> s_stackEctx;
  return s_stackEctx;
}

MEvalContext::MEvalContext(MData* data) : m_dataContext(data), uid(s_uidNext++) {
  // Room for the player's three and the two every script context adds, in one allocation.
  m_mpStrNamespaceData.reserve(8);
  ScriptModel& model = ScriptModel::Instance();
  // A context made for a player record uses that record and its flags, even when it isn't the
  // model's current player. For other data, or none, the model's player is used; without one, no
  // namespaces are added here.
  MData* player = (data && data->category == MData::PLAYER) ? data : model.Player();
  if (player) {
    AddNamespace(KEY_PLAYER, player);
    if (MData* daily = model.DailyFlags(player)) AddNamespace(KEY_DAILYFLAGS, daily);
    if (MData* perma = model.PermaFlags(player)) AddNamespace(KEY_PERMAFLAGS, perma);
  }
}

// Follows one link only. The lock ends on return, so the pointer doesn't keep the queue context
// alive.
MEvalContext* MEvalContext::QueueIdentity() {
  std::shared_ptr<MEvalContext> queue = ectxQueue.lock();
  return queue ? queue.get() : this;
}

void MEvalContext::Push(std::shared_ptr<MEvalContext> ctx) { Stack().push_back(std::move(ctx)); }
// A null record still pushes a context, one without a default record; MEvalContextPusher pushes
// nothing in that case.
void MEvalContext::Push(MData* data) { Push(std::make_shared<MEvalContext>(data)); }
void MEvalContext::PushPlayer() { Push(ScriptModel::Instance().Player()); }

std::shared_ptr<MEvalContext> MEvalContext::Pop() {
  auto& stack = Stack();
  if (stack.empty()) return nullptr;
  // Moved out before pop_back, so that a context whose last holder is the caller is destroyed
  // after the stack has been updated.
  std::shared_ptr<MEvalContext> top = std::move(stack.back());
  stack.pop_back();
  return top;
}

MEvalContext* MEvalContext::instance() {
  auto& stack = Stack();
  return stack.empty() ? nullptr : stack.back().get();
}

std::vector<std::string>* MEvalContext::RandomQueue() {
  MEvalContext* top = instance();
  return top ? &top->RandomList() : nullptr;
}

std::vector<std::string>& MEvalContext::RandomList() {
  if (!m_randomQueue) m_randomQueue = std::make_shared<std::vector<std::string>>();
  return *m_randomQueue;
}

// With an empty stack this is the player; a top context without a default record gives null
// instead.
MData* MEvalContext::data() {
  MEvalContext* top = instance();
  return top ? top->m_dataContext : ScriptModel::Instance().Player();
}

// Call this with no pusher holding a context: its Dispose would find the stack empty and log an
// error.
void MEvalContext::ResetStatics() {
  Stack().clear();
  s_uidNext = 1;
  s_errorObserver = nullptr;
}

void MEvalContext::AddNamespace(std::string_view name, MData* record) { m_mpStrNamespaceData.Set(name, Unowned(record)); }

void MEvalContext::AddNamespace(std::string_view name, std::shared_ptr<MData> record) {
  m_mpStrNamespaceData.Set(name, std::move(record));
}

void MEvalContext::RemoveNamespace(const std::string& name) { m_mpStrNamespaceData.Remove(name); }

// Looks through GetNamespace first, so a name such as "item:hat" gives the store's record if there
// is one, and an empty record is made only when that fails.
MData* MEvalContext::EnsureNamespace(std::string_view name) {
  if (MData* found = GetNamespace(name)) return found;
  std::shared_ptr<MData> record = NamespaceShelf::Instance().Take(name);
  // Taken before the move below, which leaves record empty.
  MData* raw = record.get();
  m_mpStrNamespaceData.Set(name, std::move(record));
  return raw;
}

// No name means the default record, which may be null. A name of the form "item:x" or "skill:x"
// that isn't in the map yet is looked up in the record store.
MData* MEvalContext::GetNamespace(const std::optional<std::string_view>& name) {
  if (!name) return m_dataContext;
  if (std::shared_ptr<MData>* found = m_mpStrNamespaceData.Find(*name)) return found->get();
  size_t colon = name->find(':');
  if (colon != std::string_view::npos && colon != 0 && colon != name->size() - 1) {
    std::string_view type = name->substr(0, colon);
    if (type == "item" || type == "skill") {
      if (MData* record = ScriptModel::Instance().Record(type, std::string(name->substr(colon + 1)))) {
        // Kept under the full name, so the next lookup finds it in the map without asking the
        // store.
        AddNamespace(*name, record);
        return record;
      }
    }
  }
  return nullptr;
}

MData* MEvalContext::GetNamespaceStatic(std::string_view name) {
  MEvalContext* top = instance();
  return top ? top->GetNamespace(name) : nullptr;
}

// Splits a typed key at the two given positions. For "item:hat.name", colon is 4 and dot is 8,
// which gives the type "item", the name "hat" and the remaining key "name". On failure found stays
// false and strKeyOut is left as it was.
MData* MEvalContext::ResolveTyped(std::string_view key, size_t colon, size_t dot, std::string& strKeyOut, bool& found) {
  found = false;
  std::string_view type = key.substr(0, colon);
  std::string name(key.substr(colon + 1, dot - colon - 1));
  ScriptModel& model = ScriptModel::Instance();
  MData* record = nullptr;
  if (type == "skill" || type == "item" || type == "effect") {
    record = model.Record(type, name);
  } else if (type == "element") {
    if (!model.LoadedWaa()) return nullptr;
    record = model.LoadedWaaElement(name);
  } else if (type == "waa") {
    MData* loaded = model.LoadedWaa();
    // The loaded record wins when its id matches; otherwise the store is asked.
    record = (loaded && loaded->id == name) ? loaded : model.Record("waa", name);
  } else if (type == "actor") {
    CombatServices& combat = CombatServices::Instance();
    if (!combat.FHasFight()) {
      LogErrorStatic("property [" + std::string(key) + "] isn't available because we're not in combat");
      return nullptr;
    }
    std::optional<int32_t> cell = NumberText::ParseInt(name);
    if (!cell) {
      LogErrorStatic("property [" + std::string(key) + "] should have a combat postition number instead of [" + name + "]");
      return nullptr;
    }
    record = combat.ActorAtGridPosition(*cell);
  } else {
    LogErrorStatic("unknown data type [" + std::string(type) + "] in property [" + std::string(key) + "]");
    return nullptr;
  }
  if (!record) return nullptr;
  found = true;
  strKeyOut.assign(key.substr(dot + 1));
  return record;
}

// Returns the record and puts the key within it into strKeyOut; the result is null when no step
// finds a record. defaultRecord counts only when the top context gave nothing, and it then stands
// in for the player.
MData* MEvalContext::ResolveContext(std::string_view key, std::string& strKeyOut, MData* defaultRecord) {
  MData* record = nullptr;

  // 1. A typed key: type ':' name '.' rest.
  size_t colon = key.find(':');
  // At least three characters must follow the colon: a name, the dot and a rest. The size is
  // tested first because key.size() - 3 would wrap round on a shorter key.
  if (colon != std::string_view::npos && key.size() >= 3 && colon < key.size() - 3) {
    size_t dot = key.find('.', colon + 1);
    if (dot != std::string_view::npos && dot < key.size() - 1) {
      bool found = false;
      record = ResolveTyped(key, colon, dot, strKeyOut, found);
      if (!found) record = nullptr;
    }
  }

  // A typed key that found no record arrives here too and is tried like a plain one.
  if (!record) {
    // 2. The top context: a namespace prefix, else its default record.
    if (MEvalContext* top = instance()) {
      size_t dot = key.find('.');
      if (dot != std::string_view::npos && dot != 0 && dot != key.size() - 1) {
        if (MData* ns = top->GetNamespace(key.substr(0, dot))) {
          record = ns;
          strKeyOut.assign(key.substr(dot + 1));
        }
      }
      // Without a matching namespace the whole key, dots included, goes to the default record.
      if (!record && top->m_dataContext) {
        record = top->m_dataContext;
        strKeyOut.assign(key);
      }
    }
  }

  if (!record) {
    // 3. No context: "player." reaches the player record; anything else the default record.
    MData* player = ScriptModel::Instance().Player();
    if (key.starts_with("player.")) {
      record = player;
      // Seven is the length of "player.".
      strKeyOut.assign(key.substr(7));
    } else {
      record = defaultRecord ? defaultRecord : player;
      strKeyOut.assign(key);
    }
  }

  // 4. Sub-records.
  for (int i = 0; record && i < MAX_SUBDATA_CHAIN && record->FMayRedirect(strKeyOut); ++i) {
    std::string rest;
    MData* next = record->ResolveSubData(strKeyOut, rest);
    // strKeyOut is replaced only when the step is taken, so on a stop it still belongs to record.
    if (!next || next == record) break;
    record = next;
    strKeyOut = std::move(rest);
  }
  return record;
}

// A key without a record gives def silently, even with warn set; GetString logs an error there.
int32_t MEvalContext::GetInt(std::string_view key, int32_t def, bool warn) {
  std::string rk;
  MData* record = ResolveContext(key, rk);
  return record ? record->GetInt(rk, def, warn) : def;
}

bool MEvalContext::GetBool(std::string_view key, bool def, bool warn) { return GetInt(key, def ? 1 : 0, warn) != 0; }

std::optional<std::string> MEvalContext::GetString(std::string_view key, const std::optional<std::string>& def, bool warn) {
  std::string rk;
  MData* record = ResolveContext(key, rk);
  if (!record) {
    LogErrorStatic("Key [" + std::string(key) + "] doesn't refer to any known context!");
    return def;
  }
  return record->GetString(rk, def, warn);
}

// As with the other writers here, the value is dropped without a message when no record is found.
void MEvalContext::SetInt(std::string_view key, int32_t value) {
  std::string rk;
  if (MData* record = ResolveContext(key, rk)) record->SetInt(rk, value);
}

void MEvalContext::SetBool(std::string_view key, bool value) { SetInt(key, value ? 1 : 0); }

void MEvalContext::SetString(std::string_view key, const std::string& value) {
  std::string rk;
  if (MData* record = ResolveContext(key, rk)) record->SetString(rk, value);
}

bool MEvalContext::HasKey(std::string_view key) {
  std::string rk;
  MData* record = ResolveContext(key, rk);
  return record && record->HasKey(rk);
}

// Differs from HasKey in logging an error when the key has no record.
bool MEvalContext::FIsSet(std::string_view key) {
  std::string rk;
  MData* record = ResolveContext(key, rk);
  if (!record) {
    LogErrorStatic("Key [" + std::string(key) + "] doesn't refer to any known context!");
    return false;
  }
  return record->HasKey(rk);
}

void MEvalContext::RemoveKey(std::string_view key) {
  std::string rk;
  if (MData* record = ResolveContext(key, rk)) record->RemoveKey(rk);
}

std::vector<std::string> MEvalContext::GetArray(std::string_view key) {
  std::string rk;
  MData* record = ResolveContext(key, rk);
  return record ? record->GetArray(rk) : std::vector<std::string>{};
}

void MEvalContext::SetArray(std::string_view key, const std::vector<std::string>& list) {
  std::string rk;
  if (MData* record = ResolveContext(key, rk)) record->SetArray(rk, list);
}

void MEvalContext::AddToArray(std::string_view key, const std::string& value) {
  std::string rk;
  if (MData* record = ResolveContext(key, rk)) record->AddToArray(rk, value);
}

std::optional<std::string> MEvalContext::GetAndRemoveString(std::string_view key, const std::optional<std::string>& def) {
  std::string rk;
  MData* record = ResolveContext(key, rk);
  if (!record) return def;
  // Only an exact MData takes this short way into the map; a derived record goes through GetString
  // and RemoveKey below.
  if (&typeid(*record) == &typeid(MData)) {
    // A plain record (the command buffers' namespace): the stored text is moved out, one lookup.
    std::string* stored = record->data.Find(rk);
    if (!stored) return def;
    // Moved out before Remove, because stored points into the map entry that Remove takes away.
    std::optional<std::string> value = std::move(*stored);
    record->data.Remove(rk);
    return value;
  }
  std::optional<std::string> value = record->GetString(rk, def);
  record->RemoveKey(rk);
  return value;
}

bool MEvalContext::FDoesScriptNodeExistInCurrentContext(const std::string& state) {
  MEvalContext* top = instance();
  return top && top->scriptContext && top->scriptContext->FHasState(state);
}

// Shares the namespace records but gets its own uid and its own map, so a namespace added to one
// later doesn't appear in the other. The handler and the queue link aren't copied; CloneChild and
// CloneAside add what they need.
std::shared_ptr<MEvalContext> MEvalContext::Clone() {
  auto copy = std::make_shared<MEvalContext>(m_dataContext);
  for (const auto& [name, record] : m_mpStrNamespaceData) copy->m_mpStrNamespaceData.Set(name, record);
  copy->reloadWaaAfter = reloadWaaAfter;
  // Made now even if unused: two contexts that each made a list later would not see one another's
  // entries.
  RandomList();
  copy->m_randomQueue = m_randomQueue;
  copy->strScriptContext = strScriptContext;
  copy->scriptContext = scriptContext;
  copy->stateContext = stateContext;
  return copy;
}

std::shared_ptr<MEvalContext> MEvalContext::CloneChild() {
  std::shared_ptr<MEvalContext> copy = Clone();
  copy->handleCommand = handleCommand;
  // Commands queued through the child join this context's queue. weak_from_this needs this context
  // to be owned by a shared_ptr; otherwise the link is empty and the child counts as its own
  // queue.
  copy->ectxQueue = weak_from_this();
  return copy;
}

// Keeps the handler but sets no queue link, so the copy is its own queue identity.
std::shared_ptr<MEvalContext> MEvalContext::CloneAside() {
  std::shared_ptr<MEvalContext> copy = Clone();
  copy->handleCommand = handleCommand;
  return copy;
}

void MEvalContext::CommandCallback(MCommand& cmd) {
  // Popups run while the world runs, so their sounds pause with it.
  const bool fPause = ScriptContext::current && ScriptContext::current->type == ScriptType::Popup;
  // Comes before the handler is asked, so the request is made whoever takes the command.
  AppServices::Instance().PlayCommandSound(cmd.op, fPause);
  if (handleCommand && handleCommand(*this, cmd)) return;
  WaaServices::Instance().FPerformWorldCommand(*this, cmd);
}

void MEvalContext::LogError(const std::string& text) {
  if (s_errorObserver) s_errorObserver(text);
}

// With an empty stack the text is dropped, and the observer doesn't see it either.
void MEvalContext::LogErrorStatic(const std::string& text) {
  if (MEvalContext* top = instance()) top->LogError(text);
}

MEvalContextPusher::MEvalContextPusher(std::shared_ptr<MEvalContext> ctx) : context(std::move(ctx)) {
  if (context) MEvalContext::Push(context);
}

MEvalContextPusher::MEvalContextPusher(MData* data) {
  if (data) {
    context = std::make_shared<MEvalContext>(data);
    MEvalContext::Push(context);
  }
}

void MEvalContextPusher::Dispose() {
  if (!context) return;
  // The mismatch is only logged; one context is still popped below, whichever is on top.
  if (MEvalContext::instance() != context.get()) engine::Log::Error("Evaluation context state is broken");
  // Emptied before the pop, so a second Dispose, such as the destructor's after an explicit call,
  // returns at once and pops nothing.
  context.reset();
  MEvalContext::Pop();
}
