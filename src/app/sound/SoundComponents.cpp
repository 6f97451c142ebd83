/*
 * Ties each sound component class to the string that templates and scenes use to create it. It
 * must run before any of them is loaded, and changing a string breaks the data that names it.
 */
#include "app/sound/SoundComponents.h"

#include "app/sound/SoundPlayer.h"
#include "app/sound/SoundSource.h"
#include "app/sound/UIPlaySoundWhenFirstVisible.h"
#include "app/sound/UISoundTrigger.h"
#include "engine/audio/AudioSourceComponent.h"
#include "engine/core/Reflect.h"

void RegisterSoundComponents() {
  engine::ComponentRegistry::Register<SoundPlayer>("SoundPlayer");
  engine::ComponentRegistry::Register<SoundSource>("SoundSource");
  engine::ComponentRegistry::Register<UISoundTrigger>("UISoundTrigger");
  engine::ComponentRegistry::Register<UIPlaySoundWhenFirstVisible>("UIPlaySoundWhenFirstVisible");
  engine::ComponentRegistry::Register<engine::AudioSourceComponent>("AudioSource");
}
