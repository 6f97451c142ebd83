#pragma once
// A stored list of sprites with name prefixes. Enabling it builds a map from sprite name to
// sprite (a later entry of the same name wins) and drops the list; storing it writes the map's
// sprites back into the list. The sprite loader does not consult it.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/render/Sprite.h"

class SpriteIndex {
 public:
  using SpritePtr = std::shared_ptr<engine::Sprite>;

  // The stored list; none once enabled (or when stored with an empty map).
  std::optional<std::vector<SpritePtr>> sprites;
  std::vector<std::string> prefixes;
  std::map<std::string, SpritePtr> spritemap;

  const std::vector<std::string>& aStrPrefix() const { return prefixes; }

  // When the asset is enabled: the map from every non-empty entry, then no list.
  void OnEnable();
  // Before it is stored: the map's sprites back into the list (no list when the map is empty).
  void OnBeforeSerialize();

  SpritePtr SprForName(const std::string& name) const;
};
