#pragma once
// The storefront's user identity.

#include <string>

class UserInfo {
 public:
  static constexpr const char* UNKNOWN_USER = "unknown-steam-user";
  // The storefront's user id, or UNKNOWN_USER while the storefront is not initialised.
  static std::string StrUserID();
};
