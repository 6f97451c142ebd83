/*
 * Turns fade requests into the opacity of a canvas group. Each Update picks a direction from the
 * push and tick counts, then sets alpha from the time since m_tState, so the speed does not depend
 * on the frame rate. State changes go through SetState, which restarts that time. The fade calls,
 * isOn and isOff first run EnsureSetUp, so they also work before Awake.
 */
#include "render/Fader.h"

#include <algorithm>

#include "app/ClockState.h"
#include "engine/Log.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"

namespace {
double Now() { return ClockState::T(ClockState::Clock::Realtime); }
}  // namespace

FadeState* FadeState::s_fs = nullptr;

void Fader::Awake() { EnsureSetUp(); }

void Fader::Reflect(engine::Reflector& r) {
  r.Field("fadeTime", fadeTime);
  r.Field("startOn", startOn);
}

void Fader::EnsureSetUp() {
  if (m_state != State::Nil) return;
  m_cgroup = GetComponent<engine::CanvasGroup>();
  m_graphic = GetComponent<engine::Graphic>();
  SetState(startOn ? State::On : State::Off);
}

// Passing through float gives the same rounding as Update's e, so both agree on how far a fade has
// come.
double Fader::Elapsed() const { return static_cast<double>(static_cast<float>(Now() - m_tState)); }

float Fader::opacity() const { return m_cgroup ? m_cgroup->alpha : 0.0f; }

bool Fader::coversFully() const {
  if (!m_cgroup || !m_graphic || !m_cgroup->enabled() || m_cgroup->alpha < 1.0f) return false;
  if (!m_graphic->isActiveAndEnabled() || m_graphic->blendMode() != engine::BlendMode::Blend) return false;
  const engine::Canvas* canvas = m_graphic->canvas();
  return canvas && canvas->isActiveAndEnabled() && m_graphic->color().a >= 1.0f && m_graphic->tint().a >= 1.0f;
}

// A fresh On counts only once a later Update has settled it; a fade off less than 0.01 seconds old
// still counts as on.
bool Fader::isOn() {
  EnsureSetUp();
  return (m_state == State::On && m_fSettled) || (m_state == State::OnToOff && Elapsed() < 0.01);
}

bool Fader::isOff() {
  EnsureSetUp();
  return (m_state == State::Off && m_fSettled) || (m_state == State::OffToOn && Elapsed() < 0.01);
}

void Fader::Pop() {
  if (m_cFade <= 0) {
    m_cFade = 0;
    engine::Log::Error("Tried to pop fader " + name() + " when it hasn't been pushed!");
    return;
  }
  --m_cFade;
}

void Fader::FadeForTicks(int n) { m_cTickFade = std::max(m_cTickFade, n); }

// The counts stay as they are, so with no request out the next Update starts to fade off.
void Fader::HideImmediately() {
  EnsureSetUp();
  SetState(State::On);
}

void Fader::ShowImmediately() {
  EnsureSetUp();
  SetState(State::Off);
}

void Fader::SetState(State s) {
  if (s == m_state) return;
  // Tests the old state, so it must come before m_state is overwritten: Off disabled the graphic,
  // and leaving Off has to enable it again.
  if (m_state == State::Off && m_graphic) m_graphic->SetEnabled(true);
  m_state = s;
  m_tState = Now();
  m_fSettled = false;
  switch (s) {
    case State::Off:
      if (m_cgroup) {
        m_cgroup->alpha = 0;
        m_cgroup->blocksRaycasts = false;
      }
      if (m_graphic) m_graphic->SetEnabled(false);
      break;
    case State::On:
      if (m_cgroup) {
        m_cgroup->alpha = 1;
        m_cgroup->blocksRaycasts = true;
      }
      break;
    case State::OffToOn:
    case State::OnToOff:
      if (m_cgroup) m_cgroup->blocksRaycasts = true;
      break;
    case State::Nil:
      break;
  }
}

void Fader::Reverse(State s) {
  // A fade that ran past its time (its frame step not yet taken) reverses from full, not beyond.
  double elapsed = std::min(Elapsed(), static_cast<double>(fadeTime));
  SetState(s);
  // Moves the start back so that alpha does not jump: with fadeTime 0.1, a fade on reversed after
  // 0.03 seconds (alpha 0.3) starts the fade off at 0.07, where 1 - 0.7 is again 0.3.
  m_tState += elapsed - static_cast<double>(fadeTime);
}

void Fader::FadeOn() {
  EnsureSetUp();
  if (m_state == State::Off) SetState(State::OffToOn);
  else if (m_state == State::OnToOff) Reverse(State::OffToOn);
}

void Fader::FadeOff() {
  EnsureSetUp();
  if (m_state == State::On) SetState(State::OnToOff);
  else if (m_state == State::OffToOn) Reverse(State::OnToOff);
}

void Fader::Update() {
  EnsureSetUp();
  if (m_cFade > 0 || m_cTickFade > 0) FadeOn();
  else FadeOff();
  if (m_cTickFade > 0) --m_cTickFade;
  float e = static_cast<float>(Now() - m_tState);
  switch (m_state) {
    case State::OffToOn:
      // A fadeTime of 0 ends the fade here, before the division below is reached.
      if (e >= fadeTime) SetState(State::On);
      else if (m_cgroup) m_cgroup->alpha = e / fadeTime;
      break;
    case State::OnToOff:
      if (e >= fadeTime) SetState(State::Off);
      else if (m_cgroup) m_cgroup->alpha = 1 - e / fadeTime;
      break;
    case State::On:
    case State::Off:
      m_fSettled = true;
      break;
    case State::Nil:
      break;
  }
}

bool FadeState::isWorldVisible() {
  for (Fader* f : {s_fs->worldFader, s_fs->uiFader})
    if (f && !f->isOff()) return false;
  return true;
}
