/*
 * Splits a name at its slashes and tests each part, after ruling out forbidden characters in the
 * whole; FCheck adds the log line on refusal.
 */
#include "combat/fight/PackName.h"

#include <string_view>

#include "engine/Log.h"

namespace PackName {

namespace {

bool FInside(std::string_view name) {
  if (name.empty() || name.front() == '/') return false;
  if (name.find_first_of("\\:") != std::string_view::npos) return false;
  for (char c : name)
    if (static_cast<unsigned char>(c) < 0x20) return false;
  size_t start = 0;
  // The "<=" gives a trailing slash its own empty part: "a/" yields "a", then "", and is refused.
  while (start <= name.size()) {
    size_t end = name.find('/', start);
    if (end == std::string_view::npos) end = name.size();
    std::string_view part = name.substr(start, end - start);
    if (part.empty() || part == "." || part == "..") return false;
    start = end + 1;
  }
  return true;
}

}  // namespace

bool FCheck(const std::string& name, const std::string& what) {
  if (FInside(name)) return true;
  engine::Log::Error(what + ": name [" + name + "] does not name a file inside the asset packs; refused");
  return false;
}

}  // namespace PackName
