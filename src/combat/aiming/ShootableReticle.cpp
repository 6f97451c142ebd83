/*
 * Turns held direction keys into a goal point each frame, eases the reticle toward it and, on a
 * trigger press, shoots a ray through the reticle's place on the screen. The goal is kept apart
 * from the drawn position, so input moves it at a steady speed while the picture lags behind. A
 * paused World clock hides the reticle and stops both movement and shooting.
 */
#include "combat/aiming/ShootableReticle.h"

#include <algorithm>
#include <cmath>

#include "app/ClockState.h"
#include "app/input/Controls.h"
#include "combat/shooting/Shootable.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/render/Camera.h"
#include "engine/ui/RectTransform.h"
#include "render/RenderServices.h"

void ShootableReticle::SetState(State state) {
  if (state == m_state) return;
  engine::Transform* xfm = reticle.get();
  // The first change out of Nil takes the reticle's placed position as the goal; otherwise the
  // reticle would drift off to the target's initial value. Later changes keep the goal.
  if (m_state == State::Nil && xfm) m_posTarget = xfm->localPosition();
  m_state = state;
  if (xfm) xfm->gameObject().SetActive(state == State::Visible);
}

void ShootableReticle::Update() {
  if (ClockState::IsPaused(ClockState::Clock::World)) {
    SetState(State::Hidden);
    return;
  }
  SetState(State::Visible);
  engine::Transform* xfm = reticle.get();
  if (!xfm) return;
  const Controls::InputProxy& input = Controls::player();
  engine::Vec2 d{0, 0};
  auto add = [&](Key key, engine::Vec2 dir) {
    if (input.GetKey(key)) d = d + dir;
  };
  if (useLeftStick) {
    add(Key::UI_Up, {0, 1});
    add(Key::UI_Left, {-1, 0});
    add(Key::UI_Down, {0, -1});
    add(Key::UI_Right, {1, 0});
  }
  if (useRightStick) {
    add(Key::UI_ScrollUp, {0, 1});
    add(Key::UI_ScrollLeft, {-1, 0});
    add(Key::UI_ScrollDown, {0, -1});
    add(Key::UI_ScrollRight, {1, 0});
  }
  const float dt = ClockState::Dt(ClockState::Clock::World);
  if (d.x != 0 || d.y != 0) {
    const float len = std::hypot(d.x, d.y);
    d = len < 1e-5f ? engine::Vec2{0, 0} : d * (1 / len);  // a diagonal is no faster
    m_posTarget.x += dt * d.x * reticleSpeed;
    m_posTarget.y += dt * d.y * reticleSpeed;
    if (engine::RectTransform* bounds = reticleBounds.get()) {
      // The rect and the goal are compared without conversion, so the bounds and the reticle's
      // parent need to share one coordinate space.
      const engine::Rect r = bounds->rect();
      m_posTarget.x = std::clamp(m_posTarget.x, r.x, r.x + r.width);
      m_posTarget.y = std::clamp(m_posTarget.y, r.y, r.y + r.height);
    }
  }
  // Independent of the frame rate: at 0.2, one second leaves 0.8 of the gap, and two half seconds
  // leave 0.894 * 0.894, again 0.8.
  const float k = 1 - std::pow(1 - reticleLerp, dt);
  const engine::Vec3 pos = xfm->localPosition();
  xfm->SetLocalPosition(pos + (m_posTarget - pos) * k);

  const bool fShoot = (useLeftTrigger && input.GetKeyDown(Key::UI_LeftTrigger)) ||
                      (useRightTrigger && input.GetKeyDown(Key::UI_RightTrigger));
  if (!fShoot) return;
  if (engine::Camera* camera = RenderServices::Instance().WorldCamera()) {
    // The eased position is used and not the goal, so the shot goes where the crosshair is drawn.
    const engine::Vec3 p = xfm->position();
    Shootable::ShootAt(camera->ScreenPointToRay({p.x, p.y}));
  }
}

void ShootableReticle::Reflect(engine::Reflector& r) {
  engine::Component::Reflect(r);
  r.Ref("reticle", reticle);
  r.Ref("reticleBounds", reticleBounds);
  r.Field("reticleSpeed", reticleSpeed);
  r.Field("reticleLerp", reticleLerp);
  r.Field("useLeftStick", useLeftStick);
  r.Field("useRightStick", useRightStick);
  r.Field("useLeftTrigger", useLeftTrigger);
  r.Field("useRightTrigger", useRightTrigger);
}
