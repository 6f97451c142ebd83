#pragma once
// Finding what a player aims at in the running game (the title's signs and the shooting gallery's
// targets), and where the game stands: its states and whether an area is ready.

#include <string>

#include "app/Gulchward.h"
#include "app/states/GameState.h"
#include "combat/GameCreatorServices.h"
#include "combat/creator/CharacterCreatorShootingGallery.h"
#include "combat/shooting/NamedShootable.h"
#include "combat/shooting/Shootable.h"
#include "engine/core/GameObject.h"
#include "render/RenderServices.h"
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

// The name of the top game state, empty without one.
inline std::string TopState() {
  GameState* top = Gulchward::instance ? Gulchward::instance->state_machine().state() : nullptr;
  return top ? top->name : std::string();
}

// The state stack, bottom first, joined by spaces.
inline std::string StateStack() {
  std::string out;
  if (!Gulchward::instance) return out;
  for (const auto& s : Gulchward::instance->state_machine().states()) out += (out.empty() ? "" : " ") + s->name;
  return out;
}

// The area is loaded, no load is coming and no fade runs.
inline bool FAreaReadyNow(const std::string& waaid) {
  WaaServices& waa = WaaServices::Instance();
  return waa.FExists() && !waa.FIsLoadingOrGoingToLoad() && waa.Waaid() == waaid && !RenderServices::Instance().FIsFading();
}

}  // namespace gametest
