/*
 * Turns one uniform unit value into integers and floats of a requested range. The value comes from
 * the installed source or else from a seeded Mersenne Twister, both held in one state created on
 * first use.
 */
#include "engine/Random.h"

#include <random>
#include "engine/core/Resets.h"

namespace {
const bool s_registeredReset = engine::Resets::Register(&engine::Random::Reset);
}  // namespace

namespace engine {

namespace {
struct State {
  std::mt19937_64 generator{std::random_device{}()};
  Random::Source source;
};
State& TheState() {
  static State state;
  return state;
}
double Unit() {
  State& s = TheState();
  // While a source is installed the generator does not advance, and its seed has no influence.
  if (s.source) return s.source();
  return std::uniform_real_distribution<double>(0.0, 1.0)(s.generator);
}
}  // namespace

int Random::Range(int minInclusive, int maxExclusive) {
  // An empty or reversed range returns its lower bound and draws nothing.
  if (maxExclusive <= minInclusive) return minInclusive;
  // Subtracting as doubles avoids int overflow for ranges such as INT_MIN to INT_MAX.
  double span = static_cast<double>(maxExclusive) - static_cast<double>(minInclusive);
  // For Range(2, 5) the span is 3; a unit value of 0.7 gives 2.1, so offset 2 and result 4.
  auto offset = static_cast<long long>(Unit() * span);
  // A source that returns 1.0 would otherwise yield the excluded upper bound.
  if (offset >= static_cast<long long>(span)) offset = static_cast<long long>(span) - 1;
  return static_cast<int>(minInclusive + offset);
}

float Random::Range(float minInclusive, float maxInclusive) {
  return minInclusive + static_cast<float>(Unit()) * (maxInclusive - minInclusive);
}

// Rounding to float can turn a double just below 1 into 1.0f.
float Random::value() { return static_cast<float>(Unit()); }

void Random::InitState(uint64_t seed) { TheState().generator.seed(seed); }

void Random::SetSource(Source source) { TheState().source = std::move(source); }

void Random::Reset() {
  TheState().source = nullptr;
  TheState().generator.seed(std::random_device{}());
}

}  // namespace engine
