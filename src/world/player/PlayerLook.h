#pragma once
// What the player's body, avatar and portrait share: the gender a figure is drawn as, which gear
// slot a part shows, and the face picture of an expression.

#include <cstdint>
#include <memory>
#include <string>

#include "data/player/Gender.h"

namespace engine {
class GameObject;
class Sprite;
}  // namespace engine

// Gender::Player takes the player record's gender (1 or 2).

struct EquippedItem {
  std::string name;      // the gear slot
  std::string bodyPart;  // the part that shows it
  bool combatOnly = false;
};

// The player record's gender as a Gender (whatever number it holds).
Gender PlayerGender();

// The face of an expression from the local sprite folder: the cowgirl template for Cowgirl, the
// cowboy one for Cowboy and Player, none for Dunno. The expression is unescaped and trimmed and
// put in place of "{0}".
std::shared_ptr<engine::Sprite> SprFaceFromTemplates(const std::string& cowboyTemplate,
                                                     const std::string& cowgirlTemplate,
                                                     const std::string& expression, Gender gender);
