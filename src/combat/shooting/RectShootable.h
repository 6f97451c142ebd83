#pragma once
// A shape that follows its interface rectangle: each frame the rectangle's four corners become the
// polygon (instead of the pointer test of plain shapes).

#include <memory>
#include <vector>

#include "combat/shooting/Shootable.h"

class RectShootable : public Shootable {
 public:
  // The rectangle's corners, made once and reused.
  Points aPos = std::make_shared<std::vector<engine::Vec2>>(4);

  RectShootable() { safeDistance = -1; }
  void Update() override;
};
