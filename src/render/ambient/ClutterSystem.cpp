/*
 * Scatters sprite pieces over the area's ground by seeded random draws, rejecting spots that are
 * taken. Repopulate does the whole job: it clears the children, loads the sprites on first use,
 * reseeds the generator and then places piece after piece, checking each against the footprints
 * placed before it and against the area. Accepted pieces are registered for depth sorting, and one
 * sort is forced at the end.
 */
#include "render/ambient/ClutterSystem.h"

#include <cmath>

#include "app/assets/PrefabLoader.h"
#include "app/assets/SpriteLoader.h"
#include "engine/Layers.h"
#include "engine/Log.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/core/Transform.h"
#include "engine/physics/BoxCollider.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"
#include "render/shadows/SpriteShadowCaster.h"
#include "world/WaaServices.h"

using engine::Vec3;

namespace {

// A footprint on the ground: left edge x, near edge z, width and depth.
struct Footprint {
  float x, z, w, h;
  // Strict comparisons let neighbours touch: a footprint from 0 to 10 and one starting at 10 don't
  // overlap.
  bool FOverlaps(const Footprint& o) const { return x < o.x + o.w && o.x < x + w && z < o.z + o.h && o.z < z + h; }
};

// The sprites' height above the ground line, as area elements stand.
constexpr float SPRITE_Y = -5;
// The depth band of the ground that clutter covers.
constexpr int32_t GROUND_DEPTH = 384;

}  // namespace

void ClutterSystem::Reflect(engine::Reflector& r) {
  r.Field("spriteNames", spriteNames);
  r.Field("count", count);
  r.Field("seed", seed);
  r.Field("hasColliders", hasColliders);
  r.Field("hasShadows", hasShadows);
}

void ClutterSystem::Start() { Repopulate(); }

// A template instance without a shadow caster is destroyed again, and the piece simply stays
// without a shadow.
void ClutterSystem::AddShadow(engine::GameObject& piece, float w, const std::string& shadowTemplate) {
  engine::GameObject* shadow = PrefabLoader::Instantiate(shadowTemplate, &transform());
  auto* caster = shadow ? shadow->GetComponent<SpriteShadowCaster>() : nullptr;
  if (!caster) {
    if (shadow) engine::Destroy(*shadow);
    return;
  }
  shadow->SetName(piece.name());
  caster->sourceSprite = piece.GetComponent<engine::SpriteRenderer>();
  // Piece and shadow share a parent, so local positions can be added directly; w / 2 moves from
  // the piece's left edge to its middle.
  shadow->transform().SetLocalPosition(piece.transform().localPosition() + Vec3{w / 2, 5, 0});
}

// The order of the names matters, since pieces pick sprites by index: a skipped name shifts the
// later ones and changes the layout.
std::vector<std::shared_ptr<engine::Sprite>> ClutterSystem::LoadSpriteArray(const std::vector<std::string>& names) {
  std::vector<std::shared_ptr<engine::Sprite>> out;
  for (const std::string& name : names)
    if (auto spr = SpriteLoader::SpriteForName(name, -1)) out.push_back(std::move(spr));
  return out;
}

void ClutterSystem::Repopulate() {
  // Works on a separate list because SetParent changes the child list. Every child goes, shadows
  // included, not just the pieces.
  std::vector<engine::Transform*> children = transform().children();
  for (engine::Transform* child : children) {
    child->SetParent(nullptr);
    engine::Destroy(child->gameObject());
  }
  if (!m_fSpritesLoaded) {
    m_arySpr = LoadSpriteArray(spriteNames);
    m_fSpritesLoaded = true;
  }
  // Leaves before any draw from an empty range; the old clutter is already gone by then.
  if (m_arySpr.empty()) return;

  WaaServices& area = WaaServices::Instance();
  std::optional<WaaServices::AreaGround> ground = area.Ground();
  const int32_t xL = ground ? static_cast<int32_t>(std::trunc(ground->leftGeom16by9)) : 0;
  const int32_t xR = ground ? static_cast<int32_t>(std::trunc(ground->rightGeom16by9)) : 1024;
  if (count < 0 || count > MAX_COUNT) {
    engine::Log::Error("Clutter count " + std::to_string(count) + " on [" + gameObject().name() +
                       "] is outside 0.." + std::to_string(MAX_COUNT) + "; clamped.");
    // The clamped value is stored, so a later call doesn't log the same count again.
    count = count < 0 ? 0 : MAX_COUNT;
  }

  const std::string shadowTemplate = area.AreaShadowPrefabs().sprite;
  // Reseeding on each call makes a repeated scatter give the same layout.
  m_rando.Seed(seed);
  std::vector<Footprint> placed;
  const int collidersLayer = engine::Layers::NameToLayer("colliders");
  for (int32_t i = 0; i < count; ++i) {
    for (int attempt = 0; attempt < MAX_PLACEMENT_ATTEMPTS; ++attempt) {
      // Each try uses three draws in a fixed order: sprite, x, z. Failed tries use them up too, so
      // adding or reordering a draw moves the pieces that follow.
      const int32_t k = m_rando.NRand(static_cast<int32_t>(m_arySpr.size()));
      const engine::Sprite& spr = *m_arySpr[static_cast<size_t>(k)];
      const float w = spr.size().x;  // twice the bounds' x extent
      const float e = spr.size().y / 2;
      const float x = static_cast<float>(xL + m_rando.NRand(xR - xL));
      const float z = static_cast<float>(m_rando.NRand(GROUND_DEPTH));
      // A sprite 40 wide takes 41 by 16 with a collider, matching the box made below, and 40 by 1
      // without. As z is a whole number, pieces without colliders clash only at equal z.
      const Footprint fp{x, z, hasColliders ? w + 1 : w, hasColliders ? 16.0f : 1.0f};
      bool fFree = true;
      for (const Footprint& other : placed)
        if (fp.FOverlaps(other)) {
          fFree = false;
          break;
        }
      // Elements of the area are tested only when it has a ground.
      if (fFree && ground && area.FIsIntersecting({x, SPRITE_Y, z}, fp.w / 2, fp.h / 2)) fFree = false;
      if (!fFree) continue;

      placed.push_back(fp);
      engine::GameObject* piece = engine::GameObject::Create("clutter_" + std::to_string(i));
      piece->transform().SetPosition({x - w / 2, SPRITE_Y, z});
      piece->transform().SetRotation(engine::Quat::Euler({12, 0, 0}));
      piece->transform().SetParent(&transform(), true);
      piece->AddComponent<engine::SpriteRenderer>()->sprite = m_arySpr[static_cast<size_t>(k)];
      area.AddDepthSortingElement(*piece);
      if (hasColliders) {
        auto* box = piece->AddComponent<engine::BoxCollider>();
        box->center = {w / 2, e, -2.5f};
        box->size = {fp.w, 2 * e + 1, fp.h};
        if (collidersLayer >= 0) piece->SetLayer(collidersLayer);
      }
      if (hasShadows && !shadowTemplate.empty() && ground && ground->fDark) AddShadow(*piece, w, shadowTemplate);
      // Ends the tries for this piece. One whose tries all fail is left out, so fewer than count
      // may appear.
      break;
    }
  }
  area.ForceDepthSortOnce();
}
