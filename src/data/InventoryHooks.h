#pragma once
// How the inventory reaches the script runner: running an item's acquisition script.

#include <string>

class MItem;

struct AcquireScriptHook {
  // Runs scriptId from its entry state in a new script context with the player record as data,
  // the loaded area's record (when there is one), no object, and item under the namespace "item".
  using Fn = void (*)(const std::string& scriptId, MItem& item);
  static Fn s_fn;
  static void Run(const std::string& scriptId, MItem& item) {
    if (s_fn) s_fn(scriptId, item);
  }
  static void Reset() { s_fn = nullptr; }
};
