/*
 * Draws a sprite looked up by name in the current controller's glyph set. Awake and SetSprite
 * record the name, and UpdateSpriteFromGuid looks it up for the shared identifier. Glyphs stay in
 * a static registry from Awake until destruction, so one SetGlyphGuid call reaches them all.
 */
#include "app/GamepadGlyph.h"

#include <algorithm>

#include "app/ControlLegend.h"
#include "app/GlyphTextures.h"
#include "engine/render/RenderReflect.h"

void GamepadGlyph::Awake() {
  if (!m_fRegistered) s_aryGg.push_back(this);
  m_fRegistered = true;
  if (!editorSprite) editorSprite = engine::Image::sprite();
  m_fHaveSpriteInfo = editorSprite != nullptr;
  if (editorSprite) m_strName = editorSprite->name();
  engine::Image::SetSprite(editorSprite);
  UpdateSpriteFromGuid();
}

void GamepadGlyph::OnDestroy() { Unregister(); }

void GamepadGlyph::Reflect(engine::Reflector& r) {
  engine::Image::Reflect(r);
  r.Asset("sprite", editorSprite);
}

GamepadGlyph::~GamepadGlyph() { Unregister(); }

// Runs from both OnDestroy and the destructor; the flag makes the second call do nothing.
void GamepadGlyph::Unregister() {
  if (m_fRegistered) std::erase(s_aryGg, this);
  m_fRegistered = false;
}

void GamepadGlyph::SetSprite(const std::shared_ptr<engine::Sprite>& sprite) {
  engine::Image::SetSprite(sprite);
  m_fHaveSpriteInfo = sprite != nullptr;
  m_strName = sprite ? sprite->name() : std::string();
  UpdateSpriteFromGuid();
}

void GamepadGlyph::UpdateSpriteFromGuid() {
  if (!m_fHaveSpriteInfo) return;
  // Uses the base setter: the glyph's own would replace the remembered name and call back here.
  engine::Image::SetSprite(GlyphTextures::SprFind(currentControllerGuid, m_strName));
}

void GamepadGlyph::SetGlyphGuid(const std::optional<std::string>& guid) {
  if (guid == currentControllerGuid) return;
  currentControllerGuid = guid;
  // A refresh may create or destroy glyphs: walk a copy, skipping those gone meanwhile.
  auto glyphs = s_aryGg;
  for (GamepadGlyph* g : glyphs)
    if (std::find(s_aryGg.begin(), s_aryGg.end(), g) != s_aryGg.end()) g->UpdateSpriteFromGuid();
  ControlLegend::UpdateAll();
}

void GamepadGlyph::ResetStatics() {
  currentControllerGuid.reset();
  s_aryGg.clear();
}
