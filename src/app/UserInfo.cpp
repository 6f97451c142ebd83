/*
 * Checks the storefront on each call, so the answer can change once it initialises.
 */
#include "app/UserInfo.h"

#include "engine/platform/Storefront.h"

std::string UserInfo::StrUserID() {
  if (!engine::Storefront::isInitialised()) return UNKNOWN_USER;
  return engine::Storefront::UserId();
}
