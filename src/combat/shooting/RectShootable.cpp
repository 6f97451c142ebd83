/*
 * Each update writes the interface rectangle's corners into a reused four-point array and hands it
 * to SetPoly, which also recomputes the bounds.
 */
#include "combat/shooting/RectShootable.h"

#include "engine/core/GameObject.h"
#include "engine/ui/RectTransform.h"

void RectShootable::Update() {
  auto* rt = GetComponent<engine::RectTransform>();
  if (!rt) return;
  const engine::Rect r = rt->rect();
  if (!aPos || aPos->size() != 4) aPos = std::make_shared<std::vector<engine::Vec2>>(4);
  (*aPos)[0] = {r.x, r.y};
  (*aPos)[1] = {r.xMax(), r.y};
  (*aPos)[2] = {r.xMax(), r.yMax()};
  (*aPos)[3] = {r.x, r.yMax()};
  SetPoly(aPos);
}
