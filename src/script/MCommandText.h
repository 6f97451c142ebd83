#pragma once
// Texts for command keys, read from the bucket "commandtext" ("key:text" lines).

#include <cstdint>
#include <optional>
#include <string>

#include "data/util/OrderedMap.h"

class MCommandText {
 public:
  static constexpr const char* BUCKET = "commandtext";
  static inline StringMap s_mpStrStr;
  static inline int32_t s_loadcount = -1;

  // The text for key (with variant's decimal text appended when variant is above 0), or none.
  static std::optional<std::string> StrTextForCommand(const std::string& key, int32_t variant = 0);
  // Rebuilds the map when the record store has loaded data since it was built.
  static void EnsureLoaded();
  static void Reset();
};
