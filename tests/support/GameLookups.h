#pragma once
// Finding what a player aims at in the running game: the title's signs and the shooting gallery's
// targets.

#include <string>

#include "combat/GameCreatorServices.h"
#include "combat/creator/CharacterCreatorShootingGallery.h"
#include "combat/shooting/NamedShootable.h"
#include "combat/shooting/Shootable.h"
#include "engine/core/GameObject.h"
#include "render/signs/SignSwing.h"
#include "world/WaaServices.h"

namespace gametest {

// An active sign of the loaded area by its name ("new_game", "continue", ...), or null.
inline SignSwing* FindSign(const std::string& name) {
  engine::GameObject* area = WaaServices::Instance().AreaObject();
  if (!area) return nullptr;
  for (SignSwing* sign : area->GetComponentsInChildren<SignSwing>(false))
    if (sign->uiName == name) return sign;
  return nullptr;
}

// The shooting gallery while character creation shows it, or null.
inline CharacterCreatorShootingGallery* FindShootingGallery() {
  return static_cast<GameCreatorServices&>(CreatorServices::Instance()).gallery();
}

// A shown target of the gallery by its id ("female", "play", ...), or null.
inline Shootable* FindGalleryTarget(const std::string& id) {
  CharacterCreatorShootingGallery* gallery = FindShootingGallery();
  if (!gallery) return nullptr;
  for (NamedShootable* n : gallery->gameObject().GetComponentsInChildren<NamedShootable>())
    if (n->id == id && n->isActiveAndEnabled()) return n->shootable.get();
  return nullptr;
}

}  // namespace gametest
