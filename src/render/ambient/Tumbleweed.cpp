/*
 * Moves tumbleweeds by their own small simulation on the World clock and keeps a limited number of
 * them rolling. Wrap draws one speed fraction that scales both the horizontal speed and the random
 * part of the bounce heights. The stop flag links the two classes: passing the right end or being
 * shot sets it, Update then holds the tumbleweed still, and isDone lets the spawner's Update
 * destroy it and restart its timer.
 */
#include "render/ambient/Tumbleweed.h"

#include <cmath>
#include <nlohmann/json.hpp>

#include "app/ClockState.h"
#include "app/sound/SoundPlayer.h"
#include "engine/Random.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/core/Template.h"
#include "engine/core/Transform.h"
#include "render/ambient/ShotHandlers.h"
#include "render/particles/SpriteParticle.h"
#include "world/WaaServices.h"

using engine::Vec2;
using engine::Vec3;

namespace {

float WorldDt() { return ClockState::Dt(ClockState::Clock::World); }
double WorldNow() { return ClockState::T(ClockState::Clock::World); }

// The radius a tumbleweed template sets (the default when it sets none).
float TemplateRadius(const engine::Template& tmpl) {
  const nlohmann::json& root = tmpl.root();
  auto components = root.find("components");
  // The fallback is read from a temporary component, so it follows the default in the class.
  if (components == root.end() || !components->is_array()) return Tumbleweed{}.radius;
  for (const nlohmann::json& c : *components) {
    if (!c.is_object() || c.value("type", "") != "Tumbleweed") continue;
    auto r = c.find("radius");
    if (r != c.end() && r->is_number()) return r->get<float>();
  }
  return Tumbleweed{}.radius;
}

}  // namespace

void Tumbleweed::Reflect(engine::Reflector& r) {
  r.Field("radius", radius);
  r.Field("xSpeedRange", xSpeedRange);
  r.Field("bounceHeight", bounceHeight);
  r.Field("xRange", xRange);
  r.Field("gravity", gravity);
  r.Field("angularDrag", angularDrag);
  r.Ref("removeOnShoot", removeOnShoot);
  r.Field("particleDuration", particleDuration);
  r.Field("hitSound", hitSound);
}

void Tumbleweed::Start() {
  // The callback captures this, so the subscription is held by the component itself.
  if (engine::GameObject* shape = FirstShootableObject(gameObject()))
    m_shot = CombatServices::Instance().SubscribeShoot(*shape, [this](const Vec3& p) { OnShoot(p); });
  m_psys.reset(gameObject().GetComponent<SpriteParticle>());
  // m_pos0.y is the height of the centre when resting on the ground: placed at 100 with radius 10,
  // it bounces at 110.
  m_pos0 = transform().position() + Vec3{0, radius, 0};
  Wrap();
}

float Tumbleweed::BounceSpeed() const {
  const float height = bounceHeight.x + engine::Random::Range(0.0f, bounceHeight.y - bounceHeight.x) * m_uSpeed;
  // The speed that just reaches the height under gravity: gravity 98 and height 1 give sqrt(196) =
  // 14. The floor at 0 keeps a negative product from becoming NaN.
  return std::sqrt(std::max(0.0f, 2 * gravity * height));
}

void Tumbleweed::Wrap() {
  // Drawn first, because the speed and the starting height below both use it.
  m_uSpeed = engine::Random::Range(0.0f, 1.0f);
  m_v = {xSpeedRange.x + m_uSpeed * (xSpeedRange.y - xSpeedRange.x), 0};
  transform().SetPosition(
      {xRange.x, m_pos0.y + bounceHeight.x + engine::Random::Range(0.0f, bounceHeight.y - bounceHeight.x) * m_uSpeed,
       m_pos0.z});
  // Rolling without slipping, in degrees per second, negative for a move to the right: speed 50
  // and radius 10 give about -286. A radius of 0 gets no spin.
  m_av = radius != 0 ? m_v.x * -DEG_PER_RAD / radius : 0;
}

void Tumbleweed::Update() {
  const float dt = WorldDt();
  if (m_fStop || dt == 0) return;
  Vec3 pos = transform().position();
  // Tested before the move, so the step in which the flag is set is still carried out.
  if (pos.x > xRange.y) m_fStop = true;
  m_v.y -= dt * gravity;
  Vec2 step = m_v * dt;
  // A step that reaches the ground bounces there and spends the rest of the step rising. A
  // step that does not move down cannot reach the ground from above it.
  if (pos.y + step.y <= m_pos0.y && step.y < 0) {
    // The fraction of the step used up before the ground: 3 above it with a step of -4 gives 0.75,
    // and the last quarter goes to the new bounce. A centre already below the ground gives a
    // negative value, clamped to 0, so it bounces where it is.
    const float t = std::clamp((m_pos0.y - pos.y) / step.y, 0.0f, 1.0f);
    pos.x += t * step.x;
    pos.y += t * step.y;
    m_v.y = BounceSpeed();
    // The spin is set afresh at each bounce, so angularDrag slows it just between bounces.
    m_av = radius != 0 ? m_v.x * -DEG_PER_RAD / radius : 0;
    step = m_v * (dt * (1 - t));
  }
  transform().SetPosition({pos.x + step.x, pos.y + step.y, pos.z});
  m_av *= 1 - dt * angularDrag;
  Vec3 e = transform().localEulerAngles();
  transform().SetLocalEulerAngles({e.x, e.y, e.z + dt * m_av});
}

void Tumbleweed::OnShoot(const Vec3&) {
  m_fStop = true;
  if (engine::GameObject* part = removeOnShoot.get()) part->SetActive(false);
  // Stopping leaves m_v as it was, so the particles still get the rolling velocity.
  if (SpriteParticle* psys = m_psys.get()) psys->TriggerTimed(particleDuration, m_v);
  if (hitSound && !hitSound->empty())
    if (SoundPlayer* player = SoundPlayer::instance()) player->PlaySound(*hitSound);
}

bool Tumbleweed::isDone() const {
  if (!m_fStop) return false;
  const SpriteParticle* psys = m_psys.get();
  return !psys || !psys->isRunning();
}

void TumbleweedSpawner::Reflect(engine::Reflector& r) {
  r.Field("frequency", frequency);
  r.Field("maxAtOneTime", maxAtOneTime);
  r.Field("useFixedXRange", useFixedXRange);
  r.Field("fixedXRange", fixedXRange);
  r.Field("zRange", zRange);
  r.Asset("weedPrefab", weedPrefab);
}

void TumbleweedSpawner::PushNextSpawn() { m_tNextSpawn = WorldNow() + frequency; }

void TumbleweedSpawner::Start() {
  if (!weedPrefab) {
    gameObject().SetActive(false);
    return;
  }
  PushNextSpawn();
  if (useFixedXRange) {
    m_xRange = fixedXRange;
  } else if (std::optional<WaaServices::AreaGround> ground = WaaServices::Instance().Ground()) {
    const float r = TemplateRadius(*weedPrefab);
    // Two radii beyond each side put the whole outline outside the ground at both ends: radius 10
    // on ground from 0 to 1024 gives -20 to 1044.
    m_xRange = {ground->leftGeom - 2 * r, ground->rightGeom + 2 * r};
  } else {
    m_xRange = {0, 1024};
  }
}

void TumbleweedSpawner::Update() {
  if (WorldDt() == 0 || !weedPrefab) return;
  // Runs backwards so that erasing an entry does not shift those still to be visited. An empty
  // reference also frees its place.
  for (size_t i = m_aryWeed.size(); i-- > 0;) {
    Tumbleweed* weed = m_aryWeed[i].get();
    if (weed && !weed->isDone()) continue;
    if (weed) engine::Destroy(weed->gameObject());
    m_aryWeed.erase(m_aryWeed.begin() + static_cast<std::ptrdiff_t>(i));
    // The wait counts from the removal, so a replacement does not appear at once.
    PushNextSpawn();
  }
  if (static_cast<int>(m_aryWeed.size()) >= maxAtOneTime || WorldNow() < m_tNextSpawn) return;
  engine::GameObject* go = engine::Instantiate(*weedPrefab, &transform());
  if (!go) return;
  const Vec3 p = transform().position();
  go->transform().SetPosition({m_xRange.x, p.y, p.z + engine::Random::Range(zRange.x, zRange.y)});
  if (auto* weed = go->GetComponent<Tumbleweed>()) {
    weed->xRange = m_xRange;
    m_aryWeed.emplace_back(weed);
  } else {
    // An instance without a Tumbleweed cannot be tracked, so it is destroyed; the timer below
    // still restarts.
    engine::Destroy(*go);
  }
  PushNextSpawn();
}
