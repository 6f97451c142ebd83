#pragma once
// Narrow entry points through which the data layer reaches the script language and the save
// system. Those layers fill them in; until then each hook has a harmless fallback.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include <simdjson.h>

class MData;
class ModelManager;

// The integer expression evaluator: text to integer.
struct ExpressionHook {
  using Fn = int32_t (*)(const std::string& text);
  static Fn s_fn;
  // Without an evaluator, a plain integer text gives its value and anything else 0.
  static int32_t Evaluate(const std::string& text);
  static void Reset() { s_fn = nullptr; }
};

// Reads the "scripts" section of a data file into the store (ModelManager::StoreScript).
struct ScriptSectionHook {
  using Fn = void (*)(ModelManager& store, simdjson::dom::element section);
  static Fn s_fn;
  static void Reset() { s_fn = nullptr; }
};

// Runs a script from its entry state for a text collector, with the given data record and an
// optional extra namespace. The runner installs a command handler that sends each SAY text to
// MPlayer::CollectParagraphLine and takes every other display or world command without effect,
// reporting it to the context's error sink as "Unhandled script command [" + command + "]!". The
// run does not count toward the scripts-run count; a failure passes to the caller.
struct ParagraphHook {
  using Fn = void (*)(const std::string& script, MData* dataContext, const std::optional<std::string>& extraName,
                      MData* extraData);
  static Fn s_fn;
  static void Reset() { s_fn = nullptr; }
};

// The evaluation context over the player record that value texts of enchantments expand against.
// Make builds one (opaque here); Push puts it on the evaluation-context stack; PopIfTop takes it
// off when it is on top.
struct EvalContextHook {
  using MakeFn = std::shared_ptr<void> (*)(MData& record);
  using PushFn = void (*)(const std::shared_ptr<void>& context);
  using PopIfTopFn = void (*)(const std::shared_ptr<void>& context);
  static MakeFn s_make;
  static PushFn s_push;
  static PopIfTopFn s_popIfTop;
  static void Reset() {
    s_make = nullptr;
    s_push = nullptr;
    s_popIfTop = nullptr;
  }
};

// Writes the permanent-flags file (the save system).
struct PermaflagsSaveHook {
  using Fn = void (*)();
  static Fn s_fn;
  static void Save() {
    if (s_fn) s_fn();
  }
  static void Reset() { s_fn = nullptr; }
};

// The application's persistent data folder (the platform's file service); empty until set.
struct PersistentDataHook {
  using Fn = std::string (*)();
  static Fn s_fn;
  static std::string Path() { return s_fn ? s_fn() : std::string(); }
  static void Reset() { s_fn = nullptr; }
};


// The player record, for layers that reach it through the hooks; without a replacement it is
// MPlayer::instance().
struct PlayerRecordHook {
  using Fn = MData* (*)();
  static Fn s_fn;
  static MData* Get();
  static void Reset() { s_fn = nullptr; }
};
