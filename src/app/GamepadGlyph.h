#pragma once
// An interface image that shows the current controller's picture of a named element: given a
// sprite, it remembers the sprite's name and shows the current glyph set's sprite of that name.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/render/Sprite.h"
#include "engine/ui/Image.h"

class GamepadGlyph : public engine::Image {
 public:
  // The identifier of the controller in hand; none (or empty) when no controller is present.
  static inline std::optional<std::string> currentControllerGuid;

  // The sprite set by a template before creation (its name is remembered at creation).
  std::shared_ptr<engine::Sprite> editorSprite;

  // Gives the image a sprite; the glyph remembers its name and shows the current set's version.
  void SetSprite(const std::shared_ptr<engine::Sprite>& sprite);
  // What the image shows now (none: nothing).
  const std::shared_ptr<engine::Sprite>& sprite() const { return engine::Image::sprite(); }
  bool haveSpriteInfo() const { return m_fHaveSpriteInfo; }
  const std::string& spriteName() const { return m_strName; }

  // Makes the identifier current and refreshes every glyph, then every legend.
  static void SetGlyphGuid(const std::optional<std::string>& guid);
  // Forgets the identifier and the registry (tests).
  static void ResetStatics();

  void UpdateSpriteFromGuid();

  void Awake() override;
  void OnDestroy() override;
  void Reflect(engine::Reflector& r) override;
  ~GamepadGlyph() override;

 private:
  void Unregister();

  static inline std::vector<GamepadGlyph*> s_aryGg;
  bool m_fHaveSpriteInfo = false;
  bool m_fRegistered = false;
  std::string m_strName;
};
