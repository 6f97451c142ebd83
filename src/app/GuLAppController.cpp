/*
 * Hands a memory warning to the callback, if one is set, and logs which case applied.
 */
#include "app/GuLAppController.h"

#include "engine/Log.h"

void GuLAppController::OnMemoryWarning(const std::string& /*message*/) {
  if (onMemoryWarning) {
    onMemoryWarning();
    engine::Log::Error("Cleaned up the best I could due to a memory warning...");
  } else {
    engine::Log::Error("No response to a memory warning...");
  }
}
