/*
 * Builds an area record and its elements from parsed JSON and answers lookups among them. The JSON
 * constructor stamps every element with the area's id, and Clone repeats the whole set for a
 * separate copy. Lookups scan the vector in order, so the first match wins, and return raw
 * pointers that the area still owns.
 */
#include "data/records/MWaa.h"

#include <simdjson.h>

#include "script/ScriptServices.h"
#include "data/store/DataJson.h"
#include "data/util/ExtensionMethods.h"
#include "data/store/ModelManager.h"

MWaa::MElement::MElement(std::string id, StringMap&& map, std::string waaid)
    : MData(WAA_ELEMENT, std::move(id), std::move(map)), waaid(std::move(waaid)) {
  removeZeroes = false;
}

// The copy goes through the constructor, so its version starts again at 0 whatever the source has
// counted.
std::shared_ptr<MWaa::MElement> MWaa::MElement::Clone() const {
  return std::make_shared<MElement>(id, ExtensionMethods::Clone(data), waaid);
}

MWaa::MWaa(std::string id, simdjson::dom::object json) : MData(WAA, std::move(id), DataJson::MapFromObject(json)) {
  simdjson::dom::element elementsValue;
  if (json["elements"].get(elementsValue) != simdjson::SUCCESS) return;
  simdjson::dom::object elementsObject;
  if (elementsValue.get_object().get(elementsObject) != simdjson::SUCCESS) return;
  elements.reserve(elementsObject.size());
  for (auto field : elementsObject) {
    simdjson::dom::object elementObject;
    if (field.value.get_object().get(elementObject) != simdjson::SUCCESS) {
      // The parameter id was moved into the base, so the message has to read the member.
      throw DataParseError("Element [" + std::string(field.key) + "] of area [" + this->id + "] is not an object");
    }
    elements.push_back(std::make_shared<MElement>(std::string(field.key), DataJson::MapFromObject(elementObject), this->id));
  }
}

MWaa::MWaa(std::string id, StringMap&& map) : MData(WAA, std::move(id), std::move(map)) {}

std::unique_ptr<MWaa> MWaa::Clone() const {
  auto clone = std::make_unique<MWaa>(id, ExtensionMethods::Clone(data));
  clone->elements.reserve(elements.size());
  // Copying the pointers instead would make both areas share, and change, the same element
  // records.
  for (const auto& element : elements) clone->elements.push_back(element->Clone());
  return clone;
}

MWaa::MElement* MWaa::ElementForId(const std::string& elementId) const {
  for (const auto& element : elements)
    if (element->id == elementId) return element.get();
  return nullptr;
}

MWaa::MElement* MWaa::ElementConditionedInStartingWithId(const std::string& prefix) const {
  for (const auto& element : elements) {
    if (!element->id.starts_with(prefix)) continue;
    std::optional<std::string> condition = element->GetString("condition", std::nullopt);
    // The tests run left to right, so the evaluator gets only a non-empty condition, and elements
    // after the first match are not evaluated.
    if (!condition || condition->empty() || ScriptServices::Instance().Evaluate(*condition) != 0) return element.get();
  }
  return nullptr;
}

MWaa::MElement* MWaa::ElementFromColdStorage(const std::string& prefix) {
  MWaa* storage = ModelManager::GetWaa(COLDSTORAGE_WAA);
  return storage ? storage->ElementConditionedInStartingWithId(prefix) : nullptr;
}
