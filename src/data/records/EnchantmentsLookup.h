#pragma once
// The display text of each enchantment key, from the bucket "enchantments" ("key, text" lines).

#include <optional>
#include <string>

#include "data/util/OrderedMap.h"

class EnchantmentsLookup {
 public:
  static StringMap s_mpIdDesc;
  static bool s_fLoaded;

  // The display text of a key (possibly empty, which hides the key), or none; fills on first use.
  static std::optional<std::string> StrDescFromEnchantment(const std::string& key);
  // Empties the table; the record store calls it on every data load.
  static void Clear();

 private:
  static void Fill();
};
