#pragma once
// The options screen's change event: raised when an option that other parts follow changes (the
// rumble toggle and every game-option toggle). The rumble facade listens to it.

#include "engine/core/Event.h"

class Options {
 public:
  static engine::Event<>& onOptionsChanged() {
    static engine::Event<> s_onOptionsChanged;
    return s_onOptionsChanged;
  }
};
