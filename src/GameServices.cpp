/*
 * Connects the service interfaces to the objects that implement them and registers the game's
 * component types. Install points the service slots at static objects in this unit, then registers
 * screens and the sprite loader; Uninstall clears the same slots. CreateRenderScene is a separate
 * step because it needs a running engine.
 */
#include "GameServices.h"

#include "app/sound/SoundComponents.h"
#include "combat/CombatComponents.h"
#include "world/actors/CombatActorComponents.h"
#include "engine/anim/Animator.h"
#include "engine/physics/Physics.h"
#include "render/RenderComponents.h"
#include "ui/InterfaceComponents.h"
#include "world/DepthSortingComponents.h"
#include "world/areas/GameWaaServices.h"
#include "world/bodies/BodyComponents.h"
#include "world/paths/PathComponents.h"

#include "app/GameAppServices.h"
#include "app/assets/SpriteLoader.h"
#include "combat/GameCombatServices.h"
#include "combat/GameCreatorServices.h"
#include "menus/GameMenuServices.h"
#include "render/GameRenderServices.h"
#include "script/ScriptLanguage.h"
#include "ui/UI.h"
#include "ui/dialog/GameDialogServices.h"
#include "world/areas/GameWaaServices.h"

// The combat service answers "no fight" until fights are built, and shakes the camera.

namespace GameServices {

// Templates refer to component types by name, so this has to run before a template that uses them
// is instantiated.
void RegisterComponents() {
  RegisterSoundComponents();
  engine::RegisterPhysicsComponents();
  engine::RegisterAnimationComponents();
  RegisterDepthSortingComponents();
  RegisterAreaComponents();
  RegisterBodyComponents();
  RegisterPathComponents();
  RegisterCombatActorComponents();
  RegisterInterfaceComponents();
  RegisterRenderComponents();
  RegisterCombatComponents();
  RegisterMenuComponents();
}

namespace {

// Static objects, because the slots hold plain pointers to them: they must outlive the use of each
// slot between Install and Uninstall.
ScriptLanguage s_scriptLanguage;
GameAppServices s_app;
GameWaaServices s_waa;
GameScreenServices s_screens;
GameRenderServices s_render;
GameCombatServices s_combat;
GameCreatorServices s_creator;
GameDialogServices s_dialogs;
GameMenuServices s_menus;

}  // namespace

void Install() {
  ScriptServices::Set(&s_scriptLanguage);
  AppServices::Set(&s_app);
  WaaServices::Set(&s_waa);
  ScreenServices::Set(&s_screens);
  RenderServices::Set(&s_render);
  CombatServices::Set(&s_combat);
  CreatorServices::Set(&s_creator);
  DialogServices::Set(&s_dialogs);
  MenuServices::Set(&s_menus);
  RegisterMenuScreens();
  RegisterCombatScreens();
  // Sprites named in templates are found through the game's sprite loader from the first template on.
  SpriteLoader::InstallSpriteAssets();
}

// Goes to the render object directly instead of through the RenderServices slot, so it does not
// depend on which service is installed there.
void CreateRenderScene() { s_render.EnsureScene(); }

// Keep this list matched to Install: a slot left out would go on pointing at its static object.
// Registered screens and the sprite loader are not undone here.
void Uninstall() {
  ScriptServices::Set(nullptr);
  AppServices::Set(nullptr);
  WaaServices::Set(nullptr);
  ScreenServices::Set(nullptr);
  RenderServices::Set(nullptr);
  CombatServices::Set(nullptr);
  CreatorServices::Set(nullptr);
  DialogServices::Set(nullptr);
  MenuServices::Set(nullptr);
}

}  // namespace GameServices
