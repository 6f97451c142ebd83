#pragma once
// One cell of a combat grid: where an actor stands on it, where it strikes from (half a cell
// toward the other side), and whether the grid picture shows (the player's combat-grid option).

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"

namespace engine {
class SpriteRenderer;
}

class GridTile : public engine::Component {
 public:
  // Template fields.
  engine::Vec2 size;       // the cell's width (x) and depth
  bool rightSide = false;  // on the right-hand grid
  engine::Ref<engine::SpriteRenderer> sprite;

  engine::Vec3 standPosition() const;
  engine::Vec3 attackPosition() const;
  // Shows the grid picture exactly when the player's show-combat-grid option is on.
  void RefreshGridVisibility();

  // Template fields: "size", "rightSide", "sprite".
  void Reflect(engine::Reflector& r) override;
};
