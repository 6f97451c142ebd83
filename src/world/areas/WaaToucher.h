#pragma once
// A touch surface of the area: an outline in its object's local plane (the floor or the back
// wall) whose touches are reported as world points. The pointer hit test that raises onTouch
// belongs to the shooting layer; the area only lays the surfaces out and listens.

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Math.h"

class WaaToucher : public engine::Component {
 public:
  bool fWall = false;
  std::vector<engine::Vec2> points;
  engine::Event<const engine::Vec3&> onTouch;
};
