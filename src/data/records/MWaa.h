#pragma once
// An area record with its element records, in file order.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "data/store/JsonFwd.h"

#include "data/records/MData.h"

class MWaa : public MData {
 public:
  class MElement : public MData {
   public:
    // Raised by Touch so that the world object built from this record refreshes.
    int32_t version = 0;
    // The id of the area the element belongs to.
    std::string waaid;

    MElement(std::string id, StringMap&& map, std::string waaid);
    std::shared_ptr<MElement> Clone() const;
    void Touch() { ++version; }
  };

  static constexpr const char* COLDSTORAGE_WAA = "aaa_coldstorage";

  std::vector<std::shared_ptr<MElement>> elements;

  // From a game-data object; an element value that is not an object throws DataParseError.
  MWaa(std::string id, simdjson::dom::object json);
  MWaa(std::string id, StringMap&& map);

  std::unique_ptr<MWaa> Clone() const;

  MElement* ElementForId(const std::string& elementId) const;
  // The first element whose id begins with prefix and whose "condition" is empty or holds.
  MElement* ElementConditionedInStartingWithId(const std::string& prefix) const;
  // The same on the stored stand-by area "aaa_coldstorage"; none when that area does not exist.
  static MElement* ElementFromColdStorage(const std::string& prefix);
};
