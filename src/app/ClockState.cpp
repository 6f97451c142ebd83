/*
 * Turns the engine's frame time into four clocks. Update passes it to Step, which limits it, works
 * out a rate per clock and adds to the totals the static getters read. Pauses and ratios set
 * between frames take effect at the next Step, so IsPaused shows a new pause only then.
 */
#include "app/ClockState.h"

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"

ClockState* ClockState::s_cs = nullptr;

ClockState& ClockState::instance() {
  if (!s_cs) {
    engine::GameObject* go = engine::GameObject::Create("Clock");
    s_cs = go->AddComponent<ClockState>();
  }
  return *s_cs;
}

void ClockState::OnDestroy() {
  if (s_cs == this) s_cs = nullptr;
}

double ClockState::T(Clock clock) { return instance().m_aT[Index(clock)]; }

float ClockState::Dt(Clock clock) { return static_cast<float>(instance().m_adT[Index(clock)]); }

double ClockState::Rdt(Clock clock) { return instance().m_ardTCalc[Index(clock)]; }

bool ClockState::IsPaused(Clock clock) { return Rdt(clock) <= 1e-8; }

void ClockState::PushPause(Clock clock) { ++instance().m_aCPause[Index(clock)]; }

void ClockState::PopPause(Clock clock) { --instance().m_aCPause[Index(clock)]; }

void ClockState::SetClockRatio(double ratio, Clock clock) { instance().m_ardT[Index(clock)] = ratio; }

void ClockState::Update() {
  // The engine's frame time is read in single precision.
  Step(static_cast<double>(static_cast<float>(engine::Time::unscaledDeltaTime())));
}

void ClockState::Step(double frameDt) {
  double dt = frameDt - m_dTRealDebt;
  // Time added to reach the minimum is owed and taken from the next frame: 0.001 s runs as about
  // 0.00208 and leaves about 0.00108.
  if (dt < MINIMUM_DT) {
    m_dTRealDebt = MINIMUM_DT - (dt < 0 ? 0 : dt);
    dt = MINIMUM_DT;
  } else {
    m_dTRealDebt = 0;
  }
  // A 2 s stall advances by a single 1/60 s frame.
  if (dt > MAX_DT) dt = NOMINAL_DT;
  double rate = 1;
  // Runs from Realtime down to World, so pausing Console also stops Dialog and World.
  for (int i = CLOCK_COUNT - 1; i >= 0; --i) {
    size_t c = static_cast<size_t>(i);
    rate *= m_aCPause[c] > 0 ? 0.0 : m_ardT[c];
    m_adT[c] = dt * rate;
    m_aT[c] += m_adT[c];
    m_ardTCalc[c] = rate;
  }
  engine::Time::SetTimeScale(static_cast<float>(m_ardTCalc[Index(Clock::World)]));
}
