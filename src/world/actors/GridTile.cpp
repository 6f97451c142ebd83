/*
 * Gives a combat grid cell's stand and attack points and shows or hides its sprite by the player's
 * grid setting.
 */
#include "world/actors/GridTile.h"

#include "data/player/MPlayer.h"
#include "engine/core/Reflect.h"
#include "engine/render/SpriteRenderer.h"

engine::Vec3 GridTile::standPosition() const { return transform().position(); }

engine::Vec3 GridTile::attackPosition() const {
  engine::Vec3 pos = standPosition();
  // The attack point is half a width toward the other side: with width 100 at x 300, a right-side
  // tile gives 250, a left one 350.
  pos.x += rightSide ? -size.x / 2 : size.x / 2;
  return pos;
}

void GridTile::RefreshGridVisibility() {
  engine::SpriteRenderer* rend = sprite.get();
  if (!rend) return;
  rend->SetEnabled(MPlayer::instance().showCombatGrid());
}

void GridTile::Reflect(engine::Reflector& r) {
  r.Field("size", size);
  r.Field("rightSide", rightSide);
  r.Ref("sprite", sprite);
}
