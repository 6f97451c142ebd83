#pragma once
// Rows of stuff: RowOfStuff is a quadratic Bézier curve through three local points, and a
// StuffSpawner lines random copies of its templates along every row on its object and below, at
// random spacing, each turned along the curve. The distance left over at the end of a row
// carries into the next.

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

class RowOfStuff : public engine::Component {
 public:
  static constexpr float TANGENT_DU = 0.01f;

  engine::Vec3 pos0, pos1, pos2;

  // The length of the control polygon, used as the row's length.
  float length() const;
  // The local curve point at u clamped to [0, 1].
  engine::Vec3 PosLocalFromU(float u) const;
  engine::Vec3 PosFromU(float u) const;
  // The unit world direction of the curve at u; zero where the curve does not move.
  engine::Vec3 TangentFromU(float u) const;
  void PosAndTangentFromU(float u, engine::Vec3& pos, engine::Vec3& tangent) const;

  void Reflect(engine::Reflector& r) override;
};

class StuffSpawner : public engine::Component {
 public:
  // The names of the templates to copy.
  std::vector<std::string> stuff;
  engine::Vec2 distanceStep{0, 1};

  void Start() override;
  void Reflect(engine::Reflector& r) override;
};
