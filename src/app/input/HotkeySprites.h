#pragma once
// The single holder of the numbered hot-key pictures of dialog and popup option buttons.

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/render/Sprite.h"

class HotkeySprites : public engine::Component {
 public:
  // Set before creation (by the template).
  std::vector<std::shared_ptr<engine::Sprite>> dialogSprites;
  std::shared_ptr<engine::Sprite> dialogDefaultSprite;
  std::vector<std::shared_ptr<engine::Sprite>> popupSprites;
  std::shared_ptr<engine::Sprite> popupDefaultSprite;

  static HotkeySprites* instance() { return s_hks; }
  // The picture of option number i of a dialog (fPopup false) or a popup (fPopup true).
  static std::shared_ptr<engine::Sprite> SpriteForIndex(int i, bool fPopup);

  void Awake() override;
  void OnDestroy() override;
  void Reflect(engine::Reflector& r) override;
  ~HotkeySprites() override;

 private:
  static inline HotkeySprites* s_hks = nullptr;
  // The sprite names a template gives for the two lists, loaded at creation.
  std::vector<std::string> m_dialogSpriteNames;
  std::vector<std::string> m_popupSpriteNames;
};
