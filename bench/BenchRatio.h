#pragma once
// Ratios between a workload and its baseline measured in the same run: the baseline benchmark
// records its time per item, the workload's benchmark (registered after it) reports its own time
// per item divided by the baseline's as a counter.

#include <benchmark/benchmark.h>

#include <time.h>

#include <chrono>
#include <map>
#include <string>

namespace bench {

inline std::map<std::string, double>& Baselines() {
  static std::map<std::string, double> s;
  return s;
}

// The time of the parts of a benchmark that are measured, summed by hand: the thread's processor
// time for work that only computes (steady on a machine that other work shares), wall time for
// work that waits on the disk.
class Stopwatch {
 public:
  enum class Kind { Cpu, Wall };
  explicit Stopwatch(Kind kind = Kind::Cpu) : m_kind(kind) {}
  void Start() { m_t0 = Now(); }
  void Stop() { m_seconds += Now() - m_t0; }
  double seconds() const { return m_seconds; }

 private:
  double Now() const {
    if (m_kind == Kind::Wall)
      return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
  }
  Kind m_kind;
  double m_t0 = 0;
  double m_seconds = 0;
};

inline void RecordBaseline(const std::string& key, double secondsPerItem) { Baselines()[key] = secondsPerItem; }

// Sets counter "name" to secondsPerItem over the baseline's; nothing when the baseline did not run.
inline void ReportRatio(benchmark::State& state, const std::string& key, const std::string& name,
                        double secondsPerItem) {
  auto it = Baselines().find(key);
  if (it == Baselines().end() || it->second <= 0) return;
  state.counters[name] = secondsPerItem / it->second;
}

}  // namespace bench
