#pragma once
// An evaluation context decides which record a script's key lands in: the default record, named
// namespaces ("player", "dailyflags", ...), typed keys ("item:hat.name") and the sub-records that
// records redirect to. Contexts are kept on one static stack; everything that evaluates a key
// without being handed a context uses the top one.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/util/OrderedMap.h"
#include "script/MScript.h"

class MData;
class MCommand;

class MEvalContext : public std::enable_shared_from_this<MEvalContext> {
 public:
  // A window's or a fight's command handler; true means it took the command.
  using HandleCommand = std::function<bool(MEvalContext&, MCommand&)>;

  HandleCommand handleCommand;
  MData* m_dataContext = nullptr;
  // Namespace records are shared between a context and its clones. Records of the store and the
  // player are not owned (empty owner); records made by EnsureNamespace are.
  OrderedMap<std::shared_ptr<MData>> m_mpStrNamespaceData;
  std::string strScriptContext;
  MScript* scriptContext = nullptr;
  MScript::State* stateContext = nullptr;
  // The context whose command queue this one's queued commands join; empty means this one.
  std::weak_ptr<MEvalContext> ectxQueue;
  bool reloadWaaAfter = false;
  uint32_t uid = 0;
  // The random list of PUSHRANDOM and poprandom, held as a list for as long as the context lives
  // and shared with its clones like the namespaces: kept as comma text it would be re-read and
  // re-written whole on every push. Made on first use (most scripts never push), and before a
  // clone shares it.
  std::shared_ptr<std::vector<std::string>> m_randomQueue;

  static constexpr const char* KEY_PLAYER = "player";
  static constexpr const char* KEY_DAILYFLAGS = "dailyflags";
  static constexpr const char* KEY_PERMAFLAGS = "permaflags";

  explicit MEvalContext(MData* data = nullptr);
  MEvalContext(const MEvalContext&) = delete;
  MEvalContext& operator=(const MEvalContext&) = delete;

  MData* defaultNamespace() const { return m_dataContext; }
  // The queue identity: ectxQueue while it lives, else this context.
  MEvalContext* QueueIdentity();

  // The stack.
  static void Push(std::shared_ptr<MEvalContext> ctx);
  static void Push(MData* data);
  static void PushPlayer();
  static std::shared_ptr<MEvalContext> Pop();
  static MEvalContext* instance();
  static MData* data();
  // The random list of the top context; none when the stack is empty.
  static std::vector<std::string>* RandomQueue();
  // Empties the stack and restarts the serial numbers, for tests.
  static void ResetStatics();

  // Namespaces.
  void AddNamespace(std::string_view name, MData* record);
  void AddNamespace(std::string_view name, std::shared_ptr<MData> record);
  void RemoveNamespace(const std::string& name);
  // The namespace of that name, made (an empty FLAGS record) when missing.
  MData* EnsureNamespace(std::string_view name);
  // The random list, made when missing.
  std::vector<std::string>& RandomList();
  MData* GetNamespace(const std::optional<std::string_view>& name);
  static MData* GetNamespaceStatic(std::string_view name);

  // Key access through the top context.
  static int32_t GetInt(std::string_view key, int32_t def = 0, bool warn = false);
  static bool GetBool(std::string_view key, bool def = false, bool warn = false);
  static std::optional<std::string> GetString(std::string_view key, const std::optional<std::string>& def = std::nullopt,
                                              bool warn = false);
  static void SetInt(std::string_view key, int32_t value);
  static void SetBool(std::string_view key, bool value);
  static void SetString(std::string_view key, const std::string& value);
  static bool HasKey(std::string_view key);
  static bool FIsSet(std::string_view key);
  static void RemoveKey(std::string_view key);
  static std::vector<std::string> GetArray(std::string_view key);
  static void SetArray(std::string_view key, const std::vector<std::string>& list);
  static void AddToArray(std::string_view key, const std::string& value);
  static std::optional<std::string> GetAndRemoveString(std::string_view key,
                                                       const std::optional<std::string>& def = std::nullopt);
  static bool FDoesScriptNodeExistInCurrentContext(const std::string& state);

  // The record a key lands in, and the key within it.
  static MData* ResolveContext(std::string_view key, std::string& strKeyOut, MData* defaultRecord = nullptr);

  // Copies (see the class comment on namespaces: the records are shared).
  std::shared_ptr<MEvalContext> Clone();
  std::shared_ptr<MEvalContext> CloneChild();
  std::shared_ptr<MEvalContext> CloneAside();

  // What every command that the command set hands on reaches: it plays the op's command sound,
  // offers the command to the installed handler (a window, a fight, a collector), and when that
  // does not take it, to the world-side command set; other ops do nothing.
  void CommandCallback(MCommand& cmd);

  // The error sink: it discards what it receives. Tests may watch it through s_errorObserver.
  void LogError(const std::string& text);
  static void LogErrorStatic(const std::string& text);
  static inline std::function<void(const std::string&)> s_errorObserver;

  static inline uint32_t s_uidNext = 1;

 private:
  static std::vector<std::shared_ptr<MEvalContext>>& Stack();
  static MData* ResolveTyped(std::string_view key, size_t colon, size_t dot, std::string& strKeyOut, bool& found);
};

// Pushes a context for its lifetime and pops once when disposed.
class MEvalContextPusher {
 public:
  std::shared_ptr<MEvalContext> context;

  explicit MEvalContextPusher(std::shared_ptr<MEvalContext> ctx);
  explicit MEvalContextPusher(MData* data);
  ~MEvalContextPusher() { Dispose(); }
  MEvalContextPusher(const MEvalContextPusher&) = delete;
  MEvalContextPusher& operator=(const MEvalContextPusher&) = delete;

  void Dispose();
};
