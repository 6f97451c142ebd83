/*
 * Converts a control's kind to a word for templates and back to the enum.
 */
#include "engine/anim/SpriteRigControl.h"

#include "engine/Log.h"
#include "engine/core/Reflect.h"

namespace engine {

void SpriteRigControl::Reflect(Reflector& r) {
  Component::Reflect(r);
  static const char* const names[] = {"global", "bone", "spline", "parent", "handle"};
  // The enum value indexes names, so the words must keep the order of Kind. An unknown word leaves
  // kind unchanged.
  std::string text = names[static_cast<int>(kind)];
  r.Field("kind", text);
  for (int i = 0; i < 5; ++i)
    if (text == names[i]) {
      kind = static_cast<Kind>(i);
      return;
    }
  Log::Warning("Unknown rig control kind [" + text + "]");
}

}  // namespace engine
