#pragma once
// Ratios between a workload and its baseline measured in the same run: the baseline benchmark
// records its time per item, the workload's benchmark (registered after it) reports its own time
// per item divided by the baseline's as a counter.

#include <benchmark/benchmark.h>

#include <chrono>
#include <map>
#include <string>

namespace bench {

inline std::map<std::string, double>& Baselines() {
  static std::map<std::string, double> s;
  return s;
}

// Wall time of the parts of a benchmark that are measured, summed by hand.
class Stopwatch {
 public:
  void Start() { m_t0 = std::chrono::steady_clock::now(); }
  void Stop() { m_seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - m_t0).count(); }
  double seconds() const { return m_seconds; }

 private:
  std::chrono::steady_clock::time_point m_t0;
  double m_seconds = 0;
};

inline void RecordBaseline(const std::string& key, double secondsPerItem) { Baselines()[key] = secondsPerItem; }

// Sets counter "name" to secondsPerItem over the baseline's; nothing when the baseline did not run.
inline void ReportRatio(benchmark::State& state, const std::string& key, const std::string& name, double secondsPerItem) {
  auto it = Baselines().find(key);
  if (it == Baselines().end() || it->second <= 0) return;
  state.counters[name] = secondsPerItem / it->second;
}

}  // namespace bench
