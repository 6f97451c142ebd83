#pragma once
// Splitting of comma argument lists as command arguments are split, for the tables that read
// argument lists from buckets (travel maps, options).

#include <string>
#include <string_view>
#include <vector>

struct ArgSplitHook {
  // The script language's full split (with its argument functions) once it is installed.
  using Fn = std::vector<std::string> (*)(const std::string& text);
  static inline Fn s_fn = nullptr;

  static std::vector<std::string> SplitArgs(const std::string& text) { return s_fn ? s_fn(text) : SplitPlain(text); }
  static void Reset() { s_fn = nullptr; }

  // Splits at every ',' where the count of '(' minus ')' so far is 0 or less; pieces keep their
  // blanks; a last piece is added only when it is not empty.
  static std::vector<std::string> SplitPlain(std::string_view text);
};
