#pragma once
// Plays an interface sound from an interface event: templates bind a control's event to
// PlayUISound and set the sound.

#include "app/sound/UISound.h"
#include "engine/core/Component.h"

class UISoundTrigger : public engine::Component {
 public:
  UISound sound = UISound::NIL;

  void PlayUISound();
  void Reflect(engine::Reflector& r) override;
};
