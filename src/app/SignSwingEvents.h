#pragma once
// The event of the title area's hanging signs: raised with the sign's button name when a sign is
// shot. The signs of the render subsystem raise it; the title state listens.

#include <string>

#include "engine/core/Event.h"

struct SignSwingEvents {
  static engine::Event<const std::string&>& onHit() {
    static engine::Event<const std::string&> s_onHit;
    return s_onHit;
  }
};
