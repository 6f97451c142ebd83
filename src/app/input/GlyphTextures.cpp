/*
 * Indexes glyph sprites by set identifier and then by sprite name, and answers lookups from that
 * index. Reflect loads the named sprites into glyphTextures, Awake builds the index from that list
 * and so has to run after it is filled, and SetController turns a controller id into the
 * identifier handed to GamepadGlyph. SprFind returns null when the holder, set or name is missing.
 */
#include "app/input/GlyphTextures.h"

#include "app/input/GamepadGlyph.h"
#include "engine/Log.h"
#include "engine/core/Reflect.h"
#include "engine/input/Input.h"
#include "engine/render/RenderReflect.h"

void GlyphTextures::Awake() {
  s_glyphtextures = this;
  m_mpStrguidMpStrSprite.clear();
  for (const GamepadGlyphTexture& set : glyphTextures) {
    std::map<std::string, std::shared_ptr<engine::Sprite>> byName;
    for (const auto& sprite : set.sprites)
      if (sprite) byName[sprite->name()] = sprite;  // a later sprite of the same name wins
    m_mpStrguidMpStrSprite[set.guid] = std::move(byName);  // a later set of the same identifier wins
  }
}

void GlyphTextures::Reflect(engine::Reflector& r) {
  engine::Component::Reflect(r);
  r.List("glyphTextures", glyphTextures, [this](engine::Reflector& r, GamepadGlyphTexture& set) {
    r.Field("name", set.name);
    r.Field("guid", set.guid);
    // The sprites are named; copies of the component take the loaded sprites with the list.
    std::vector<std::string> names;
    r.Field("sprites", names);
    for (const std::string& spriteName : names) {
      std::shared_ptr<engine::Sprite> sprite = engine::SpriteAssets::Find(spriteName);
      if (!sprite) engine::Log::Warning("GlyphTextures on [" + name() + "]: no sprite [" + spriteName + "] for the set [" + set.name + "]");
      // A missing sprite is still pushed as null; Awake skips it when building the index.
      set.sprites.push_back(std::move(sprite));
    }
  });
}

void GlyphTextures::OnDestroy() {
  // Leaves the pointer alone if another component has since taken over in Awake.
  if (s_glyphtextures == this) s_glyphtextures = nullptr;
}

GlyphTextures::~GlyphTextures() {
  if (s_glyphtextures == this) s_glyphtextures = nullptr;
}

void GlyphTextures::SetController(int controller) {
  GlyphTextures* gt = s_glyphtextures;
  if (!gt || gt->glyphTextures.empty()) return;
  std::optional<std::string> guid;
  const engine::ControllerState* c = engine::Input::instance().Controller(controller);
  if (c && c->joystick) {
    // The controller's own type is tried before its layouts, and the first identifier with a set
    // wins.
    std::vector<const std::string*> candidates{&c->typeGuid};
    for (const std::string& layout : c->layoutGuids) candidates.push_back(&layout);
    for (const std::string* id : candidates)
      if (gt->m_mpStrguidMpStrSprite.contains(*id)) {
        guid = *id;
        break;
      }
    // A joystick without a matching set gets the first set, while no joystick leaves guid unset.
    if (!guid) guid = gt->glyphTextures.front().guid;
  }
  GamepadGlyph::SetGlyphGuid(guid);
}

std::shared_ptr<engine::Sprite> GlyphTextures::SprFind(const std::optional<std::string>& guid, const std::string& name) {
  GlyphTextures* gt = s_glyphtextures;
  if (!gt) return nullptr;
  auto set = gt->m_mpStrguidMpStrSprite.find(guid.value_or(std::string()));
  if (set == gt->m_mpStrguidMpStrSprite.end()) return nullptr;
  auto sprite = set->second.find(name);
  return sprite == set->second.end() ? nullptr : sprite->second;
}
