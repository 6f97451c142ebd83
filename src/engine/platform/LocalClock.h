#pragma once
// The local date and time of the wall clock, behind an interface that tests can fix. Nothing else
// in the program reads the wall clock.

#include <cstdint>

namespace engine {

struct LocalDateTime {
  int year = 1;
  int month = 1;  // 1..12
  int day = 1;    // 1..31
  int hour = 0;   // 0..23
  int minute = 0;
  int second = 0;
  int nanosecond = 0;

  // 100-nanosecond units since midnight at the start of 1 January of year 1 (proleptic Gregorian).
  int64_t Ticks() const;
};

class LocalClock {
 public:
  virtual ~LocalClock() = default;
  virtual LocalDateTime Now() = 0;

  // The installed clock, else the system's.
  static LocalClock& Instance();
  // Installs a clock (not owned); none restores the system's.
  static void SetInstance(LocalClock* clock);
};

// The system's clock in the local time zone.
class SystemLocalClock : public LocalClock {
 public:
  LocalDateTime Now() override;
};

// A clock that always tells the time it was given.
class FixedLocalClock : public LocalClock {
 public:
  explicit FixedLocalClock(LocalDateTime time = {}) : time(time) {}
  LocalDateTime Now() override { return time; }
  LocalDateTime time;
};

}  // namespace engine
