/*
 * Simulates a fixed set of particle slots on the CPU and rebuilds one mesh from them each Update.
 * The trigger methods only set flags, a deadline and a spawn budget; Update then spends that
 * budget on dead slots, moves the live ones and writes a quad for each. A slot's state is told by
 * its birth time alone: it is dead once that lies more than a lifetime back. Particles live in
 * world space, so they stay behind when the emitter moves.
 */
#include "render/particles/Particle2D.h"

#include <cmath>

#include "engine/Random.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/core/Time.h"
#include "engine/render/MeshRenderer.h"

namespace {

constexpr float DEG2RAD = 0.017453292f;
constexpr float HALF_PI = 1.5707964f;

float Now() { return static_cast<float>(engine::Time::time()); }
float Rand(engine::Vec2 range) { return engine::Random::Range(range.x, range.y); }

}  // namespace

void Particle2D::Preload() {
  // Grants the number alive in a steady state, so the effect starts fully populated: 20 a second
  // for 1.5 seconds gives 30. The trigger methods call this before they set m_fTriggered, since a
  // running emitter must not get the burst again.
  if (!m_fTriggered && preloadOnTrigger) m_gSpawnAccum = spawnRate * lifetime;
}

void Particle2D::Trigger() {
  Preload();
  m_fTriggered = m_fWasTriggered = true;
  // A negative time means no deadline, so a plain Trigger also cancels one left by TriggerTimed.
  m_tUntrigger = -1;
  m_vInherit = {0, 0};
}

void Particle2D::TriggerTimed(float dT, engine::Vec2 vInherit) {
  Preload();
  m_fTriggered = m_fWasTriggered = true;
  const float until = Now() + dT;
  // Repeated calls can extend the deadline but not shorten it: with 7 set, a call ending at 5
  // leaves 7.
  if (until > m_tUntrigger) m_tUntrigger = until;
  m_vInherit = vInherit;
}

void Particle2D::Untrigger() {
  m_fTriggered = false;
  m_tUntrigger = -1;
}

void Particle2D::Start() {
  // An emitter that was triggered before Start, even if stopped since, is not triggered again.
  if (triggerOnSpawn && !m_fWasTriggered) {
    if (triggerOnSpawnTimeout >= 0)
      TriggerTimed(triggerOnSpawnTimeout);
    else
      Trigger();
  }
}

void Particle2D::Update() {
  if (maxParticles < 1) {
    m_aPart.clear();  // the mesh keeps its last content
    return;
  }
  const size_t cSlots = static_cast<size_t>(maxParticles);
  if (m_aPart.size() != cSlots) m_aPart.resize(cSlots, Part{});

  const float now = Now();
  const float dt = static_cast<float>(engine::Time::deltaTime());
  m_cPart = 0;
  if (m_tUntrigger >= 0 && m_tUntrigger <= now) m_fTriggered = false;
  m_gSpawnAccum += dt * spawnRate;
  const float tDead = now - lifetime;

  for (size_t i = 0; i < cSlots; ++i) {
    Part& part = m_aPart[i];
    // Pushing the birth time behind tDead frees the slot for the test below, so it may be reused
    // in this same frame.
    if (part.t0 >= tDead && part.pos.y < groundY) part.t0 = tDead - 1;  // dies at once, no fade
    if (part.t0 < tDead) {
      if (m_gSpawnAccum > 1) {
        // Paid even while untriggered, so dead slots drain the budget instead of letting it pile
        // up for the next trigger.
        m_gSpawnAccum -= 1;
        if (m_fTriggered) {
          ++m_cPart;
          const float x = engine::Random::Range(spawnBoxMin.x, spawnBoxMax.x);
          const float y = engine::Random::Range(spawnBoxMin.y, spawnBoxMax.y);
          part.pos = transform().TransformPoint({x, y, 0});
          const float a0 = Rand(startAngleRange) * DEG2RAD;
          const float s = Rand(startSpeedRange);
          part.v = engine::Vec2{s * std::cos(a0), s * std::sin(a0)} + m_vInherit;
          // The corners below turn clockwise for a positive angle, hence the subtraction: a start
          // angle of 90 degrees gives 0, and the quad's top points along the launch direction.
          part.rad = orientationFromStartAngle ? HALF_PI - a0 : Rand(orientationRange) * DEG2RAD;
          part.t0 = now;
        }
      }
    } else {
      ++m_cPart;
      const float k = std::hypot(part.v.x, part.v.y) * drag;
      // The loss grows with speed: speed 5 and drag 0.02 give k 0.1 and leave 4.5. Above 1 the
      // factor would turn negative and reverse the motion, so the particle stops instead.
      part.v = k > 1 ? engine::Vec2{0, 0} : part.v * (1 - k);
      part.v = part.v + acceleration * dt;
      part.pos.x += dt * part.v.x;
      part.pos.y += dt * part.v.y;
    }
  }

  // Waits for the last particle to die, and for a trigger to have happened, so an emitter not yet
  // started is kept.
  if (m_cPart == 0 && unspawnOnUntrigger && !m_fTriggered && m_fWasTriggered) {
    engine::Destroy(gameObject());
    return;
  }

  // The mesh: four corners per live slot, written in world space and then mapped into the
  // emitter's local space. The buffers persist between frames.
  if (!m_mesh) m_mesh = std::make_shared<engine::Mesh>();
  if (auto* rend = GetComponent<engine::MeshRenderer>()) rend->mesh = m_mesh;
  const float h = size / 2;
  const engine::Vec2 corners[4] = {{-h, -h}, {-h, h}, {h, h}, {h, -h}};
  const engine::Vec2 uvs[4] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
  m_aPos.resize(4 * cSlots);
  m_aCol.resize(4 * cSlots);
  m_aUv.resize(4 * cSlots);
  if (m_aiPos.size() != static_cast<size_t>(4 * m_cPart)) m_aiPos.resize(static_cast<size_t>(4 * m_cPart));
  m_mesh->Clear();
  const engine::Mat4 toLocal = transform().worldToLocalMatrix();
  size_t n = 0;
  for (const Part& part : m_aPart) {
    // The second test keeps the writes within the index buffer, which is sized for the m_cPart
    // particles counted above.
    if (part.t0 < tDead || n + 4 > m_aiPos.size()) continue;
    const float age = now - part.t0;
    float alpha = color.a;
    // Tested before the fade-in, so it wins where the two overlap. With lifetime 2 and fade-out
    // 0.5, an age of 1.8 gives 0.2 / 0.5 = 0.4.
    if (lifetime - age < fadeOutTime)
      alpha = (lifetime - age) / fadeOutTime;
    else if (age < fadeInTime)
      alpha = age / fadeInTime;
    const float c = std::cos(part.rad), s = std::sin(part.rad);
    for (size_t k = 0; k < 4; ++k) {
      const engine::Vec2 o = corners[k];
      const engine::Vec3 world{part.pos.x + o.x * c + o.y * s, part.pos.y + o.y * c - o.x * s, part.pos.z};
      // Undoes the emitter's own transform, which would otherwise be applied to the world position
      // a second time when the mesh is drawn.
      m_aPos[n + k] = toLocal.MultiplyPoint(world);
      m_aCol[n + k] = {color.r, color.g, color.b, alpha};
      m_aUv[n + k] = uvs[k];
      m_aiPos[n + k] = static_cast<int>(n + k);
    }
    n += 4;
  }
  // Each quad of the index list is two triangles of the mesh.
  m_mesh->vertices.assign(m_aPos.begin(), m_aPos.begin() + static_cast<std::ptrdiff_t>(n));
  m_mesh->colors.assign(m_aCol.begin(), m_aCol.begin() + static_cast<std::ptrdiff_t>(n));
  m_mesh->uv.assign(m_aUv.begin(), m_aUv.begin() + static_cast<std::ptrdiff_t>(n));
  for (size_t q = 0; q + 4 <= n; q += 4) {
    const int* i = &m_aiPos[q];
    // Splits the quad along the diagonal from corner 0 to corner 2: the second quad yields 4, 5, 6
    // and 4, 6, 7.
    m_mesh->triangles.insert(m_mesh->triangles.end(), {i[0], i[1], i[2], i[0], i[2], i[3]});
  }
}

void Particle2D::Reflect(engine::Reflector& r) {
  engine::Component::Reflect(r);
  r.Field("maxParticles", maxParticles);
  r.Field("spawnRate", spawnRate);
  r.Field("lifetime", lifetime);
  r.Field("fadeInTime", fadeInTime);
  r.Field("fadeOutTime", fadeOutTime);
  r.Field("spawnBoxMin", spawnBoxMin);
  r.Field("spawnBoxMax", spawnBoxMax);
  r.Field("startAngleRange", startAngleRange);
  r.Field("startSpeedRange", startSpeedRange);
  r.Field("orientationFromStartAngle", orientationFromStartAngle);
  r.Field("orientationRange", orientationRange);
  r.Field("acceleration", acceleration);
  r.Field("drag", drag);
  r.Field("size", size);
  r.Field("color", color);
  r.Field("triggerOnSpawn", triggerOnSpawn);
  r.Field("triggerOnSpawnTimeout", triggerOnSpawnTimeout);
  r.Field("unspawnOnUntrigger", unspawnOnUntrigger);
  r.Field("preloadOnTrigger", preloadOnTrigger);
  r.Field("groundY", groundY);
}
