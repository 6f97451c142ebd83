/*
 * Puts the six player component types into the engine's registry, each under a string equal to its
 * class name. Templates refer to a type by that string, so renaming a class here must not change
 * its string unless the templates change too.
 */
#include "world/player/PlayerComponents.h"

#include "engine/core/Reflect.h"
#include "world/player/AvatarConfigurator.h"
#include "world/player/BodyBuilderPlayer.h"
#include "world/player/FollowCamera.h"
#include "world/player/PlayerAvatar.h"
#include "world/player/PlayerController.h"
#include "world/player/PortraitBuilder.h"

void RegisterPlayerComponents() {
  engine::ComponentRegistry::Register<BodyBuilderPlayer>("BodyBuilderPlayer");
  engine::ComponentRegistry::Register<PlayerController>("PlayerController");
  engine::ComponentRegistry::Register<FollowCamera>("FollowCamera");
  engine::ComponentRegistry::Register<PlayerAvatar>("PlayerAvatar");
  engine::ComponentRegistry::Register<AvatarConfigurator>("AvatarConfigurator");
  engine::ComponentRegistry::Register<PortraitBuilder>("PortraitBuilder");
}
