/*
 * Gives numbered option pictures from two lists held by one shared component, with a default for
 * numbers outside the list. Reflect takes the sprite names, Awake loads them and makes the
 * component the holder, and SpriteForIndex reads from that holder.
 */
#include "app/input/HotkeySprites.h"

#include "engine/Log.h"
#include "engine/core/GameObject.h"
#include "engine/render/RenderReflect.h"

namespace {

// The sprites of a template's list of names (a list given in code is kept when there are none).
void LoadNamed(const std::string& owner, const std::vector<std::string>& names,
               std::vector<std::shared_ptr<engine::Sprite>>& sprites) {
  if (names.empty()) return;
  sprites.clear();
  for (const std::string& name : names) {
    std::shared_ptr<engine::Sprite> sprite = engine::SpriteAssets::Find(name);
    if (!sprite) engine::Log::Warning("HotkeySprites on [" + owner + "]: no sprite [" + name + "]");
    // A missing sprite keeps its slot as null, so the pictures after it keep their numbers.
    sprites.push_back(std::move(sprite));
  }
}

}  // namespace

void HotkeySprites::Awake() {
  LoadNamed(name(), m_dialogSpriteNames, dialogSprites);
  LoadNamed(name(), m_popupSpriteNames, popupSprites);
  if (s_hks && s_hks != this)
    engine::Log::Error("More than one HotkeySprites object exists. " + name() + " is replacing " + s_hks->name());
  s_hks = this;
}

void HotkeySprites::Reflect(engine::Reflector& r) {
  engine::Component::Reflect(r);
  r.Field("dialogSprites", m_dialogSpriteNames);
  r.Asset("dialogDefaultSprite", dialogDefaultSprite);
  r.Field("popupSprites", m_popupSpriteNames);
  r.Asset("popupDefaultSprite", popupDefaultSprite);
}

void HotkeySprites::OnDestroy() {
  if (s_hks == this) s_hks = nullptr;
}

HotkeySprites::~HotkeySprites() {
  if (s_hks == this) s_hks = nullptr;
}

std::shared_ptr<engine::Sprite> HotkeySprites::SpriteForIndex(int i, bool fPopup) {
  if (!s_hks) return nullptr;
  const auto& sprites = fPopup ? s_hks->popupSprites : s_hks->dialogSprites;
  // Counting starts at 0: with three sprites, 2 gives the last one, and 3 or -1 gives the default.
  // A null slot within the range is returned as null.
  if (i >= 0 && static_cast<size_t>(i) < sprites.size()) return sprites[static_cast<size_t>(i)];
  return fPopup ? s_hks->popupDefaultSprite : s_hks->dialogDefaultSprite;
}
