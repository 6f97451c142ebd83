/*
 * Hands one configuration to the child avatar, built from the worn gear or taken from the template
 * fields, then asks the child animator for the entry state. Start does this once; while
 * alwaysUpdate is set, Update repeats it each frame, so gear changed later reaches the avatar too.
 */
#include "world/player/AvatarConfigurator.h"

#include "engine/anim/Animator.h"
#include "engine/core/Reflect.h"
#include "engine/core/Template.h"
#include "engine/render/RenderReflect.h"

void AvatarConfigurator::Reflect(engine::Reflector& r) {
  r.Field("matchThePlayer", matchThePlayer);
  r.Field("alwaysUpdate", alwaysUpdate);
  r.Field("entryAnimationState", entryAnimationState);
  r.Struct("avatarConfiguration", avatarConfiguration, [](engine::Reflector& r, AvatarConfig& c) {
    r.Asset("hat", c.hat);
    r.Asset("face", c.face);
    r.Asset("leftHandSprite", c.leftHandSprite);
    r.Asset("rightHandSprite", c.rightHandSprite);
    r.Asset("leftHandTemplate", c.leftHandTemplate);
    r.Asset("rightHandTemplate", c.rightHandTemplate);
    r.Field("gender", c.gender);
  });
}

void AvatarConfigurator::Start() { UpdateAvatar(false); }

void AvatarConfigurator::Update() {
  if (alwaysUpdate) UpdateAvatar(false);
}

void AvatarConfigurator::UpdateAvatar(bool) {
  if (PlayerAvatar* avatar = GetComponentInChildren<PlayerAvatar>(true))
    avatar->config(matchThePlayer ? PlayerAvatar::configPlayer() : avatarConfiguration);
  if (entryAnimationState.empty()) return;
  engine::Animator* animator = GetComponentInChildren<engine::Animator>(true);
  if (!animator) return;
  const int32_t hash = engine::Animator::StringToHash(entryAnimationState);
  // The state is looked up in layer 0 first, so a name missing there leaves the animator as it
  // was.
  if (animator->HasState(0, hash)) animator->Play(hash);
}
