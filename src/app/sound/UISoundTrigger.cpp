/*
 * Forwards a bound interface event to the shared sound player, passing on whichever sound the
 * template set.
 */
#include "app/sound/UISoundTrigger.h"

#include "app/sound/SoundPlayer.h"
#include "engine/core/Reflect.h"

void UISoundTrigger::PlayUISound() { SoundPlayer::instance()->PlayUISound(sound); }

void UISoundTrigger::Reflect(engine::Reflector& r) {
  Component::Reflect(r);
  r.Field("sound", sound);
  r.Handler("PlayUISound", &UISoundTrigger::PlayUISound);
}
