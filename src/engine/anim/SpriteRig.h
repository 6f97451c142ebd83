#pragma once
// The root of a sprite rig (a rig of sprite renderers on a tree of objects, no skinning). Its
// flip flag asks for the rig to face the other way; late in each frame, when the flag differs
// from the mirror it applied last, the rig turns its object half a turn about its local parent's
// up axis (so a tilt about x then reads reversed: callers negate it while mirrored), reverses its
// own local depth axis (so the parts keep their order front to back) and remembers the new
// mirror.

#include "engine/core/Component.h"

namespace engine {

class SpriteRig : public Component {
 public:
  bool flip = false;

  // The mirror the rig applied last.
  bool mirrored() const { return m_fMirrored; }
  // Applies the flip flag now rather than late in the frame.
  void ApplyFlip();
  // Turns off the sprite renderers of the rig's handle controls (SpriteRigControl).
  void HideHandles();

  void LateUpdate() override;
  // Template field: "flip".
  void Reflect(Reflector& r) override;

 private:
  bool m_fMirrored = false;
};

}  // namespace engine
