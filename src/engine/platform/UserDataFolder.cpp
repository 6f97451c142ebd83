/*
 * Finds the folder for the user's data and remembers it. Path prefers the override, then the
 * cached answer, and asks SDL only when both are empty. Reset clears both, and is registered with
 * the engine's resets during static initialisation.
 */
#include "engine/platform/UserDataFolder.h"

#include <SDL.h>

#include "engine/Log.h"
#include "engine/core/Resets.h"

namespace {
const bool s_registeredReset = engine::Resets::Register(&engine::UserDataFolder::Reset, engine::Resets::Order::Platform);
}  // namespace

namespace engine {

namespace {
constexpr const char* APP_NAME = "Gulchward";

struct State {
  std::string override;
  std::string cached;
};
State& TheState() {
  static State state;
  return state;
}
}  // namespace

std::string UserDataFolder::Path() {
  State& s = TheState();
  if (!s.override.empty()) return s.override;
  if (!s.cached.empty()) return s.cached;
  // SDL makes the folder (under the XDG data home on Linux) when it does not exist yet.
  char* path = SDL_GetPrefPath("", APP_NAME);
  if (path == nullptr) {
    Log::Error(std::string("No user data folder: ") + SDL_GetError());
    return {};
  }
  std::string folder = path;
  SDL_free(path);
  while (folder.size() > 1 && (folder.back() == '/' || folder.back() == '\\')) folder.pop_back();
  // Cached on success only, so a failed lookup is tried again by the next call.
  s.cached = folder;
  return folder;
}

void UserDataFolder::SetOverride(const std::string& folder) {
  // Trailing separators are cut, but a lone "/" stays, as an empty text would mean no override.
  std::string f = folder;
  while (f.size() > 1 && (f.back() == '/' || f.back() == '\\')) f.pop_back();
  TheState().override = f;
}

void UserDataFolder::Reset() { TheState() = State{}; }

}  // namespace engine
