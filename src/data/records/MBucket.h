#pragma once
// A named list of text lines from the game data, read as a table.

#include <string>
#include <vector>

#include "data/store/JsonFwd.h"

#include "data/records/MData.h"

class MBucket : public MData {
 public:
  std::vector<std::string> lines;

  // Lines from a JSON array (see LineFromJson); any other value gives no lines.
  MBucket(std::string id, simdjson::dom::element json);
  MBucket(std::string id, std::vector<std::string> lines);

  // One line chosen uniformly at random, or the empty-bucket marker.
  std::string StrRandom() const;
  // Line i, or the out-of-range marker.
  std::string StrIndex(int i) const;

  // The line text of one array element: strings as they are, numbers rounded half to even,
  // booleans "True"/"False", anything else as compact JSON.
  static std::string LineFromJson(simdjson::dom::element element);
};
