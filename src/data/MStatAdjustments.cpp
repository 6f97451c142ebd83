/*
 * Copies an adjustments record by building a new one from its id and a clone of its map.
 */
#include "data/MStatAdjustments.h"

#include "data/ExtensionMethods.h"

std::unique_ptr<MStatAdjustments> MStatAdjustments::Clone() const {
  return std::make_unique<MStatAdjustments>(id, ExtensionMethods::Clone(data));
}

void MStatAdjustments::Format(std::string&, int32_t) {}
