/*
 * Keeps a running sum beside a queue of frame times, so an update gets the mean rate without
 * walking the queue.
 */
#include "app/FpsReporter.h"

#include <cstdio>

#include "app/ClockState.h"
#include "engine/core/Reflect.h"

void FpsReporter::Update() {
  if (history < 1) history = 1;
  // Makes room before the push, so a history of 10 leaves ten times, even after history was
  // lowered.
  while (static_cast<int>(m_aryDt.size()) >= history) {
    m_dTSum -= m_aryDt.front();
    m_aryDt.pop_front();
  }
  float dT = ClockState::Dt(ClockState::Clock::Realtime);
  m_aryDt.push_back(dT);
  m_dTSum += dT;
  if (!displayText) return;
  double fps = m_dTSum > 0 ? static_cast<double>(m_aryDt.size()) / static_cast<double>(m_dTSum) : 0.0;
  char buf[64];
  std::snprintf(buf, sizeof buf, "fps: %.2f", fps);  // digits and '.' only: no locale dependence
  m_strLast = buf;
  displayText(m_strLast);
}

void FpsReporter::Reflect(engine::Reflector& r) { r.Field("history", history); }
