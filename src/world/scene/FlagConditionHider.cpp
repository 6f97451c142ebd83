/*
 * Compares the flag with hideIfTrue once, at creation; a later change of the flag neither hides
 * the object nor brings it back.
 */
#include "world/scene/FlagConditionHider.h"

#include "data/player/MPlayer.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"

void FlagConditionHider::Awake() {
  if (MPlayer::instance().GetBool(flag) == hideIfTrue) gameObject().SetActive(false);
}

void FlagConditionHider::Reflect(engine::Reflector& r) {
  r.Field("flag", flag);
  r.Field("hideIfTrue", hideIfTrue);
}
