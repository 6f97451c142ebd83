/*
 * Fills a horizontal band with drifting clouds and recycles them instead of creating new ones.
 * Init builds the list and gives each cloud a position, a speed and, through ChooseSprite, a
 * sprite with a matching hit shape. A shot only writes a due time into its list entry; Update
 * later reads that time, plays the burst and sends the cloud through the same wrap to the left end
 * as one that drifted out. Init must have run before Update has anything to move.
 */
#include "render/ambient/CloudSystem.h"

#include <algorithm>

#include "app/ClockState.h"
#include "app/assets/SpriteLoader.h"
#include "app/sound/SoundPlayer.h"
#include "engine/Random.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/core/Template.h"
#include "engine/core/Transform.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"
#include "render/particles/SpriteParticle.h"

using engine::Vec2;
using engine::Vec3;

namespace {

float RandomIn(Vec2 range) { return engine::Random::Range(range.x, range.y); }

// An unset name, an empty name and an absent sound player all mean silence.
void PlayIfNamed(const std::optional<std::string>& sound) {
  if (!sound || sound->empty()) return;
  if (SoundPlayer* player = SoundPlayer::instance()) player->PlaySound(*sound);
}

}  // namespace

void CloudSystem::Reflect(engine::Reflector& r) {
  r.Field("speedRange", speedRange);
  r.Field("xRange", xRange);
  r.Field("yRange", yRange);
  r.Field("zRange", zRange);
  r.Field("cloudCountPer1024", cloudCountPer1024);
  r.Field("initSelf", initSelf);
  r.Field("shootableClouds", shootableClouds);
  r.Field("shotDelay", shotDelay);
  r.Asset("bigCloudParticles", bigCloudParticles);
  r.Field("bigCloudHitSound", bigCloudHitSound);
  r.Field("smallCloudHitSound", smallCloudHitSound);
  r.Field("spritesSmall", spriteNamesSmall);
  r.Field("spritesLarge", spriteNamesLarge);
}

void CloudSystem::Awake() {
  if (initSelf) Init(xRange.x, xRange.y);
}

// Dropping the entries also drops the shot subscriptions, whose handlers hold this component's
// pointer. Unlike Clear, it doesn't destroy the cloud objects itself.
void CloudSystem::OnDestroy() { m_aryCloud.clear(); }

// Runs once, however often Init is called. Loaded sprites are appended after any already in the
// lists, and names that give no sprite are skipped.
void CloudSystem::LoadSprites() {
  if (m_fSpritesLoaded) return;
  m_fSpritesLoaded = true;
  for (const std::string& name : spriteNamesSmall)
    if (SpritePtr spr = SpriteLoader::SpriteCenteredForName(name, -1)) spritesSmall.push_back(spr);
  for (const std::string& name : spriteNamesLarge)
    if (SpritePtr spr = SpriteLoader::SpriteCenteredForName(name, -1)) spritesLarge.push_back(spr);
}

// With 3 small and 2 large sprites, index 4 gives spritesLarge[1].
CloudSystem::SpritePtr CloudSystem::Spr(int i) const {
  const int cSmall = static_cast<int>(spritesSmall.size());
  if (i < 0 || i >= cSprite()) return nullptr;
  return i < cSmall ? spritesSmall[static_cast<size_t>(i)] : spritesLarge[static_cast<size_t>(i - cSmall)];
}

void CloudSystem::Clear() {
  for (Cloud& cloud : m_aryCloud)
    if (engine::GameObject* go = cloud.gobj.get()) engine::Destroy(*go);
  m_aryCloud.clear();
}

void CloudSystem::Init(float xMin, float xMax) {
  Clear();
  LoadSprites();
  xRange = {xMin, xMax};
  const float width = xMax - xMin;
  // A band 2048 wide at 5 per 1024 gets 10 clouds, 204.8 apart, the first 102.4 from the left end.
  // The minimum of one also keeps the spacing from dividing by zero.
  const int n = std::max(1, static_cast<int>(width * static_cast<float>(cloudCountPer1024) / 1024.0f));
  const float spacing = width / static_cast<float>(n);
  m_aryCloud.reserve(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    engine::GameObject* go = engine::GameObject::Create("cloud");
    go->transform().SetPosition({xMin + spacing * (static_cast<float>(i) + 0.5f), RandomIn(yRange), RandomIn(zRange)});
    go->transform().SetParent(&transform(), true);
    Cloud& cloud = m_aryCloud.emplace_back();
    cloud.gobj.reset(go);
    cloud.sprend.reset(go->AddComponent<engine::SpriteRenderer>());
    if (shootableClouds) {
      // The shape is made with the sprite's triangles below; an empty shape until then.
      CombatServices::Instance().SetShootableTriangles(*go, {}, {}, {1, 1});
      // The handler captures the cloud's index, so entries must keep their places in the list
      // while subscribed; only Clear and OnDestroy empty it.
      cloud.shot = CombatServices::Instance().SubscribeShoot(*go, [this, i](const Vec3&) { OnShootCloud(i); });
    }
    cloud.speed = RandomIn(speedRange);
    ChooseSprite(cloud);
  }
}

// Without sprites the index is 0, Spr returns none and the cloud counts as big. The hit shape has
// to follow each change of sprite, which clouds without a subscription skip.
void CloudSystem::ChooseSprite(Cloud& cloud) {
  const int i = cSprite() > 0 ? engine::Random::Range(0, cSprite()) : 0;
  SpritePtr spr = Spr(i);
  if (cloud.sprend) cloud.sprend->sprite = spr;
  cloud.isSmall = i < static_cast<int>(spritesSmall.size());
  if (!cloud.shot || !cloud.gobj) return;
  // A cloud without a sprite keeps an empty shape, which nothing can hit.
  if (spr)
    CombatServices::Instance().SetShootableTriangles(*cloud.gobj, spr->vertices(), spr->triangles(), {1, 1});
  else
    CombatServices::Instance().SetShootableTriangles(*cloud.gobj, {}, {}, {1, 1});
}

void CloudSystem::OnShootCloud(int iCloud) {
  if (iCloud < 0 || iCloud >= static_cast<int>(m_aryCloud.size())) return;
  Cloud& cloud = m_aryCloud[static_cast<size_t>(iCloud)];
  // NO_SHOT exceeds any real time, so the first shot sets the due time. With a delay of 2, shots
  // at 10 and 11 both leave it at 12.
  cloud.tProcessShot = std::min(cloud.tProcessShot, ClockState::T(ClockState::Clock::World) + shotDelay);
}

void CloudSystem::Update() {
  const float dt = ClockState::Dt(ClockState::Clock::World);
  if (dt == 0) return;
  const double now = ClockState::T(ClockState::Clock::World);
  for (Cloud& cloud : m_aryCloud) {
    engine::GameObject* go = cloud.gobj.get();
    if (!go) continue;
    Vec3 pos = go->transform().position();
    float x = pos.x + dt * cloud.speed;
    if (now >= cloud.tProcessShot) {
      SpritePtr spr = cloud.sprend ? cloud.sprend->sprite : nullptr;
      if (!cloud.isSmall && bigCloudParticles) {
        if (engine::GameObject* puff = engine::Instantiate(*bigCloudParticles, &transform())) {
          puff->transform().SetPosition({x, pos.y, pos.z});
          if (auto* emitter = puff->GetComponent<SpriteParticle>()) {
            // The spawn box takes the size of the sprite being shot away, so this must come before
            // ChooseSprite replaces it; without a sprite it shrinks to a point.
            emitter->spawnBoxMin = {0, 0, 0};
            const Vec2 size = spr ? spr->size() : Vec2{0, 0};
            emitter->spawnBoxMax = {size.x, size.y, 0};
          }
        }
      }
      PlayIfNamed(cloud.isSmall ? smallCloudHitSound : bigCloudHitSound);
      // Pushes the burst cloud past the right end so that the wrap below handles it too.
      x = xRange.y + 1;
    }
    if (x > xRange.y) {
      go->transform().SetPosition({xRange.x, pos.y, pos.z});
      // Also cancels a shot still pending when the cloud drifts out before its due time.
      cloud.tProcessShot = NO_SHOT;
      ChooseSprite(cloud);
    } else {
      go->transform().SetPosition({x, pos.y, pos.z});
    }
  }
}
