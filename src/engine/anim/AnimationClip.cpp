/*
 * Samples an animation curve at a given time, by linear interpolation or by holding the last key
 * reached.
 */
#include "engine/anim/AnimationClip.h"

namespace engine {

Vec3 AnimationCurve::SampleVec3(float time) const {
  if (keys.empty()) return {};
  // Outside the keys the nearest end value holds; nothing is extrapolated.
  if (time <= keys.front().time) return keys.front().value;
  if (time >= keys.back().time) return keys.back().value;
  for (size_t i = 1; i < keys.size(); ++i) {
    const auto& b = keys[i];
    if (time > b.time) continue;
    const auto& a = keys[i - 1];
    float span = b.time - a.time;
    // Keys at 1 s and 3 s sampled at 2.5 s give f = 0.75.
    float f = span > 0 ? (time - a.time) / span : 1.0f;
    return a.value + (b.value - a.value) * f;
  }
  return keys.back().value;
}

const AnimationCurveKey& AnimationCurve::SampleHeld(float time) const {
  // Needs at least one key. Before the first key's time, that key already applies; among keys of
  // equal time the last wins.
  const AnimationCurveKey* in = &keys.front();
  for (const auto& k : keys) {
    if (k.time > time) break;
    in = &k;
  }
  return *in;
}

}  // namespace engine
