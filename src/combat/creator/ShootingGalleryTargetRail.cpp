/*
 * Moves targets along a rail by one coordinate s, which runs from 0 to length on the straight part
 * and one quarter circle further at both ends. Start fills the rail once. After that Update
 * advances the live targets, destroys those that have run off an end, and has PlaceTarget add a
 * new one at the entry end. PlaceTarget chooses between the random list and the special sequence
 * by a countdown, and Place turns s into a position and tilt. All of this needs the live list
 * ordered so that its last entry is the one nearest the entry end.
 */
#include "combat/creator/ShootingGalleryTargetRail.h"

#include <algorithm>
#include <cmath>

#include "app/ClockState.h"
#include "app/assets/PrefabLoader.h"
#include "combat/shooting/NamedShootable.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/core/Template.h"

namespace {
constexpr float PI = 3.14159265f;
constexpr float RAD2DEG = 57.29578f;
}  // namespace

// A radius of 10 gives about 15.7, so with a length of 100 s runs from -15.7 to 115.7.
float ShootingGalleryTargetRail::endLength() const { return PI * endRadius / 2; }

void ShootingGalleryTargetRail::ForceSpecialTargetNext() {
  // At zero or below the sequence is due or already running, and resetting the index then would
  // start it over.
  if (m_cTargetNextSpecialTarget > 0) {
    m_cTargetNextSpecialTarget = 0;
    m_iTargetSpecialTargetSequence = 0;
  }
}

void ShootingGalleryTargetRail::Place(engine::Transform& xfm, float s) const {
  const engine::Transform& rail = transform();
  const engine::Vec3 c = rail.position(), right = rail.right(), up = rail.up();
  const float r = endRadius, half = length / 2;
  engine::Vec3 pos = xfm.position();
  if (s >= 0 && s < length) {
    xfm.SetPosition(c + right * (s - half));
    return;
  }
  float a;
  engine::Vec3 e = xfm.localEulerAngles();
  // The arc turns about a point endRadius below the end of the straight part. On an unrotated rail
  // with radius 10, s = -15.7 is a quarter turn: 10 left of that end, 10 below it, tilted by 90
  // degrees.
  if (s < 0) {
    a = -s / r;
    e.z = a * RAD2DEG;
    pos.x = c.x - right.x * half - up.x * r - std::sin(a) * r;
    pos.y = c.y - right.y * half - up.y * r + std::cos(a) * r;
  } else {
    a = (s - length) / r;
    e.z = -a * RAD2DEG;
    pos.x = c.x + right.x * half - up.x * r + std::sin(a) * r;
    pos.y = c.y + right.y * half - up.y * r + std::cos(a) * r;
  }
  xfm.SetLocalEulerAngles(e);
  xfm.SetPosition(pos);
}

void ShootingGalleryTargetRail::Start() {
  m_cTargetNextSpecialTarget = specialTargetFirstDelay;
  m_iTargetSpecialTargetSequence = 0;
  const float q = endLength();
  for (float s = engine::Random::Range(0.0f, targetSpacing) - q; s < q + length; s += targetSpacing) {
    const size_t before = m_aryTarget.size();
    PlaceTarget(s);
    if (m_aryTarget.size() == before || !(targetSpacing > 0)) break;  // nothing to place, or no progress
  }
  // Update measures the gap from the last entry, so that entry must have the lowest s when targets
  // run forward and the highest when they run backward.
  if (targetSpeed >= 0) std::reverse(m_aryTarget.begin(), m_aryTarget.end());
}

void ShootingGalleryTargetRail::Update() {
  const float dt = ClockState::Dt(ClockState::Clock::World);
  if (!(dt > 0)) return;
  const float q = endLength();
  // Walking backward keeps the indices still to come valid after an erase.
  for (size_t i = m_aryTarget.size(); i-- > 0;) {
    TargetInfo& info = m_aryTarget[i];
    engine::Transform* xfm = info.xfm.get();
    info.s += dt * targetSpeed;
    if (!xfm || info.s < -q || info.s > q + length) {
      if (xfm) engine::Destroy(xfm->gameObject());
      m_aryTarget.erase(m_aryTarget.begin() + static_cast<std::ptrdiff_t>(i));
      continue;
    }
    Place(*xfm, info.s);
  }
  if (targetSpeed < 0) {
    if (m_aryTarget.empty())
      PlaceTarget(q + length);
    else if (m_aryTarget.back().s <= q + length - targetSpacing)
      PlaceTarget(m_aryTarget.back().s + targetSpacing);
  } else {
    // The new target is set one spacing behind the last one, not at the end itself, so frame
    // length doesn't change the gaps. With spacing 200 and an end of 15.7, a last target at 190
    // has passed 184.3 and the new one starts at -10.
    if (m_aryTarget.empty())
      PlaceTarget(-q);
    else if (m_aryTarget.back().s >= targetSpacing - q)
      PlaceTarget(m_aryTarget.back().s - targetSpacing);
  }
}

void ShootingGalleryTargetRail::PlaceTarget(float s) {
  const Target* target = nullptr;
  if (m_cTargetNextSpecialTarget <= 0) {
    if (!specialTargetSequence.empty() && m_iTargetSpecialTargetSequence >= 0 &&
        m_iTargetSpecialTargetSequence < static_cast<int>(specialTargetSequence.size())) {
      target = &specialTargetSequence[static_cast<size_t>(m_iTargetSpecialTargetSequence++)];
    } else {
      // The sequence has run out, so this call already places an ordinary target. An interval of 5
      // gives five ordinary targets before the next sequence.
      m_cTargetNextSpecialTarget = specialTargetInterval;
      m_iTargetSpecialTargetSequence = 0;
    }
  }
  // A special target whose template doesn't load is replaced by an ordinary one.
  engine::TemplateHandle tmpl = target ? PrefabLoader::Load(target->prefab) : nullptr;
  if (!tmpl) {
    // An empty rail spawns nothing; it says so once.
    if (targets.empty()) {
      if (!m_fLoggedEmpty)
        engine::Log::Warning("ShootingGalleryTargetRail [" + gameObject().name() + "] has no targets; it stays empty");
      m_fLoggedEmpty = true;
      return;
    }
    target = &targets[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(targets.size())))];
    --m_cTargetNextSpecialTarget;
    tmpl = PrefabLoader::Load(target->prefab);
  }
  if (!tmpl) return;
  engine::GameObject* go = engine::Instantiate(*tmpl, &transform(), false);
  if (!go) return;
  auto* named = go->GetComponentInChildren<NamedShootable>(true);
  if (named) {
    named->id = target->hitId;
    // The handler holds a Ref, so a hit that arrives after the rail is gone does nothing.
    engine::Ref<ShootingGalleryTargetRail> self = this;
    named->onHit.Subscribe([self](const std::string& id) {
      if (ShootingGalleryTargetRail* rail = self.get()) rail->onHitTarget.Invoke(id);
    });
  }
  m_aryTarget.push_back({&go->transform(), s});
  Place(go->transform(), s);
}

void ShootingGalleryTargetRail::Reflect(engine::Reflector& r) {
  engine::Component::Reflect(r);
  auto target = [](engine::Reflector& r, Target& t) {
    r.Field("prefab", t.prefab);
    r.Field("hitId", t.hitId);
  };
  r.List("targets", targets, target);
  r.Field("length", length);
  r.Field("targetSpacing", targetSpacing);
  r.Field("targetSpeed", targetSpeed);
  r.Field("endRadius", endRadius);
  r.List("specialTargetSequence", specialTargetSequence, target);
  r.Field("specialTargetFirstDelay", specialTargetFirstDelay);
  r.Field("specialTargetInterval", specialTargetInterval);
  r.Event("onHitTarget", onHitTarget);
}
