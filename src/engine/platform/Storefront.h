#pragma once
// The storefront's services (user identity, statistics, achievements, overlay). This program runs
// without a storefront: the service reports itself uninitialised and refuses every request.

#include <string>

namespace engine {

class Storefront {
 public:
  static bool isInitialised() { return false; }
  // The storefront user's id; empty without a storefront.
  static std::string UserId() { return {}; }
  // Requests for the user's statistics and achievements; false when not accepted.
  static bool RequestCurrentStats() { return false; }
  static bool StoreStats() { return false; }
  static bool SetAchievement(const std::string&) { return false; }
};

}  // namespace engine
