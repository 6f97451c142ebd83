#pragma once
// Dresses the first avatar among its children: as the player (in the hat worn) or as the
// configuration set in the template; before the first frame, or every frame when asked, and
// then starts the entry state of the first animator among its children when it has one.

#include <string>

#include "engine/core/Component.h"
#include "world/player/PlayerAvatar.h"

class AvatarConfigurator : public engine::Component {
 public:
  // Template fields.
  bool matchThePlayer = false;
  bool alwaysUpdate = false;
  AvatarConfig avatarConfiguration;
  std::string entryAnimationState;

  // The flag is not used.
  void UpdateAvatar(bool fTriggerAnimation);

  void Start() override;
  void Update() override;
  // Template fields: "matchThePlayer", "alwaysUpdate", "entryAnimationState" and
  // "avatarConfiguration" ({"hat", "face", "leftHandSprite", "rightHandSprite" (sprite names),
  // "leftHandTemplate", "rightHandTemplate" (template names), "gender" (0-3)}).
  void Reflect(engine::Reflector& r) override;
};
