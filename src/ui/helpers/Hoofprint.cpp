/*
 * Animates hoofprint images on the Dialog clock and destroys their objects once they have faded
 * out. FadeAway only records the start time, duration and colour; StepFadeAway, called from each
 * variant's Update, does the fading. The variants add a random turn and spin, a delayed fade, or a
 * breathing alpha around that shared step.
 */
#include "ui/helpers/Hoofprint.h"

#include <algorithm>

#include "app/ClockState.h"
#include "engine/Random.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/core/Transform.h"
#include "engine/ui/Image.h"

namespace {
double Now() { return ClockState::T(ClockState::Clock::Dialog); }
// A uniform value in [lo, hi] (both included).
float Between(float lo, float hi) { return engine::Random::Range(lo, hi); }
}  // namespace

engine::Image* Hoofprint::image() {
  // The search, inactive children included, runs once, and its result is kept even when nothing
  // was found.
  if (!m_fImageLooked) {
    m_fImageLooked = true;
    m_image = gameObject().GetComponentInChildren<engine::Image>(true);
  }
  return m_image.get();
}

void Hoofprint::FadeAway(float dT) {
  // A second call is ignored, so it can neither restart a running fade nor change its length.
  if (m_fFadingAway) return;
  m_fFadingAway = true;
  if (engine::Image* img = image()) m_colBaseFadeAway = img->color();
  m_tStartFadeAway = Now();
  // A negative duration selects fadeAwayTime; zero is kept and ends the fade almost at once.
  m_dTFade = dT < 0 ? fadeAwayTime : dT;
}

engine::Color Hoofprint::ColFade() {
  engine::Color c = m_colBaseFadeAway;
  double u = 1 - (Now() - m_tStartFadeAway) / std::max(m_dTFade, 0.000001f);
  c.a *= static_cast<float>(std::clamp(u, 0.0, 1.0));
  return c;
}

void Hoofprint::StepFadeAway() {
  // A negative start time means that no fade has begun.
  if (m_tStartFadeAway < 0) return;
  engine::Image* img = image();
  if (!img) return;
  // The qualified name selects the base fade even for HoofprintPale, whose own ColFade breathes
  // and would not run down steadily to zero.
  engine::Color c = Hoofprint::ColFade();
  img->SetColor(c);
  if (c.a <= 0) engine::Destroy(&gameObject());
}

void Hoofprint::Update() { StepFadeAway(); }

void Hoofprint::Reflect(engine::Reflector& r) { r.Field("fadeAwayTime", fadeAwayTime); }

// Crazy: turned at random, and sometimes spinning.

void HoofprintCrazy::SetAngle(float deg) {
  engine::Transform* xfm = hoofprintTransform.get();
  if (!xfm) return;
  engine::Vec3 e = xfm->localEulerAngles();
  xfm->SetLocalEulerAngles({e.x, e.y, deg});
}

void HoofprintCrazy::Start() {
  m_fSpin = Between(0, 1) < spinProbability;
  m_wSpin = Between(spinRateRange.x, spinRateRange.y);
  // The ranges give sizes, and a separate draw picks the direction, so either way round is equally
  // likely.
  if (Between(-1, 1) < 0) m_wSpin = -m_wSpin;
  float angle = Between(startAngleRange.x, startAngleRange.y);
  if (Between(-1, 1) < 0) angle = -angle;
  SetAngle(angle);
}

void HoofprintCrazy::Update() {
  StepFadeAway();
  if (!m_fSpin) return;
  if (engine::Transform* xfm = hoofprintTransform.get())
    SetAngle(xfm->localEulerAngles().z + ClockState::Dt(ClockState::Clock::Dialog) * m_wSpin);
}

void HoofprintCrazy::Reflect(engine::Reflector& r) {
  Hoofprint::Reflect(r);
  r.Ref("hoofprintTransform", hoofprintTransform);
  r.Field("startAngleRange", startAngleRange);
  r.Field("spinProbability", spinProbability);
  r.Field("spinRateRange", spinRateRange);
}

// Dark: stays a moment, then fades away by itself.

void HoofprintDark::Awake() { m_tTriggerFade = Now() + Between(fadeDelayMin, fadeDelayMax); }

void HoofprintDark::Update() {
  if (m_tTriggerFade >= 0 && Now() >= m_tTriggerFade) {
    // Clearing the trigger time makes this branch run once; StepFadeAway below then starts the
    // fade in the same frame.
    m_tTriggerFade = -1;
    FadeAway(-1);
  }
  StepFadeAway();
}

void HoofprintDark::Reflect(engine::Reflector& r) {
  Hoofprint::Reflect(r);
  r.Field("fadeDelayMin", fadeDelayMin);
  r.Field("fadeDelayMax", fadeDelayMax);
}

// Pale: breathes until it fades away, and fades from the colour it had then.

void HoofprintPale::Awake() {
  if (engine::Image* img = image()) m_colBase = img->color();
  m_tStartFade = Now() + Between(fadeDelayMin, fadeDelayMax);
  m_fFadeOut = true;
}

// Each phase fades for fadeTime, after a random wait. With a start of 10, a fadeTime of 2 and a
// drawn delay of 3, the next phase starts at 15. The loop runs through several phases if much time
// has passed.
engine::Color HoofprintPale::ColBreathe() {
  double now = Now();
  while (now > m_tStartFade + fadeTime) {
    float step = fadeTime + Between(fadeDelayMin, fadeDelayMax);
    // Phases that take no time would never catch up: start the next one now.
    if (!(step > 0)) {
      m_tStartFade = now;
      m_fFadeOut = !m_fFadeOut;
      break;
    }
    m_tStartFade += step;
    m_fFadeOut = !m_fFadeOut;
  }
  // Before the phase starts the clamp holds this at 0. As the direction has already flipped, the
  // alpha rests at the previous phase's end value and does not jump.
  float d = static_cast<float>(std::clamp((now - m_tStartFade) / std::max(fadeTime, 0.000001f), 0.0, 1.0));
  if (m_fFadeOut) d = 1 - d;
  engine::Color c = m_colBase;
  float a = m_colBase.a;
  // With a base alpha of 1 and a fadeDelta of 0.4, the alpha moves between 1 and 0.6.
  c.a = a * ((a - fadeDelta) + d * fadeDelta);
  return c;
}

engine::Color HoofprintPale::ColFade() { return ColBreathe(); }

void HoofprintPale::Update() {
  StepFadeAway();
  // Breathing must stop here, or it would overwrite the colour that StepFadeAway has just set.
  if (fadingAway()) return;
  if (engine::Image* img = image()) img->SetColor(ColBreathe());
}

void HoofprintPale::Reflect(engine::Reflector& r) {
  Hoofprint::Reflect(r);
  r.Field("fadeDelayMin", fadeDelayMin);
  r.Field("fadeDelayMax", fadeDelayMax);
  r.Field("fadeTime", fadeTime);
  r.Field("fadeDelta", fadeDelta);
}
