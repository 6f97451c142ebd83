/*
 * Enters the combat code in two tables keyed by name: the engine's component registry and the
 * screen table of ScreenStates. Both functions only fill in entries; a screen is made later, when
 * its name is asked for.
 */
#include "combat/CombatComponents.h"

#include "combat/actions/CombatActionButton.h"
#include "combat/actions/CombatActionGrid.h"
#include "combat/aiming/ShootableReticle.h"
#include "combat/effects/EffectsTray.h"
#include "combat/aiming/ShotReactiveProps.h"
#include "combat/aiming/TouchDetectors.h"
#include "combat/bubbles/CombatSpeechBubble.h"
#include "combat/camera/CameraCombat.h"
#include "combat/creator/CharacterCreatorShootingGallery.h"
#include "combat/creator/ShootingGalleryTargetRail.h"
#include "combat/fight/CombatManager.h"
#include "combat/fight/CombatState.h"
#include "combat/log/CombatLog.h"
#include "combat/overlays/CombatActorDisplay.h"
#include "combat/overlays/HPBar.h"
#include "combat/overlays/StatusIndicator.h"
#include "combat/overlays/StatusIndicators.h"
#include "combat/poptext/PopText.h"
#include "combat/projectiles/Projectile.h"
#include "app/states/ScreenStates.h"
#include "combat/shooting/NamedShootable.h"
#include "combat/shooting/RectShootable.h"
#include "combat/shooting/Shootable.h"
#include "engine/core/Reflect.h"

// Each string equals its class name here, but nothing ties the two together. Renaming a class
// leaves its key as it was, and a lookup by name depends on the string alone.
void RegisterCombatComponents() {
  engine::ComponentRegistry::Register<Shootable>("Shootable");
  engine::ComponentRegistry::Register<RectShootable>("RectShootable");
  engine::ComponentRegistry::Register<NamedShootable>("NamedShootable");
  engine::ComponentRegistry::Register<ShootableReticle>("ShootableReticle");
  engine::ComponentRegistry::Register<GroundTouchDetector>("GroundTouchDetector");
  engine::ComponentRegistry::Register<WallTouchDetector>("WallTouchDetector");
  // This type and the next two have no include under their own names; they come in through a
  // header that groups several types, as do the touch detectors above.
  engine::ComponentRegistry::Register<Breakable>("Breakable");
  engine::ComponentRegistry::Register<Shatterable>("Shatterable");
  engine::ComponentRegistry::Register<AnimateWhenShot>("AnimateWhenShot");
  engine::ComponentRegistry::Register<CameraCombat>("CameraCombat");
  engine::ComponentRegistry::Register<CharacterCreatorShootingGallery>("CharacterCreatorShootingGallery");
  engine::ComponentRegistry::Register<ShootingGalleryTargetRail>("ShootingGalleryTargetRail");
  engine::ComponentRegistry::Register<CombatManager>("CombatManager");
  engine::ComponentRegistry::Register<CombatActorDisplay>("CombatActorDisplay");
  engine::ComponentRegistry::Register<HPBar>("HPBar");
  engine::ComponentRegistry::Register<StatusIndicators>("StatusIndicators");
  engine::ComponentRegistry::Register<StatusIndicator>("StatusIndicator");
  engine::ComponentRegistry::Register<PopText>("PopText");
  engine::ComponentRegistry::Register<CombatSpeechBubble>("CombatSpeechBubble");
  engine::ComponentRegistry::Register<CombatLog>("CombatLog");
  engine::ComponentRegistry::Register<Projectile>("Projectile");
  engine::ComponentRegistry::Register<CombatActionButton>("CombatActionButton");
  engine::ComponentRegistry::Register<CombatActionGrid>("CombatActionGrid");
  engine::ComponentRegistry::Register<EffectsTray>("EffectsTray");
  engine::ComponentRegistry::Register<EffectTrayButton>("EffectTrayButton");
}

// ScreenStates::Reset rebuilds the table from its defaults, which drops this entry and brings back
// the plain combat state, so this has to run again after a reset. It needs no earlier setup, since
// the table builds itself on first use.
void RegisterCombatScreens() {
  // Register ignores a name that is not in the table and reports nothing, so NAME has to match an
  // existing key. The maker returns a new CombatState on each call, and the null second member
  // makes FFadeUIFirst answer false for this screen.
  ScreenStates::Register(CombatState::NAME, {[] { return std::make_shared<CombatState>(); }, nullptr});
}
