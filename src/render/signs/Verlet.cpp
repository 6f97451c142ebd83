/*
 * Stores each point's current and previous position and takes velocity from their difference, so
 * moving a point in a constraint also changes its speed. OnUpdate gathers frame time into fixed
 * ticks; each tick integrates once and then repeats the constraint passes, which bring the points
 * closer to their limits step by step. Constraints record their rest state when added, so the
 * points must be placed first.
 */
#include "render/signs/Verlet.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <numbers>
#include <string>
#include <utility>

#include "engine/Log.h"

using engine::Vec3;

namespace {

// Below this a stick has no direction to correct along.
constexpr float MIN_STICK_LENGTH = 1e-6f;

std::string StrFloat(float f) {
  char buf[32];
  auto res = std::to_chars(buf, buf + sizeof buf, f);
  return std::string(buf, res.ptr);
}

}  // namespace

Verlet::Verlet(float dTTick, int cIterConstraints)
    : m_dTTick(dTTick), m_dTTickSqr(dTTick * dTTick), m_cIterConstraints(cIterConstraints) {}

bool Verlet::FCheckIndex(int i) const {
  if (i >= 0 && i < cVertex()) return true;
  engine::Log::Info("Index out of range: " + std::to_string(i));
  return false;
}

int Verlet::AddVertex(Vec3 v) {
  m_aryPos.push_back(v);
  // Equal current and previous positions mean no starting velocity.
  m_aryPosPrev.push_back(v);
  m_aryDv.push_back({});
  return cVertex() - 1;
}

Vec3 Verlet::PosVertex(int i) const {
  if (!FCheckIndex(i)) return {};
  return m_aryPos[i];
}

int Verlet::AddStickConstraint(int i0, int i1, float gTension0, float gTension1) {
  if (!FCheckIndex(i0) || !FCheckIndex(i1)) return -1;
  m_aryStick.push_back({i0, i1, (m_aryPos[i1] - m_aryPos[i0]).Length(), gTension0, gTension1});
  return static_cast<int>(m_aryStick.size()) - 1;
}

int Verlet::AddLockConstraint(int i) {
  if (!FCheckIndex(i)) return -1;
  m_aryLock.push_back({i, m_aryPos[i]});
  return static_cast<int>(m_aryLock.size()) - 1;
}

int Verlet::AddConeConstraint(int i0, int i1, float rad) {
  if (rad <= 0 || rad >= std::numbers::pi_v<float>) {
    engine::Log::Info("Angle out of range: " + StrFloat(rad * 180.0f / std::numbers::pi_v<float>));
    return -1;
  }
  if (!FCheckIndex(i0) || !FCheckIndex(i1)) return -1;
  m_aryCone.push_back({i0, i1, std::cos(rad), (m_aryPos[i1] - m_aryPos[i0]).Normalized()});
  return static_cast<int>(m_aryCone.size()) - 1;
}

// Integration multiplies by the tick squared, so one division leaves dV times the tick as
// movement: at 1/60 s, a dV of 60 moves the point 1 unit per tick.
void Verlet::AddImpulse(int i, Vec3 dV) { AddAcceleration(i, dV / m_dTTick); }

void Verlet::AddAcceleration(int i, Vec3 a) {
  if (!FCheckIndex(i)) return;
  m_aryDv[i] += a;
}

void Verlet::OnUpdate(float dT) {
  m_dTAccum += dT;
  // Up to ten ticks are caught up in one call. At 1/60 s, a backlog of 0.2 s is cut to a single
  // tick and the rest of the time is lost.
  if (m_dTAccum > 10 * m_dTTick) m_dTAccum = m_dTTick;
  while (m_dTAccum >= m_dTTick) {
    m_dTAccum -= m_dTTick;
    Integrate();
    for (int i = 0; i < m_cIterConstraints; ++i) SatisfyConstraints();
  }
}

void Verlet::Integrate() {
  const float t2 = m_dTTickSqr;
  for (size_t i = 0; i < m_aryPos.size(); ++i) {
    const Vec3 p = m_aryPos[i], q = m_aryPosPrev[i], a = m_aryDv[i];
    // The old previous slot takes the new position: the two lists swap roles.
    m_aryPosPrev[i] = {p.x, p.y + (p.y - q.y) - 980.0f * t2 + a.y * t2, p.z + (p.z - q.z) + a.z * t2};
    // An acceleration acts for one tick; its effect lives on in the position difference.
    m_aryDv[i] = {};
  }
  std::swap(m_aryPos, m_aryPosPrev);
}

void Verlet::SatisfyConstraints() {
  // Sticks run after the locks, so a stick must give a locked end share 0 or it pulls that point
  // away again.
  for (const SLock& lock : m_aryLock) m_aryPos[lock.index] = lock.pos;
  for (const SStick& stick : m_aryStick) {
    Vec3& p0 = m_aryPos[stick.index0];
    Vec3& p1 = m_aryPos[stick.index1];
    const Vec3 d = p1 - p0;
    const float len = d.Length();
    if (len < MIN_STICK_LENGTH) continue;
    // Half the error is shared out per pass. Rest length 10 and length 12 make d * k 1 unit long:
    // shares of 0.5 move each end 0.5, and shares 0 and 1 move only the second end, by 1.
    const float k = (len - stick.restLength) * 0.5f / len;
    p0 += d * (stick.tension0 * k);
    p1 -= d * (stick.tension1 * k);
  }
  for (const SConeAngle& cone : m_aryCone) {
    const Vec3 p0 = m_aryPos[cone.index0];
    Vec3& p1 = m_aryPos[cone.index1];
    const Vec3 d = p1 - p0;
    const float dSqr = Vec3::Dot(d, d);
    if (dSqr < 1e-6f) continue;
    const float len = std::sqrt(dSqr);
    const float l = Vec3::Dot(cone.vecRef, d);
    const float m = cone.cos * len;
    // The point is inside the cone when its distance along the axis is at least cos times its full
    // distance.
    if (l >= m) continue;
    const float h = 0.707f * len;
    if (-h < l && l < h) {
      // Near sideways, the point is pushed along the axis. This changes the distance to the apex,
      // which a stick corrects on the next pass.
      p1 = p0 + d + cone.vecRef * (m - l);
    } else {
      const Vec3 e = d - cone.vecRef * l;
      const float eLen = e.Length();
      // A right angle has no finite radius to rescale to.
      if (eLen > 0.0001f && std::fabs(cone.cos) > 1e-6f) {
        // Near the axis line, the axial part stays and the sideways part is rescaled. With cos
        // 0.9, axial 8 and sideways 6, r is about 8.89 and the sideways part becomes about 3.87.
        const float r = l / cone.cos;
        p1 = p0 + d + e * (std::sqrt(std::max(0.0f, r * r - l * l)) / eLen - 1);
      }
    }
  }
}
