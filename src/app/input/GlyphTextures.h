#pragma once
// The single holder of the glyph sets, one per controller kind, and the choice of the set for the
// controller in hand.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture.h"

class GlyphTextures : public engine::Component {
 public:
  struct GamepadGlyphTexture {
    std::string name;
    std::string guid;  // the controller identifier this set is for; empty for play without one
    std::shared_ptr<engine::Texture> texture;
    std::vector<std::shared_ptr<engine::Sprite>> sprites;
  };

  // Set before creation (by the template: each set's name, identifier and sprites by name).
  std::vector<GamepadGlyphTexture> glyphTextures;

  static GlyphTextures* instance() { return s_glyphtextures; }

  // Called by the input layer whenever its controller changes (an engine controller id, -1 none).
  static void SetController(int controller);
  // The sprite of that name in the set for the identifier (none read as empty), or none.
  static std::shared_ptr<engine::Sprite> SprFind(const std::optional<std::string>& guid, const std::string& name);

  void Awake() override;
  void OnDestroy() override;
  void Reflect(engine::Reflector& r) override;
  ~GlyphTextures() override;

 private:
  static inline GlyphTextures* s_glyphtextures = nullptr;
  std::map<std::string, std::map<std::string, std::shared_ptr<engine::Sprite>>> m_mpStrguidMpStrSprite;
};
