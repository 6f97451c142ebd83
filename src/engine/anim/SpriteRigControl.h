#pragma once
// Marks an object of a sprite rig as one of the rig's control parts. Global controls carry the
// rig's facing (see SpriteRig); bones, splines and parent controls are hidden helpers of the rig
// that measurements of its sprites skip; handles are the pickable markers of the controls, which
// the game hides.

#include <cstdint>

#include "engine/core/Component.h"

namespace engine {

class SpriteRigControl : public Component {
 public:
  enum class Kind : int32_t { Global, Bone, Spline, ParentControl, Handle };
  Kind kind = Kind::Bone;

  // A hidden helper part: a bone, a spline or a parent control.
  bool isControlPart() const { return kind == Kind::Bone || kind == Kind::Spline || kind == Kind::ParentControl; }
  bool isHandle() const { return kind == Kind::Handle; }

  // Template field: "kind" ("global", "bone", "spline", "parent" or "handle").
  void Reflect(Reflector& r) override;
};

}  // namespace engine
