#pragma once
// The game's four clocks. Every timed behaviour reads one of them instead of the engine's frame
// time. Clocks are paused by counted requests and scaled by ratios; a clock's rate is multiplied
// by the factors of every clock after it in the order World, Dialog, Console, Realtime. The
// engine's global time scale follows the World clock.

#include <array>
#include <cstdint>

#include "engine/core/Component.h"

class ClockState : public engine::Component {
 public:
  enum class Clock : int32_t { World = 0, Dialog = 1, Console = 2, Realtime = 3 };
  static constexpr int CLOCK_COUNT = 4;

  static constexpr double MAX_DT = 0.1;
  static constexpr double NOMINAL_DT = 0.016666666666666666;
  double MINIMUM_DT = 0.0020833333333333333;

  // The single instance, created on first use on a hidden object "Clock".
  static ClockState& instance();
  static ClockState* s_cs;

  static double T(Clock clock);
  static float Dt(Clock clock);
  static double Rdt(Clock clock);
  static bool IsPaused(Clock clock);
  static void PushPause(Clock clock);
  static void PopPause(Clock clock);
  static void SetClockRatio(double ratio, Clock clock);

  // The frame step: advances every clock from the engine's unscaled frame time.
  void Update() override;
  void OnDestroy() override;

  // Exposed for tests and the developer console.
  int32_t pauseCount(Clock clock) const { return m_aCPause[Index(clock)]; }
  double realDebt() const { return m_dTRealDebt; }

 private:
  static size_t Index(Clock clock) { return static_cast<size_t>(clock); }
  void Step(double frameDt);

  std::array<double, CLOCK_COUNT> m_aT{};
  std::array<double, CLOCK_COUNT> m_adT{};
  std::array<double, CLOCK_COUNT> m_ardT{1, 1, 1, 1};
  std::array<double, CLOCK_COUNT> m_ardTCalc{1, 1, 1, 1};
  std::array<int32_t, CLOCK_COUNT> m_aCPause{};
  double m_dTRealDebt = 0;
};
