#pragma once
// Receives the platform's memory warnings. The game sets no response.

#include <functional>
#include <string>

#include "engine/core/Component.h"

class GuLAppController : public engine::Component {
 public:
  std::function<void()> onMemoryWarning;

  // The warning's text is ignored.
  void OnMemoryWarning(const std::string& message);
};
