/*
 * Emits sprite particles from a fixed table of slots and moves, fades and places them in each late
 * frame step. The trigger methods only set the state and a spawn budget. LateUpdate adds to the
 * budget with time, and each dead slot that takes a whole unit from it is refilled by Spawn. Live
 * slots go through Move, and a second pass writes colour, sorting and placement to their scene
 * objects. Init or Reflect must have supplied the settings before Start resolves the sprite names,
 * because an emitter with no sprites or no slots stays idle.
 */
#include "render/particles/SpriteParticle.h"

#include <algorithm>
#include <cmath>

#include "app/ClockState.h"
#include "app/assets/SpriteLoader.h"
#include "data/records/MParticleSystem.h"
#include "engine/Random.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/render/SpriteRenderer.h"
#include "world/WaaServices.h"

namespace {

constexpr float DEG2RAD = 0.017453292f;
constexpr float RAD2DEG = 57.29578f;
constexpr float PI = 3.14159265f;
constexpr float HALF_PI = 1.5707964f;
constexpr float TWO_PI = 6.2831855f;

double Now() { return ClockState::T(ClockState::Clock::World); }
float Rand(engine::Vec2 range) { return engine::Random::Range(range.x, range.y); }
// Swaps a reversed pair, so (8, 3) becomes (3, 8). Init relies on y being the larger value when it
// sizes the slot table.
engine::Vec2 Ascending(engine::Vec2 v) { return v.x <= v.y ? v : engine::Vec2{v.y, v.x}; }

}  // namespace

// ------------------------------------------------------------------------------------------------
// Configuration

void SpriteParticle::Init(MParticleSystem& mpsys, MData* /*element*/) {
  spawnRateRange = Ascending(mpsys.GetVector2("spawnRate", spawnRateRange.x, spawnRateRange.y));
  lifetimeRange = Ascending(mpsys.GetVector2("lifetime", lifetimeRange.x, lifetimeRange.y));
  fadeInTime = mpsys.GetFloat("fadeInTime", fadeInTime);
  fadeOutTime = mpsys.GetFloat("fadeOutTime", fadeOutTime);
  spawnBoxMin = mpsys.SpawnBoxMin(spawnBoxMin.x, spawnBoxMin.y, spawnBoxMin.z);
  spawnBoxMax = mpsys.SpawnBoxMax(spawnBoxMax.x, spawnBoxMax.y, spawnBoxMax.z);
  spawnRadius = mpsys.spawnRadius();
  startAngleRange = mpsys.StartAngleRange(startAngleRange.x, startAngleRange.y);
  startSpeedRange = mpsys.StartSpeedRange(startSpeedRange.x, startSpeedRange.y);
  orientationFromStartAngle = mpsys.GetBool("orientationFromStartAngle", orientationFromStartAngle);
  orientationFromVelocity = mpsys.orientationFromVelocity();
  orientationRange = mpsys.OrientationRange(orientationRange.x, orientationRange.y);
  startSpinRange = mpsys.StartSpinRange(startSpinRange.x, startSpinRange.y);
  acceleration = mpsys.Acceleration(acceleration.x, acceleration.y);
  drag = mpsys.GetFloat("drag", drag);
  // Unlike fields such as drag, this one does not hand over its present value, so what a template
  // set here does not survive Init. The same goes for the frame rate and the first-frame stride.
  simulateLocal = mpsys.GetBool("local", false);
  color = mpsys.Tint(color.r, color.g, color.b, color.a);
  triggerOnSpawn = mpsys.GetBool("triggerOnSpawn", triggerOnSpawn);
  triggerOnSpawnTimeout = mpsys.GetFloat("triggerOnSpawnTimeout", triggerOnSpawnTimeout);
  unspawnOnUntrigger = mpsys.GetBool("unspawnOnUntrigger", unspawnOnUntrigger);
  preloadOnTriggerCount = mpsys.GetInt("preloadOnTrigger", preloadOnTriggerCount);
  groundY = mpsys.GetFloat("groundY", groundY);
  spriteNames = MData::SplitArray(mpsys.GetStr("spriteNames"), true);
  spriteAnimationFrameRate = mpsys.GetFloat("framerate", -1);
  firstFrameStride = mpsys.GetInt("firstFrameStride", 1);
  isBurst = mpsys.isBurst();
  burstCount = mpsys.burstCount();
  burstTime = mpsys.burstTime();

  // A burst needs one slot per particle. Steady emission needs room for the longest life at the
  // highest rate: a lifetime of up to 2 and a rate of up to 5 give ceil(10) + 1 = 11 slots.
  if (isBurst) {
    maxParticles = burstCount;
  } else {
    // The product may be huge or overflow to infinity: it is bounded before it becomes an
    // integer, and a non-finite one leaves the emitter idle.
    const float product = lifetimeRange.y * spawnRateRange.y;
    if (!std::isfinite(product))
      maxParticles = -1;
    else if (std::ceil(product) + 1 >= static_cast<float>(MAX_MAX_PARTICLES))
      maxParticles = MAX_MAX_PARTICLES;
    else
      maxParticles = static_cast<int>(std::ceil(product)) + 1;
  }
  // This bounds the burst branch too: a burstCount of 500 ends up with 200 slots.
  maxParticles = std::min(maxParticles, static_cast<int>(MAX_MAX_PARTICLES));
}

// ------------------------------------------------------------------------------------------------
// Triggering

void SpriteParticle::PreloadAndDrawRate() {
  // An emitter that is already running keeps its budget and rate, so repeated triggers do not
  // preload again.
  if (m_fTriggered) return;
  // An explicit count wins over the flag. The flag preloads the average rate times the average
  // lifetime, about the population of a settled emitter: rate 5..5 and lifetime 1..3 give 5 * 2 =
  // 10.
  if (preloadOnTriggerCount >= 1)
    m_gSpawnAccum = static_cast<float>(preloadOnTriggerCount);
  else if (preloadOnTrigger)
    m_gSpawnAccum = (spawnRateRange.x + spawnRateRange.y) * 0.5f * (lifetimeRange.x + lifetimeRange.y) * 0.5f;
  m_dGSpawn = Rand(spawnRateRange);
}

void SpriteParticle::Trigger() {
  if (isBurst) {
    Burst();
    return;
  }
  PreloadAndDrawRate();
  m_fTriggered = m_fWasTriggered = true;
  // A negative end time means emission without an end, which is what isLooping tests.
  m_tUntrigger = -1;
  m_vInherit = {0, 0};
}

// With no burst time the whole count is put in the budget at once; otherwise the budget starts at
// zero and LateUpdate fills it over burstTime. Setting isBurst here lets an emitter that was
// configured for steady emission burst as well.
void SpriteParticle::Burst() {
  isBurst = true;
  m_gSpawnAccum = burstTime <= 0 ? static_cast<float>(burstCount) : 0.0f;
  m_fTriggered = m_fWasTriggered = true;
  m_tUntrigger = Now() + burstTime;
  m_vInherit = {0, 0};
}

// Repeated timed calls extend emission, never shorten it.
void SpriteParticle::TriggerTimed(float dT, engine::Vec2 vInherit) {
  PreloadAndDrawRate();
  m_fTriggered = m_fWasTriggered = true;
  const double until = Now() + dT;
  if (until > m_tUntrigger) m_tUntrigger = until;
  m_vInherit = vInherit;
}

// Stops new particles only. Those alive live out their time, and isRunning stays true until the
// count drops to zero.
void SpriteParticle::Untrigger() {
  m_fTriggered = false;
  m_tUntrigger = -1;
}

void SpriteParticle::Start() {
  // Sprites that were assigned directly take precedence; the names are looked up only when there
  // are none.
  if (sprites.empty() && !spriteNames.empty()) {
    sprites.clear();
    for (const std::string& name : spriteNames) sprites.push_back(SpriteLoader::SpriteParticleForName(name, -1));
  }
  // An owner may trigger the emitter before Start runs; m_fWasTriggered keeps that call from being
  // overridden here. A timeout of zero or more gives a timed trigger, a negative one an endless
  // one.
  if (triggerOnSpawn && !m_fWasTriggered) {
    if (triggerOnSpawnTimeout >= 0)
      TriggerTimed(triggerOnSpawnTimeout);
    else
      Trigger();
  }
}

// ------------------------------------------------------------------------------------------------
// Frame step

void SpriteParticle::LateUpdate() {
  // The count is still that of the previous step. Past this point the table has slots and the
  // sprite list is not empty, which the frame arithmetic in Move needs because it divides by the
  // list size.
  if ((!m_fTriggered && m_cPart == 0) || maxParticles <= 0 || sprites.empty()) {
    // Idle: the table goes; the objects made for it were deactivated as their particles died.
    // An emitter that cannot emit still ends its timed trigger, so that whoever waits for it
    // to stop running is not kept waiting.
    if (m_tUntrigger >= 0 && m_tUntrigger <= Now()) m_fTriggered = false;
    m_aPart.clear();
    m_cPart = 0;
    return;
  }
  // New slots have an end time of minus infinity, so they count as dead and can be filled in this
  // same step.
  if (static_cast<int>(m_aPart.size()) != maxParticles) m_aPart.resize(maxParticles, Part::None());

  m_cPart = 0;
  const double now = Now();
  const float dt = ClockState::Dt(ClockState::Clock::World);
  // Steady emission ends before the spawn loop, so nothing is spawned past the deadline. A burst
  // is checked after the loop instead, because one with a burst time of 0 is due at once and still
  // needs this step to spawn.
  if (!isBurst && m_tUntrigger >= 0 && m_tUntrigger <= now) m_fTriggered = false;

  m_rendDepthParent = depthReference;
  m_dOrderDepth = 1;

  if (isBurst) {
    // Spreads the count evenly over the burst: 20 particles in 2 seconds at a step of 0.05 add 0.5
    // per step.
    if (burstTime > 0) m_gSpawnAccum += dt * static_cast<float>(burstCount) / burstTime;
  } else {
    m_gSpawnAccum += dt * m_dGSpawn;
  }

  // The direction in which vertical velocity moves a particle. In world mode it is the part of
  // world up that is perpendicular to the emitter's forward axis: a forward of (0, -0.5, 0.866)
  // gives about (0, 0.75, 0.433). In local mode it is plain y.
  engine::Vec3 u{0, 1, 0};
  if (!simulateLocal) {
    const engine::Vec3 f = transform().forward();
    u = engine::Vec3::Cross(f, engine::Vec3::Cross({0, 1, 0}, f));
  }

  for (int i = 0; i < static_cast<int>(m_aPart.size()); ++i) {
    Part& part = m_aPart[static_cast<size_t>(i)];
    const bool fDead = part.t1 < now;
    if (fDead) {
      // The object is only switched off, since the next particle of this slot reuses it.
      if (engine::GameObject* go = part.gobj.get()) go->SetActive(false);
      if (m_gSpawnAccum >= 1) {
        // A dead slot uses up a unit even when the emitter is no longer triggered, so leftover
        // budget is not kept for later. The rate is drawn anew for each unit, which makes the
        // spacing of particles irregular.
        m_gSpawnAccum -= 1;
        m_dGSpawn = Rand(spawnRateRange);
        if (m_fTriggered) Spawn(i, now);
      }
    } else {
      Move(part, dt, now, u);
      ++m_cPart;
    }
  }
  // Whole units that found no dead slot are dropped and only the fraction carries over, 2.7
  // becoming 0.7. Without this a full table would build up a backlog and release it in one go.
  m_gSpawnAccum -= std::floor(m_gSpawnAccum);

  if (isBurst && m_tUntrigger >= 0 && m_tUntrigger <= now) m_fTriggered = false;

  // The step in which the last particle dies still gets here, because the guard at the top saw the
  // earlier count. m_fWasTriggered spares an emitter that is still waiting for its first trigger.
  if (m_cPart == 0 && unspawnOnUntrigger && !m_fTriggered && m_fWasTriggered) {
    engine::Destroy(gameObject());
    return;
  }

  float tilt = 0;
  if (!simulateLocal && WaaServices::Instance().FExists()) tilt = WaaServices::Instance().CameraTilt();
  // World placements become local ones under the emitter once per step, not once per particle.
  engine::Transform& self = transform();
  const engine::Mat4 toLocal = self.worldToLocalMatrix();
  const engine::Quat rotToLocal = self.rotation().Inverse();
  for (Part& part : m_aPart) {
    if (part.t1 < now) continue;
    engine::GameObject* go = part.gobj.get();
    engine::SpriteRenderer* rend = part.sprend.get();
    if (!go || !rend) continue;
    float alpha = color.a;
    const double age = now - part.t0;
    // The comparison also keeps a fade time of 0 from being divided by. The two fades multiply
    // when they overlap: with a life of 0.3 and both fades 0.25, the middle of the life gets 0.6 *
    // 0.6 = 0.36 of the alpha.
    if (fadeInTime > age) alpha *= static_cast<float>(age / fadeInTime);
    const double rest = part.t1 - now;
    if (fadeOutTime > rest) alpha *= static_cast<float>(rest / fadeOutTime);
    rend->color = {color.r, color.g, color.b, alpha};
    // With a depth reference, particles share its sorting layer and sit one order above it.
    // Without one their sorting is left alone.
    if (engine::RenderComponent* ref = m_rendDepthParent.get()) {
      rend->SetSortingLayerID(ref->sortingLayerID());
      rend->SetSortingOrder(ref->sortingOrder() + m_dOrderDepth);
    }
    engine::Transform& xfm = go->transform();
    const engine::Quat rot = engine::Quat::Euler(tilt, 0, part.rad * RAD2DEG);
    if (simulateLocal) {
      xfm.SetLocalPosition(part.pos);
      xfm.SetLocalRotation(rot);
    } else if (xfm.parent() == &self) {
      // The matrix and rotation computed before the loop hold only for direct children of the
      // emitter. An object that has been moved to another parent takes the world setters below.
      xfm.SetLocalPosition(toLocal.MultiplyPoint(part.pos));
      xfm.SetLocalRotation(rotToLocal * rot);
    } else {
      xfm.SetPosition(part.pos);
      xfm.SetRotation(rot);
    }
  }
}

void SpriteParticle::Spawn(int i, double now) {
  Part& part = m_aPart[static_cast<size_t>(i)];
  ++m_cPart;
  float x, y, z;
  // Only when both radii are negative is the box used; otherwise the point lies at a random angle
  // and radius around the emitter's origin.
  if (spawnRadius.x < 0 && spawnRadius.y < 0) {
    x = engine::Random::Range(spawnBoxMin.x, spawnBoxMax.x);
    y = engine::Random::Range(spawnBoxMin.y, spawnBoxMax.y);
    z = engine::Random::Range(spawnBoxMin.z, spawnBoxMax.z);
    // In a flat box each slot gets a depth of its own, 0.01 apart, so overlapping sprites do not
    // share a plane. Slot 3 lies 0.03 below the box's z.
    if (std::fabs(spawnBoxMin.z - spawnBoxMax.z) < 0.0001f) z = spawnBoxMax.z - 0.01f * static_cast<float>(i);
  } else {
    const float a = engine::Random::Range(-PI, PI);
    const float r = Rand(spawnRadius);
    x = r * std::cos(a);
    y = r * std::sin(a);
    z = -0.01f * static_cast<float>(i);
  }
  part.pos = simulateLocal ? engine::Vec3{x, y, z} : transform().TransformPoint({x, y, z});

  // The direction of flight in radians. With angleFromLocalPosition it points from the centre of
  // the box through the spawn point, so particles fly outwards.
  float a0;
  if (angleFromLocalPosition)
    a0 = std::atan2(y - (spawnBoxMin.y + spawnBoxMax.y) * 0.5f, x - (spawnBoxMin.x + spawnBoxMax.x) * 0.5f);
  else
    a0 = Rand(startAngleRange) * DEG2RAD;
  const float s = Rand(startSpeedRange);
  // The inherited velocity is added after the start angle is applied, so an orientation taken from
  // the start angle ignores it while one taken from the velocity includes it.
  part.v = {s * std::cos(a0) + m_vInherit.x, s * std::sin(a0) + m_vInherit.y};
  if (orientationFromStartAngle)
    part.rad = HALF_PI - a0;
  else if (orientationFromVelocity)
    part.rad = std::atan2(part.v.y, part.v.x);
  else
    part.rad = Rand(orientationRange) * DEG2RAD;
  part.w = Rand(startSpinRange) * DEG2RAD;
  part.t0 = now;
  part.t1 = now + Rand(lifetimeRange);

  const int cFrames = static_cast<int>(sprites.size());
  const int stride = firstFrameStride;
  // The first frame is a multiple of the stride, and the number of strides is rounded up: 10
  // frames with a stride of 4 give 13 / 4 = 3. A stride below 1 starts at frame 0.
  part.iSpr0 = stride >= 1 ? stride * engine::Random::Range(0, (stride + cFrames - 1) / stride) : 0;

  // The object is made on the slot's first use, and again if its reference has become empty.
  if (!part.gobj.get()) {
    engine::GameObject* go = engine::GameObject::Create("particle_" + std::to_string(i));
    go->transform().SetParent(&transform(), false);
    part.gobj = go;
    part.sprend = go->AddComponent<engine::SpriteRenderer>();
  }
  part.gobj->SetActive(true);
  ShowFrame(part, part.iSpr0);
}

void SpriteParticle::Move(Part& part, float dt, double now, engine::Vec3 u) {
  // Drag grows with the square of the speed. With drag 0.1, a step of 0.02 and speed 10, g is
  // -0.54 and the speed falls to 4.6. At speed 20, g is -1.08, which would reverse the motion, so
  // the test below stops the particle instead.
  const float g = -DRAG_RHO * drag * dt * std::hypot(part.v.x, part.v.y);
  const engine::Vec2 gv = part.v * g;
  if (gv.x * gv.x + gv.y * gv.y >= part.v.x * part.v.x + part.v.y * part.v.y)
    part.v = {0, 0};
  else
    part.v = part.v + gv;
  part.v = part.v + acceleration * dt;
  part.pos.x += dt * part.v.x + u.x * dt * part.v.y;
  part.pos.y += u.y * dt * part.v.y;
  part.pos.z += u.z * dt * part.v.y;
  // Only ever brings the end forward. In later steps now + fadeOutTime lies past the shortened
  // end, so the fade is not restarted while the particle stays below the line.
  if (part.pos.y < groundY && part.t1 > now + fadeOutTime) part.t1 = now + fadeOutTime;
  if (orientationFromVelocity) {
    const float target = std::atan2(part.v.y, part.v.x) - HALF_PI;
    float d = part.rad - target;
    // Takes the shorter way round: a difference of 3.5 becomes about -2.78. The power then leaves
    // 0.001 of the difference after one second, whatever the step length; a step of 0.1 leaves
    // about half.
    if (d < -PI)
      d += TWO_PI;
    else if (d > PI)
      d -= TWO_PI;
    part.rad = target + d * std::pow(0.001f, dt);
  } else {
    part.rad += part.w * dt;
  }
  if (spriteAnimationFrameRate > 1e-6f) {
    // The frame follows from the age and not from a counter, so uneven steps do not make it drift.
    // At 10 frames per second, age 0.35, first frame 2 and 4 sprites, the step is 3 and frame 5 %
    // 4 = 1 shows.
    const auto step = static_cast<long long>((now - part.t0) * static_cast<double>(spriteAnimationFrameRate));
    ShowFrame(part, static_cast<int>((part.iSpr0 + step) % static_cast<long long>(sprites.size())));
  }
}

void SpriteParticle::ShowFrame(Part& part, int frame) {
  engine::SpriteRenderer* rend = part.sprend.get();
  if (!rend || sprites.empty()) return;
  const int n = static_cast<int>(sprites.size());
  // The double remainder keeps a negative frame in range: -1 of 4 sprites gives 3.
  rend->sprite = sprites[static_cast<size_t>(((frame % n) + n) % n)];
}

// ------------------------------------------------------------------------------------------------
// Template fields

void SpriteParticle::Reflect(engine::Reflector& r) {
  engine::Component::Reflect(r);
  // Taken as the template gives it; the derivation and upper bound in Init do not apply on this
  // route.
  r.Field("maxParticles", maxParticles);
  r.Field("spawnRateRange", spawnRateRange);
  r.Field("lifetimeRange", lifetimeRange);
  r.Field("fadeInTime", fadeInTime);
  r.Field("fadeOutTime", fadeOutTime);
  r.Field("spawnBoxMin", spawnBoxMin);
  r.Field("spawnBoxMax", spawnBoxMax);
  r.Field("spawnRadius", spawnRadius);
  r.Field("startAngleRange", startAngleRange);
  r.Field("angleFromLocalPosition", angleFromLocalPosition);
  r.Field("startSpeedRange", startSpeedRange);
  r.Field("orientationFromStartAngle", orientationFromStartAngle);
  r.Field("orientationFromVelocity", orientationFromVelocity);
  r.Field("orientationRange", orientationRange);
  r.Field("startSpinRange", startSpinRange);
  r.Field("acceleration", acceleration);
  r.Field("drag", drag);
  r.Field("simulateLocal", simulateLocal);
  r.Field("color", color);
  r.Field("triggerOnSpawn", triggerOnSpawn);
  r.Field("triggerOnSpawnTimeout", triggerOnSpawnTimeout);
  r.Field("unspawnOnUntrigger", unspawnOnUntrigger);
  r.Field("preloadOnTrigger", preloadOnTrigger);
  r.Field("preloadOnTriggerCount", preloadOnTriggerCount);
  r.Field("groundY", groundY);
  r.Ref("depthReference", depthReference);
  r.Field("spriteAnimationFrameRate", spriteAnimationFrameRate);
  r.Field("firstFrameStride", firstFrameStride);
  // Only the names are a template field. Start turns them into sprites.
  r.Field("spriteNames", spriteNames);
  r.Field("isBurst", isBurst);
  r.Field("burstCount", burstCount);
  r.Field("burstTime", burstTime);
}
