/*
 * Reads the system clock as local calendar fields and turns such fields into a count of
 * 100-nanosecond ticks. Instance hands out the clock set through SetInstance, or else a system
 * clock built on first use. Ticks works from the fields alone and applies no time zone.
 */
#include "engine/platform/LocalClock.h"

#include <chrono>
#include <ctime>

namespace engine {

namespace {
LocalClock*& Installed() {
  static LocalClock* installed = nullptr;
  return installed;
}

// Days from 1970-01-01 to the given civil date.
int64_t DaysFromCivil(int64_t y, int m, int d) {
  // Counts January and February as months 10 and 11 of the year before, so that a leap day ends
  // its year. For 1970-01-01, y is 1969, doy 306 and doe 135080, which gives 0.
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

constexpr int64_t DAYS_FROM_YEAR_ONE_TO_1970 = 719162;
constexpr int64_t TICKS_PER_SECOND = 10'000'000;
}  // namespace

int64_t LocalDateTime::Ticks() const {
  int64_t days = DaysFromCivil(year, month, day) + DAYS_FROM_YEAR_ONE_TO_1970;
  int64_t seconds = days * 86400 + hour * 3600 + minute * 60 + second;
  return seconds * TICKS_PER_SECOND + nanosecond / 100;
}

LocalClock& LocalClock::Instance() {
  static SystemLocalClock system;
  LocalClock* installed = Installed();
  return installed ? *installed : system;
}

void LocalClock::SetInstance(LocalClock* clock) { Installed() = clock; }

LocalDateTime SystemLocalClock::Now() {
  auto now = std::chrono::system_clock::now();
  auto sinceEpoch = now.time_since_epoch();
  auto secs = std::chrono::duration_cast<std::chrono::seconds>(sinceEpoch);
  auto nanos = std::chrono::duration_cast<std::chrono::nanoseconds>(sinceEpoch - secs).count();
  // The cast to seconds truncates towards zero, so a time before 1970 leaves a negative remainder:
  // -0.25 s becomes second -1 plus 750,000,000 ns.
  if (nanos < 0) {
    secs -= std::chrono::seconds(1);
    nanos += 1'000'000'000;
  }
  std::time_t t = static_cast<std::time_t>(secs.count());
  std::tm local{};
  localtime_r(&t, &local);
  LocalDateTime result;
  result.year = local.tm_year + 1900;
  result.month = local.tm_mon + 1;
  result.day = local.tm_mday;
  result.hour = local.tm_hour;
  result.minute = local.tm_min;
  result.second = local.tm_sec;
  result.nanosecond = static_cast<int>(nanos);
  return result;
}

}  // namespace engine
