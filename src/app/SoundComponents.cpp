/*
 * Binds each sound component class to the name that templates and scenes use for it. The names are
 * data, not code: renaming a class must leave its string alone, as "AudioSource" for
 * AudioSourceComponent shows.
 */
#include "app/SoundComponents.h"

#include "app/SoundPlayer.h"
#include "app/SoundSource.h"
#include "app/UIPlaySoundWhenFirstVisible.h"
#include "app/UISoundTrigger.h"
#include "engine/audio/AudioSourceComponent.h"
#include "engine/core/Reflect.h"

void RegisterSoundComponents() {
  engine::ComponentRegistry::Register<SoundPlayer>("SoundPlayer");
  engine::ComponentRegistry::Register<SoundSource>("SoundSource");
  engine::ComponentRegistry::Register<UISoundTrigger>("UISoundTrigger");
  engine::ComponentRegistry::Register<UIPlaySoundWhenFirstVisible>("UIPlaySoundWhenFirstVisible");
  engine::ComponentRegistry::Register<engine::AudioSourceComponent>("AudioSource");
}
