#pragma once
// An animation clip: keyed values on objects below the animator's object (their local
// position, rotation as Euler degrees, scale, the sprite of their sprite renderer, their active
// flag), and events that call a handler by name on the animator's object at set times.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

enum class AnimatedProperty : int32_t { LocalPosition, LocalEulerAngles, LocalScale, Sprite, Active };

struct AnimationCurveKey {
  float time = 0;
  Vec3 value;          // the three-float properties
  std::string sprite;  // Sprite (empty: no sprite)
  bool active = true;  // Active
};

// The keys of one property of one object, by path from the animator's object ("" is itself).
// Three-float values are interpolated linearly; sprites and active flags hold from key to key.
struct AnimationCurve {
  std::string path;
  AnimatedProperty property = AnimatedProperty::LocalPosition;
  std::vector<AnimationCurveKey> keys;  // by rising time
  // The key in force at a time for held properties; the interpolated value for the others.
  Vec3 SampleVec3(float time) const;
  const AnimationCurveKey& SampleHeld(float time) const;
};

struct AnimationEvent {
  enum class Param : int32_t { None, String, Int, Float };
  float time = 0;
  std::string functionName;
  Param param = Param::None;
  std::string stringParameter;
  int32_t intParameter = 0;
  float floatParameter = 0;
};

struct AnimationClip {
  std::string name;
  float length = 1;  // seconds, above 0
  bool loop = false;
  std::vector<AnimationCurve> curves;
  std::vector<AnimationEvent> events;  // by rising time
};

}  // namespace engine
