/*
 * Each late update works out where the camera should be and moves an unshaken base position there.
 * It first finds a target x from the area's edges, the player's dead zone and a nearby interest
 * point, then turns it into a full position from the view's geometry, and last jumps or springs.
 * Shake is added only to the position written to the transform.
 */
#include "world/player/FollowCamera.h"

#include <algorithm>
#include <cmath>

#include "app/ClockState.h"
#include "app/input/Controls.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/render/Camera.h"
#include "world/areas/Waa.h"
#include "world/player/PlayerController.h"

using engine::Vec3;

namespace {
constexpr float DEG_TO_RAD = 3.14159265f / 180.0f;
// The render height the view's width is measured against, and the 4:3 aspect it divides by.
constexpr float VIEW_HEIGHT = 512;
constexpr float ASPECT_DIVISOR = 1.33333f;
}  // namespace

// The camera made last owns the shake that the screen-shake command shakes.
FollowCamera::FollowCamera() : m_camshake(CombatServices::Instance().NewCameraShake()) {}
FollowCamera::~FollowCamera() = default;

void FollowCamera::Reflect(engine::Reflector& r) {
  r.Field("moveSpring", moveSpring);
  r.Field("middleSlack", middleSlack);
  r.Field("edgeSlop", edgeSlop);
  r.Field("teleportCameraRange", teleportCameraRange);
  r.Field("interestSlack", interestSlack);
  r.Field("interestSpeed", interestSpeed);
  r.Field("interestTime", interestTime);
}

void FollowCamera::Start() {
  m_cam.reset(GetComponent<engine::Camera>());
  m_posBaseLast = m_posLast = transform().position();
}

void FollowCamera::LateUpdate() {
  // A requested cut goes through even while World is paused, and stays pending while there is no
  // player or camera.
  if (ClockState::IsPaused(ClockState::Clock::World) && !m_fCut) return;
  PlayerController* player = PlayerController::instance;
  engine::Camera* cam = m_cam.get();
  if (!player || !cam) return;

  const float dt = ClockState::Dt(ClockState::Clock::World);
  Vec3 base = m_posBaseLast;
  Waa* waa = Waa::instance;
  const float left = waa ? waa->leftEdge : 0;
  const float right = waa ? waa->rightEdge : 1024;

  const float aspect = static_cast<float>(cam->pixelWidth()) / static_cast<float>(std::max(1, cam->pixelHeight()));
  const float tanHalf = std::tan(cam->fieldOfView * 0.5f * DEG_TO_RAD);
  const engine::Quat rot = transform().rotation();
  const Vec3 f = rot * Vec3{0, 0, 1};
  // Distance along the view direction to the line y = 0, z = 0, from which half the view's width
  // there follows.
  const float depth = -(f.y * base.y + f.z * base.z);
  const float half = depth * tanHalf * aspect;
  const float xMin = left - edgeSlop + half;
  const float xMax = right + edgeSlop - half;

  float target;
  // With edges 0 and 1024, no slop and a half width of 300, the centre may range over 300 to 724.
  // A half width of 600 gives 600 and 424, so the limits cross and the view is centred at 512.
  if (xMin >= xMax) {
    target = (xMin + xMax) / 2;
  } else {
    const float px = player->transform().position().x;
    const bool forced = (waa && waa->hidePlayer()) || Controls::isPlayerInputDisabled();
    bool interest = false;
    Vec3 ipos;
    if (waa && waa->FGetNearestInterestPosition(px, ipos) &&
        (forced || std::fabs(ipos.x - px) < 2 * half * interestSlack)) {
      // With the player at 200 and the point at 400 the camera leans to 300, halfway; when forced
      // it goes to 400.
      float xi = forced ? px + (ipos.x - px) : px + (ipos.x - px) / 2;
      xi = std::clamp(xi, xMin, xMax);
      // The speed limit applies only while an earlier interest is active or fading. A new one can
      // start at its place at once, because its weight still begins near 0.
      if (!m_fCut && m_fHadInterest) {
        float step = interestSpeed * dt;
        xi = std::clamp(xi, m_xInterest - step, m_xInterest + step);
      }
      m_xInterest = xi;
      interest = true;
    }
    if (m_fCut || interestTime < 0.000001f) {
      m_uInterest = interest ? 1.0f : 0.0f;
      m_fHadInterest = interest;
    } else if (interest) {
      m_uInterest = std::min(m_uInterest + dt / interestTime, 1.0f);
      m_fHadInterest = true;
    } else {
      m_uInterest = std::max(m_uInterest - dt / interestTime, 0.0f);
      if (m_uInterest < 0.00000001f) m_fHadInterest = false;
    }
    // Only the part beyond the slack moves the camera: with a slack of 100, a player 150 to the
    // right shifts it by 50.
    float o = px - base.x;
    const float slack = half * middleSlack;
    if (o < -slack)
      o += slack;
    else if (o > slack)
      o -= slack;
    else
      o = 0;
    const float follow = std::clamp(base.x + o, xMin, xMax);
    target = follow + (m_xInterest - follow) * std::clamp(m_uInterest, 0.0f, 1.0f);
  }

  // The view's bottom-left corner on the ground line.
  const Vec3 r = rot * Vec3{-tanHalf * aspect, -tanHalf, 1};
  const float halfX = aspect * VIEW_HEIGHT / ASPECT_DIVISOR * 0.5f;
  const float t = std::fabs(r.x) > 1e-6f ? halfX / std::fabs(r.x) : 0;
  // Places the camera so that the ray through the view's bottom-left corner meets the ground line
  // halfX left of the target. At 4:3 halfX is about 256; unrotated, the camera then stands about
  // 192 above the line.
  const Vec3 next{target - halfX - r.x * t, -r.y * t, -r.z * t};

  bool jumpAllowed;
  if (m_fHadInterest) {
    m_fSuppressTeleportDueToInterest = true;
    jumpAllowed = false;
  } else if (m_fSuppressTeleportDueToInterest) {
    jumpAllowed = std::fabs(next.x - base.x) < 0.8f * teleportCameraRange;
    if (jumpAllowed) m_fSuppressTeleportDueToInterest = false;
  } else {
    jumpAllowed = true;
  }

  if (m_fCut || (jumpAllowed && (next - base).Length() > teleportCameraRange)) {
    m_fCut = false;
    m_v = Vec3{0, 0, 0};
    base = next;
  } else {
    const float k = moveSpring;
    // This damping is critical for a unit mass: a spring of 100 gives 20.
    const float c = 2 * std::sqrt(k);
    const Vec3 delta = next - base;
    m_v += (delta * k - m_v * c) * dt;
    // A step longer than the remaining distance would overshoot, so it lands on the target
    // instead.
    if ((m_v * dt).Length() > delta.Length())
      base = next;
    else
      base += m_v * dt;
  }
  // The base is kept without shake, or the next frame's spring and dead zone would react to it.
  m_posBaseLast = base;
  m_posLast = base + m_camshake->DposUpdateShake();
  transform().SetPosition(m_posLast);
}
