/*
 * Links signs into a tree, simulates the tree as points and sticks, and turns the signs to match.
 * Awake makes the links and subscribes to shots; the root's Start then walks the links to build
 * the solver, so they must exist by then. Each Update of the root steps the solver and orients the
 * whole tree from the top down. Shots feed back as impulses on the signs' end points, looked up
 * through the root's maps.
 */
#include "render/signs/SignSwing.h"

#include <cmath>
#include <numbers>

#include "app/ClockState.h"
#include "engine/Random.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/core/Resets.h"
#include "engine/core/Transform.h"

using engine::Quat;
using engine::Vec3;

namespace {

const bool s_reset = engine::Resets::Register([] { SignSwing::onHit().Clear(); });

// The rotation whose forward is f and whose up lies in the plane of f and up; none when the two
// are parallel.
std::optional<Quat> QuatLook(Vec3 f, Vec3 up) {
  f = f.Normalized();
  Vec3 r = Vec3::Cross(up, f);
  float rLen = r.Length();
  // Parallel directions have a cross product of zero length, which cannot be divided by.
  if (f == Vec3{} || rLen < 1e-6f) return std::nullopt;
  r = r / rLen;
  Vec3 u = Vec3::Cross(f, r);
  // Columns r, u, f of the rotation matrix.
  float m00 = r.x, m01 = u.x, m02 = f.x;
  float m10 = r.y, m11 = u.y, m12 = f.y;
  float m20 = r.z, m21 = u.z, m22 = f.z;
  float trace = m00 + m11 + m22;
  Quat q;
  // Each branch divides by a component that is large enough, so s stays away from zero. A half
  // turn about y has trace -1 and m11 1, which takes the third branch with s 4 and gives y 1.
  if (trace > 0) {
    float s = std::sqrt(trace + 1.0f) * 2;
    q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
  } else if (m00 > m11 && m00 > m22) {
    float s = std::sqrt(1.0f + m00 - m11 - m22) * 2;
    q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
  } else if (m11 > m22) {
    float s = std::sqrt(1.0f + m11 - m00 - m22) * 2;
    q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
  } else {
    float s = std::sqrt(1.0f + m22 - m00 - m11) * 2;
    q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
  }
  return q.Normalized();
}

}  // namespace

engine::Event<const std::string&>& SignSwing::onHit() {
  (void)s_reset;
  static engine::Event<const std::string&> s_onHit;
  return s_onHit;
}

void SignSwing::Reflect(engine::Reflector& r) {
  r.Field("armLength", armLength);
  r.Field("constrainAngle", constrainAngle);
  r.Field("maxAngle", maxAngle);
  r.Field("initialRotationAngle", initialRotationAngle);
  r.Field("randomStartRange", randomStartRange);
  r.Field("shotImpulse", shotImpulse);
  r.Field("uiName", uiName);
}

void SignSwing::AddChild(SignSwing& ss) { m_arySsChild.emplace_back(&ss); }

void SignSwing::Awake() {
  if (engine::Transform* parentXfm = transform().parent()) {
    if (auto* ssParent = parentXfm->gameObject().GetComponent<SignSwing>()) {
      m_ssParent = ssParent;
      ssParent->AddChild(*this);
    }
  }
  Vec3 e = transform().localEulerAngles();
  // A root's Start sets the x angle again from initialRotationAngle, so this random angle lasts
  // only on signs that hang from another.
  transform().SetLocalEulerAngles({engine::Random::Range(randomStartRange.x, randomStartRange.y), e.y, e.z});
  m_shot = CombatServices::Instance().SubscribeShoot(gameObject(), [this](const Vec3& p) { OnShoot(p); });
}

void SignSwing::Start() {
  if (m_ssParent) return;
  Vec3 e = transform().eulerAngles();
  // Turned before the chain is built, because rest lengths and the cone axis are measured from the
  // pose at that moment.
  transform().SetRotation(Quat::Euler(initialRotationAngle, e.y, e.z));
  m_verlet = std::make_unique<Verlet>(1.0f / 60.0f, 15);
  int ipos = m_verlet->AddVertex(transform().position());
  m_verlet->AddLockConstraint(ipos);
  BuildChain(*this, ipos, 0, 1);
}

// Adds the sticks below one pivot, depth first. g0 and g1 are the correction shares of the pivot
// and the end: the root's stick has 0 and 1 because its pivot is locked, the next level 1 and 0.5,
// and deeper ones 0.5 and 0.5.
void SignSwing::BuildChain(SignSwing& ss, int iposPivot, float g0, float g1) {
  ss.m_ssRoot = this;
  m_mpSsIposParent[&ss] = iposPivot;
  std::vector<SignSwing*> children;
  for (auto& ref : ss.m_arySsChild)
    if (SignSwing* c = ref.get()) children.push_back(c);
  // A sign without living children gets an end point of its own, armLength below its pivot, and
  // only such a sign can have a cone limit.
  if (children.empty()) {
    const Vec3 posEnd = ss.transform().position() - ss.transform().up() * ss.armLength;
    int ipos = m_verlet->AddVertex(posEnd);
    m_verlet->AddStickConstraint(iposPivot, ipos, g0, g1);
    if (ss.constrainAngle) m_verlet->AddConeConstraint(iposPivot, ipos, maxAngle * std::numbers::pi_v<float> / 180.0f);
    m_mpSsIpos[&ss] = ipos;
    return;
  }
  bool fFirst = true;
  for (SignSwing* c : children) {
    int ipos = m_verlet->AddVertex(c->transform().position());
    m_verlet->AddStickConstraint(iposPivot, ipos, g0, g1);
    // With several children, the first one's pivot serves as this sign's end, and so sets its
    // angle and takes its impulses.
    if (fFirst) m_mpSsIpos[&ss] = ipos;
    fFirst = false;
    BuildChain(*c, ipos, g1, 0.5f);
  }
}

int SignSwing::IposEnd(const SignSwing& ss) const {
  auto it = m_mpSsIpos.find(&ss);
  return it == m_mpSsIpos.end() ? -1 : it->second;
}

int SignSwing::IposPivot(const SignSwing& ss) const {
  auto it = m_mpSsIposParent.find(&ss);
  return it == m_mpSsIposParent.end() ? -1 : it->second;
}

void SignSwing::Update() {
  // Under an active parent the root's Orient already turns this sign.
  if (SignSwing* p = m_ssParent.get(); p && p->gameObject().activeInHierarchy()) return;
  if (!m_verlet) return;
  const float dT = ClockState::Dt(ClockState::Clock::World);
  if (dT == 0) return;
  m_verlet->OnUpdate(dT);
  Orient(*this);
}

void SignSwing::Orient(SignSwing& ss) {
  const int iEnd = IposEnd(ss), iPivot = IposPivot(ss);
  if (iEnd >= 0 && iPivot >= 0) {
    const Vec3 e = m_verlet->PosVertex(iEnd), p = m_verlet->PosVertex(iPivot);
    const float dy = p.y - e.y;
    // Up flips when the end is above the pivot, which keeps the sign's right axis on +x through a
    // full swing. An end straight below gives forward +z, the unturned pose; an end exactly level
    // gives no rotation, and the sign keeps its last one.
    const Vec3 up = dy < 0 ? Vec3{0, -1, 0} : Vec3{0, 1, 0};
    if (std::optional<Quat> q = QuatLook({0, e.z - p.z, dy}, up)) ss.transform().SetRotation(*q);
    Vec3 local = ss.transform().localPosition();
    ss.transform().SetLocalPosition({local.x, local.y, 0});
  }
  // Children follow their parent, whose turn would otherwise carry them off the world rotation
  // just set.
  for (auto& ref : ss.m_arySsChild)
    if (SignSwing* c = ref.get()) Orient(*c);
}

void SignSwing::AddForce(Vec3 dV) {
  SignSwing* root = m_ssRoot.get();
  // Before the root's Start there is no chain, and the push is dropped.
  if (!root || !root->m_verlet) return;
  int ipos = root->IposEnd(*this);
  if (ipos >= 0) root->m_verlet->AddImpulse(ipos, dV);
}

void SignSwing::OnShoot(Vec3 posHit) {
  for (SignSwing* ss = this; ss; ss = ss->m_ssParent.get()) {
    const Vec3 pos = ss->transform().position();
    const float dz = posHit.z - pos.z, dy = posHit.y - pos.y;
    // Strength grows with the hit's distance from the pivot in the y-z plane. With armLength 100,
    // a hit 25 away gives half the impulse and goes on to the parent, measured from its own pivot;
    // at 50 or more the full push is given and the walk stops.
    const float a = std::sqrt(dz * dz + dy * dy) / (ss->armLength * 0.5f);
    ss->AddForce({0, 0, ss->shotImpulse * a});
    if (a >= 1) break;
  }
  if (!onHit().empty()) onHit().Invoke(uiName.value_or(std::string()));
}
