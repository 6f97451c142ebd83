/*
 * Switches a sprite collection between its stored list and its lookup map, keeping just one of
 * them filled after enabling.
 */
#include "app/assets/SpriteIndex.h"

void SpriteIndex::OnEnable() {
  spritemap.clear();
  if (sprites)
    for (const SpritePtr& sprite : *sprites)
      if (sprite) spritemap[sprite->name()] = sprite;
  sprites.reset();
}

void SpriteIndex::OnBeforeSerialize() {
  if (spritemap.empty()) {
    sprites.reset();
    return;
  }
  sprites.emplace();
  // The map is ordered, so the list comes back sorted by name.
  for (const auto& [name, sprite] : spritemap) sprites->push_back(sprite);
}

SpriteIndex::SpritePtr SpriteIndex::SprForName(const std::string& name) const {
  auto it = spritemap.find(name);
  return it == spritemap.end() ? nullptr : it->second;
}
