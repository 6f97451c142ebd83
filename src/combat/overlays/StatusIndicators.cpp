/*
 * Keeps a list of icon objects in step with the actor's effect counts. Each frame Update walks the
 * effect table, creates, refreshes or removes the icon of each entry, and then places the
 * survivors. List order is creation order, so an icon's place can shift when an earlier one goes.
 */
#include "combat/overlays/StatusIndicators.h"

#include <algorithm>

#include "app/assets/PrefabLoader.h"
#include "app/assets/SpriteLoader.h"
#include "data/records/MActor.h"
#include "data/text/NumberText.h"
#include "data/records/StatusEffects.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/core/Template.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/text/TextMesh.h"

void StatusIndicators::Update() {
  if (engine::Component* dse = m_dse.get()) dse->SetEnabled(true);
  for (const StatusEffectInfo& sei : StatusEffects::effects()) {
    // Without an actor each count is 0, so all icons of the table's effects are removed.
    const int n = actor ? actor->GetInt(sei.id, 0) : 0;
    if (n <= 0)
      RemoveIcon(sei);
    else
      EnsureIcon(sei, n);
  }
  Layout();
}

void StatusIndicators::EnsureIcon(const StatusEffectInfo& sei, int n) {
  const std::string count = NumberText::FormatInt(n);
  for (Icon& icon : m_aryIcon)
    if (icon.effectid == sei.id) {
      // An existing icon only gets its new count; its sprite and grey level were set when it was
      // made.
      if (engine::TextMesh* text = icon.text.get()) text->SetText(count);
      return;
    }
  engine::TemplateHandle tmpl = iconPrefab.empty() ? nullptr : PrefabLoader::Load(iconPrefab);
  // Nothing is stored when the template or its instance is absent, so the next frame tries again.
  if (!tmpl) return;
  engine::GameObject* go = engine::Instantiate(*tmpl, &transform());
  if (!go) return;
  Icon icon;
  icon.effectid = sei.id;
  icon.xfm = &go->transform();
  icon.sprend = go->GetComponentInChildren<engine::SpriteRenderer>(true);
  icon.text = go->GetComponentInChildren<engine::TextMesh>(true);
  if (engine::SpriteRenderer* rend = icon.sprend.get())
    rend->sprite = SpriteLoader::SpriteParticleForName(sei.spriteName, -1);
  if (engine::TextMesh* text = icon.text.get()) {
    text->SetText(count);
    const float g = std::clamp(sei.greylevel, 0.0f, 1.0f);
    text->SetColor({g, g, g, 1});
  }
  m_aryIcon.push_back(std::move(icon));
}

void StatusIndicators::RemoveIcon(const StatusEffectInfo& sei) {
  auto it = std::find_if(m_aryIcon.begin(), m_aryIcon.end(), [&](const Icon& i) { return i.effectid == sei.id; });
  if (it == m_aryIcon.end()) return;
  // The object may already be gone; the list entry is erased either way.
  if (engine::Transform* xfm = it->xfm.get()) engine::Destroy(&xfm->gameObject());
  m_aryIcon.erase(it);
}

void StatusIndicators::Layout() {
  auto extent = [](const Icon& icon) {
    engine::SpriteRenderer* rend = icon.sprend.get();
    if (!rend || !rend->sprite) return engine::Vec2{0, 0};
    // The sprite's own size: twice its extent about its centre.
    const engine::Vec2 e = (rend->sprite->boundsMax() - rend->sprite->boundsMin()) * 0.5f;
    return engine::Vec2{e.x * 2, e.y * 2};
  };
  auto place = [](const Icon& icon, float x, float y) {
    if (engine::Transform* xfm = icon.xfm.get()) xfm->SetLocalPosition({x, y, 0});
  };
  float base = 0;
  size_t i = 0;
  // Takes icons in pairs, each pair centred on x = 0. Widths 20 and 30 with a gap of 5 make w =
  // 55, so the centres are at -17.5 and 12.5. Heights 20 and 30 put the centres 10 and 15 above
  // base, which aligns the bottom edges, and with a rowGap of 5 the next row starts 35 higher.
  for (; i + 1 < m_aryIcon.size(); i += 2) {
    const engine::Vec2 a = extent(m_aryIcon[i]), b = extent(m_aryIcon[i + 1]);
    const float w = a.x + iconGap + b.x;
    place(m_aryIcon[i], -w / 2 + a.x / 2, base + a.y / 2);
    place(m_aryIcon[i + 1], w / 2 - b.x / 2, base + b.y / 2);
    base += std::max(a.y, b.y) + rowGap;
  }
  // An odd last icon stands alone in the middle of the top row.
  if (i < m_aryIcon.size()) place(m_aryIcon[i], 0, base + extent(m_aryIcon[i]).y / 2);
}

void StatusIndicators::Reflect(engine::Reflector& r) {
  r.Field("iconPrefab", iconPrefab);
  r.Field("iconGap", iconGap);
  r.Field("rowGap", rowGap);
  r.Ref("depthSorting", m_dse);
}
