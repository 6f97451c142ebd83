#include "app/input/HotkeySprites.h"

#include "engine/Log.h"
#include "engine/core/GameObject.h"
#include "engine/render/RenderReflect.h"

void HotkeySprites::Awake() {
  if (s_hks && s_hks != this)
    engine::Log::Error("More than one HotkeySprites object exists. " + name() + " is replacing " + s_hks->name());
  s_hks = this;
}

void HotkeySprites::Reflect(engine::Reflector& r) {
  engine::Component::Reflect(r);
  r.Asset("dialogDefaultSprite", dialogDefaultSprite);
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
  if (i >= 0 && static_cast<size_t>(i) < sprites.size()) return sprites[static_cast<size_t>(i)];
  return fPopup ? s_hks->popupDefaultSprite : s_hks->dialogDefaultSprite;
}
