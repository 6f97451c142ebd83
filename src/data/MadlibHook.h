#pragma once
// The text substitution that records call to expand values (set by the script language).

#include <string>

struct MadlibHook {
  // Expands a text; until the script language sets it, the text comes back unchanged.
  using Fn = std::string (*)(const std::string&);
  static Fn s_fn;
  static std::string Expand(const std::string& text) { return s_fn ? s_fn(text) : text; }
  static void Reset() { s_fn = nullptr; }
};
