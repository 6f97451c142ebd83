#pragma once
// Small ground sprites scattered over an area in a layout that depends only on the seed, the
// sprites, the count and the area's geometry. Each piece gets up to three tries at a random
// spot; a try fails when its footprint overlaps a placed piece's (touching edges do not count)
// or an area element's solid collider. Pieces may get blocking colliders on the "colliders"
// layer, which the path finder treats as obstacles.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "data/util/Rando.h"
#include "engine/core/Component.h"
#include "render/RenderServices.h"

namespace engine {
class GameObject;
class Sprite;
}  // namespace engine

class ClutterSystem : public engine::Component {
 public:
  static constexpr int MAX_PLACEMENT_ATTEMPTS = 3;
  // The most pieces one system tries to place: data asking for more is clamped and logged.
  static constexpr int32_t MAX_COUNT = RenderServices::ClutterSettings::MAX_COUNT;

  std::vector<std::string> spriteNames;
  int32_t count = 0;
  uint32_t seed = 0;
  bool hasColliders = false;
  bool hasShadows = false;

  // Removes the clutter and scatters it anew.
  void Repopulate();
  // The sprites of the names with their pivot at the lower-left corner; names without a
  // sprite are skipped.
  static std::vector<std::shared_ptr<engine::Sprite>> LoadSpriteArray(const std::vector<std::string>& names);

  void Start() override;
  void Reflect(engine::Reflector& r) override;

 private:
  // A shadow of the piece (a sprite shadow caster from the area's template) beside it under
  // this object.
  void AddShadow(engine::GameObject& piece, float w, const std::string& shadowTemplate);

  std::vector<std::shared_ptr<engine::Sprite>> m_arySpr;
  bool m_fSpritesLoaded = false;
  Rando m_rando;
};
