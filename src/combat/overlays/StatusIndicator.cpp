/*
 * Drives one icon and its number from two properties whose setters touch the renderer or text only
 * when the value changes. Template values are read into separate fields, and Start passes them
 * through the same setters, so both routes share the lookup and formatting.
 */
#include "combat/overlays/StatusIndicator.h"

#include <algorithm>
#include <cctype>

#include "app/assets/SpriteLoader.h"
#include "data/text/NumberText.h"
#include "data/records/StatusEffects.h"
#include "engine/core/Reflect.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/text/TextMesh.h"

namespace {
bool FEqualsNoCase(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           // The casts matter because tolower is undefined for negative char values.
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}
}  // namespace

void StatusIndicator::statusEffect(const std::string& effect) {
  if (FEqualsNoCase(effect, m_strEffect)) return;
  m_strEffect = effect;
  // The id is already stored by now, so an unknown effect is remembered while the previous sprite
  // stays.
  const StatusEffectInfo* sei = StatusEffects::GetInfo(effect);
  if (!sei) return;
  if (engine::SpriteRenderer* rend = iconRenderer.get()) rend->sprite = SpriteLoader::SpriteParticleForName(sei->spriteName, -1);
}

void StatusIndicator::statusValue(int32_t n) {
  if (n == m_nValue) return;
  m_nValue = n;
  if (engine::TextMesh* text = valueText.get()) text->SetText(NumberText::FormatInt(n));
}

void StatusIndicator::Start() {
  if (!m_strEffectTemplate.empty()) statusEffect(m_strEffectTemplate);
  // An optional tells a template value of 0, which is written out, from an absent field, which
  // leaves the text alone.
  if (m_nValueTemplate) {
    // Shown even when it is the starting value, so the text never keeps the template's own.
    m_nValue = *m_nValueTemplate + 1;
    statusValue(*m_nValueTemplate);
  }
}

void StatusIndicator::Reflect(engine::Reflector& r) {
  engine::Component::Reflect(r);
  r.Ref("iconRenderer", iconRenderer);
  r.Ref("valueText", valueText);
  r.Field("statusEffect", m_strEffectTemplate);
  r.Field("statusValue", m_nValueTemplate);
}
