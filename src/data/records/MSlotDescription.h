#pragma once
// A description line per gear slot, from the bucket "itemtypes" ("slot,description" lines).

#include <optional>
#include <string>

#include "data/util/OrderedMap.h"

class MSlotDescription {
 public:
  static StringMap s_mpSlotDesc;
  // The store's load counter when the table was built.
  static int s_cLoad;

  // The description of a slot, or none; none for an item without a slot.
  static std::optional<std::string> StrDescribeSlot(const std::optional<std::string>& slot);
  // Forgets the table so that the next use rebuilds it, for tests.
  static void Reset() {
    s_mpSlotDesc.clear();
    s_cLoad = -1;
  }
};
