#pragma once
// The platform's uniform random source. Integer ranges exclude the upper bound, float ranges
// include both ends. Tests fix the seed or install their own source.

#include <cstdint>
#include <functional>

namespace engine {

class Random {
 public:
  // A source returns a uniform value in [0, 1).
  using Source = std::function<double()>;

  static int Range(int minInclusive, int maxExclusive);
  static float Range(float minInclusive, float maxInclusive);
  static float value();  // in [0, 1]

  static void InitState(uint64_t seed);
  static void SetSource(Source source);  // empty restores the seeded generator
  static void Reset();
};

}  // namespace engine
