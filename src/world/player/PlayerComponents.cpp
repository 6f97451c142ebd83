#include "world/player/PlayerComponents.h"

#include "engine/core/Reflect.h"
#include "world/player/BodyBuilderPlayer.h"
#include "world/player/FollowCamera.h"
#include "world/player/PlayerAvatar.h"
#include "world/player/PlayerController.h"

void RegisterPlayerComponents() {
  engine::ComponentRegistry::Register<BodyBuilderPlayer>("BodyBuilderPlayer");
  engine::ComponentRegistry::Register<PlayerController>("PlayerController");
  engine::ComponentRegistry::Register<FollowCamera>("FollowCamera");
  engine::ComponentRegistry::Register<PlayerAvatar>("PlayerAvatar");
}
