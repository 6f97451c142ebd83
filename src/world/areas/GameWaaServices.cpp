/*
 * Answers questions about the area from the current Waa, which is looked up through Waa::instance
 * on each call and not kept here. Where the area, the player or a component is missing, the caller
 * gets a plain fallback such as null, false, an empty text or nullopt, or the call does nothing.
 * Teleport requests and post-transition scripts go to Waa's statics, so they can be left while no
 * area object exists. Calls that take a GameObject find the component on it first and then act on
 * that component. RegisterAreaComponents must run before templates that name these types are
 * built.
 */
#include "world/areas/GameWaaServices.h"

#include "world/DepthSortingElement.h"
#include "world/DepthSortingManager.h"
#include "world/SelfDepthSorter.h"
#include "engine/render/RenderComponent.h"

#include "app/WorldTrackers.h"
#include "engine/core/GameObject.h"
#include "world/player/AvatarConfigurator.h"
#include "world/player/PlayerAvatar.h"
#include "world/player/PortraitBuilder.h"
#include "engine/core/Reflect.h"
#include "world/DepthSortingElement.h"
#include "world/actors/Actor.h"
#include "world/actors/GridTile.h"
#include "world/areas/Waa.h"
#include "world/bodies/BodyBuilder.h"
#include "world/areas/WaaPlayer.h"
#include "world/areas/WaaToucher.h"
#include "world/commands/WorldCommands.h"
#include "world/elements/Element.h"
#include "world/scene/ConditionalPrefabs.h"
#include "world/scene/DarknessAnimatorChecker.h"
#include "world/scene/FlagConditionHider.h"
#include "world/scene/FollowerTransform.h"
#include "world/scene/PrefabView.h"
#include "world/scene/Rotator.h"
#include "world/scene/WorldInteraction.h"
#include "world/scene/WorldOverlay.h"

// Tells only that an area object exists; its record may still be loading. ElementObject and
// ElementParent ask isLoaded() as well for that reason.
bool GameWaaServices::FExists() { return Waa::instance != nullptr; }
engine::GameObject* GameWaaServices::AreaObject() { return Waa::instance ? &Waa::instance->gameObject() : nullptr; }
bool GameWaaServices::FIsLoadingOrGoingToLoad() { return Waa::instance && Waa::instance->isLoadingOrGoingToLoad(); }
bool GameWaaServices::FHidePlayer() { return Waa::instance && Waa::instance->hidePlayer(); }
std::string GameWaaServices::Waaid() { return Waa::instance ? Waa::instance->waaid() : std::string(); }
bool GameWaaServices::FReadAhead(const std::string& waaid, double budgetMs) {
  // Without an area there is nothing to read ahead, so the answer is true and a caller that
  // repeats the call until it succeeds can stop.
  return !Waa::instance || Waa::instance->FReadAhead(waaid, budgetMs);
}
WaaRequest GameWaaServices::WaareqTeleport() { return Waa::waareqTeleport(); }
void GameWaaServices::SetWaareqTeleport(const WaaRequest& waareq) { Waa::s_waareqTeleport = waareq; }
void GameWaaServices::FadeUINextTeleport() { Waa::FadeUINextTeleport(); }
void GameWaaServices::TeleportWithPoint(const std::string& waaid, const engine::Vec3& pos, bool fSave) {
  Waa::TeleportWithPoint(waaid, pos, fSave);
}

// An empty optional keeps "no player" apart from a player who stands at the origin.
std::optional<engine::Vec3> GameWaaServices::PlayerPosition() {
  if (WaaPlayer* player = WaaPlayer::instance()) return player->Position();
  return std::nullopt;
}
std::string GameWaaServices::MixerSnapshot() { return Waa::mixerSnapshot; }
void GameWaaServices::TeleportToSavedWaa(const std::string& waaText) { Waa::TeleportToSavedWaa(waaText); }
float GameWaaServices::CameraTilt() { return Waa::instance ? Waa::instance->cameraTilt : 0.0f; }
bool GameWaaServices::FIsWorldPointerDragging() { return WorldInteraction::isDragging(); }
engine::Vec2 GameWaaServices::WorldPointerPosition() { return WorldInteraction::dragPosition(); }
void GameWaaServices::RunPostTransitionScript() { Waa::RunPostTransitionScript(); }

void GameWaaServices::UpdateElementsAfterScript() {
  if (Waa::instance) Waa::instance->UpdateElementsAfterScript();
}
engine::Subscription GameWaaServices::SubscribeWaaReloading(std::function<void()> handler) {
  // The handler is moved into a lambda that drops the Waa argument, so subscribers need not know
  // the area type.
  return engine::Subscribe(Waa::onWaaReloading, [handler = std::move(handler)](Waa&) { handler(); });
}

void GameWaaServices::RunAfterNextTransition(const std::optional<std::string>& script,
                                             const std::optional<std::string>& state) {
  Waa::RunAfterNextTransition(script, state);
}

engine::GameObject* GameWaaServices::ElementObject(const std::string& id) {
  // The lookup waits for a loaded area, so a caller gets null during a load rather than an element
  // of a half-built area.
  if (!Waa::instance || !Waa::instance->isLoaded()) return nullptr;
  Element* element = Waa::instance->ElementForId(id);
  return element ? &element->gameObject() : nullptr;
}

// Searches the object's children too, so the tile found may sit on another object than the one
// passed in; the tile's own object is returned.
engine::GameObject* GameWaaServices::GridTileObject(engine::GameObject& object) {
  GridTile* tile = object.GetComponentInChildren<GridTile>(true);
  return tile ? &tile->gameObject() : nullptr;
}

void GameWaaServices::RefreshGridTileVisibility(engine::GameObject& tileObject) {
  if (GridTile* tile = tileObject.GetComponent<GridTile>()) tile->RefreshGridVisibility();
}

bool GameWaaServices::FHasCombatActor(engine::GameObject& object) { return object.GetComponent<Actor>() != nullptr; }

void GameWaaServices::BindCombatActor(engine::GameObject& body, MActor* actor) {
  if (Actor* a = body.GetComponent<Actor>()) a->actor = actor;
}

// Puts a body into the loaded area in a fixed order: parent, position, tile, then Setup. Without a
// loaded area or a tile the placing steps are skipped, but an Actor is still set up.
void GameWaaServices::PlaceCombatBody(engine::GameObject& body, engine::GameObject* tileObject) {
  Actor* actor = body.GetComponent<Actor>();
  if (Waa::instance && Waa::instance->isLoaded()) {
    // The parent is set before the position because SetPosition works in world space: the body
    // ends on the tile whatever the new parent's transform is.
    if (engine::GameObject* parent = Waa::instance->elementParent.get()) body.transform().SetParent(&parent->transform());
    GridTile* tile = tileObject ? tileObject->GetComponent<GridTile>() : nullptr;
    if (tile) {
      body.transform().SetPosition(tile->standPosition());
      if (actor) actor->gridtile(tile);
    }
  }
  // Setup comes last, so that it finds the body already parented and placed and the actor's tile
  // already set.
  if (actor) actor->Setup();
}

// Works on the instance that the PrefabView holds, not on the view itself. Every lookup is made
// before the first write, so a false answer leaves the configuration untouched.
bool GameWaaServices::FDressAvatarView(engine::GameObject& view, int32_t gender) {
  PrefabView* pview = view.GetComponent<PrefabView>();
  engine::GameObject* figure = pview ? pview->prefabInstance() : nullptr;
  AvatarConfigurator* configurator = figure ? figure->GetComponentInChildren<AvatarConfigurator>(true) : nullptr;
  PlayerAvatar* avatar = figure ? figure->GetComponentInChildren<PlayerAvatar>(true) : nullptr;
  if (!configurator || !avatar) return false;
  // Any number other than Cowgirl's becomes Cowboy, so an unknown gender value never reaches the
  // configurator.
  const Gender g = gender == static_cast<int32_t>(Gender::Cowgirl) ? Gender::Cowgirl : Gender::Cowboy;
  configurator->avatarConfiguration.gender = g;
  // The face must be asked for with the same gender as the line above sets, or the body and the
  // face would not match.
  configurator->avatarConfiguration.face = avatar->SprFaceNormal(g);
  return true;
}

std::optional<engine::Vec3> GameWaaServices::GridTileStandPosition(engine::GameObject& tile) {
  GridTile* grid = tile.GetComponent<GridTile>();
  if (!grid) return std::nullopt;
  return grid->standPosition();
}

// Null covers three cases: no area, an area not yet loaded, and a loaded area whose template names
// no element parent.
engine::Transform* GameWaaServices::ElementParent() {
  if (!Waa::instance || !Waa::instance->isLoaded()) return nullptr;
  engine::GameObject* parent = Waa::instance->elementParent.get();
  return parent ? &parent->transform() : nullptr;
}

void GameWaaServices::CombatActorAddProp(engine::GameObject& body, const std::string& key, const std::string& prop) {
  if (Actor* a = body.GetComponent<Actor>()) a->AddProp(key, prop);
}

void GameWaaServices::CombatActorRemoveProp(engine::GameObject& body, const std::string& key) {
  if (Actor* a = body.GetComponent<Actor>()) a->RemoveProp(key);
}

// An object that already has a sorting element keeps its depth group; only a newly added one is
// put into Elements. AddDepthSortingElement below leaves a new one in its default group instead.
void GameWaaServices::EnsureElementsDepthSorting(engine::GameObject& object) {
  if (object.GetComponent<DepthSortingElement>()) return;
  object.AddComponent<DepthSortingElement>()->depthGroup = DepthSortingElement::DepthGroup::Elements;
}

void GameWaaServices::AddBodyBuilder(engine::GameObject& object) {
  // The test makes repeated calls harmless: an object gets at most one BodyBuilder from here.
  if (!object.GetComponent<BodyBuilder>()) object.AddComponent<BodyBuilder>();
}

MWaa* GameWaaServices::LoadedWaa() { return Waa::instance ? Waa::instance->waa() : nullptr; }
WaaServices::ShadowPrefabs GameWaaServices::AreaShadowPrefabs() {
  // With no area the three prefab entries are left at their defaults.
  if (!Waa::instance) return {};
  return {Waa::instance->spriteShadowPrefab, Waa::instance->meshShadowPrefab, Waa::instance->skinnedShadowPrefab};
}
engine::Subscription GameWaaServices::SubscribeWaaLoaded(std::function<void(MWaa* waa, bool fSuppressTitleCard)> handler) {
  // The record and the title card flag are read when the event fires, so the handler sees the area
  // that has just loaded and not the one current at subscription.
  return engine::Subscribe(Waa::onWaaLoaded,
                           [handler = std::move(handler)](Waa& waa) { handler(waa.waa(), waa.suppressTitleCard()); });
}

bool GameWaaServices::FConfigurePortrait(engine::GameObject& portrait, MData* record, bool fPlayer, bool fFaceLeft) {
  auto* builder = portrait.GetComponentInChildren<PortraitBuilder>(true);
  if (!builder) return false;
  // For the player the record is not looked at, so it may be null. The facing is applied after
  // either branch, to the finished portrait.
  if (fPlayer)
    builder->ConfigureForPlayer();
  else
    builder->ConfigureFromData(record);
  builder->faceLeft(fFaceLeft);
  return true;
}
bool GameWaaServices::FPerformWorldCommand(MEvalContext& ctx, MCommand& cmd) {
  return WorldCommands::FPerform(ctx, cmd);
}

// Copies the edges and the darkness at the time of the call; the next area load changes them, so
// the result should not be kept across loads.
std::optional<WaaServices::AreaGround> GameWaaServices::Ground() {
  Waa* waa = Waa::instance;
  if (!waa) return std::nullopt;
  return AreaGround{waa->leftGeom, waa->rightGeom, waa->leftGeom16by9, waa->rightGeom16by9, waa->isDark()};
}
bool GameWaaServices::FIsIntersecting(const engine::Vec3& pos, float dX, float dZ) {
  return Waa::instance && Waa::instance->FIsIntersecting(pos, dX, dZ);
}
void GameWaaServices::AddDepthSortingElement(engine::GameObject& object) {
  if (!object.GetComponent<DepthSortingElement>()) object.AddComponent<DepthSortingElement>();
}
void GameWaaServices::ForceDepthSortOnce() { DepthSortingManager::ForceUpdateOneTime(); }
bool GameWaaServices::FSetSelfDepthSorter(engine::GameObject& object, engine::RenderComponent* parent,
                                          int32_t orderOffset) {
  auto* sds = object.GetComponentInChildren<SelfDepthSorter>(true);
  if (!sds) return false;
  // A null parent means "keep the current one", whereas the order offset is overwritten on every
  // call.
  if (parent) sds->parent.reset(parent);
  sds->orderOffset = orderOffset;
  return true;
}

// Each string is the name under which a template asks for the type, so renaming one here also
// means changing the templates that use it.
void RegisterAreaComponents() {
  engine::ComponentRegistry::Register<Waa>("Waa");
  engine::ComponentRegistry::Register<Element>("Element");
  engine::ComponentRegistry::Register<WaaToucher>("WaaToucher");
  engine::ComponentRegistry::Register<ConditionalPrefabGender>("ConditionalPrefabGender");
  engine::ComponentRegistry::Register<ConditionalPrefabNewOrContinue>("ConditionalPrefabNewOrContinue");
  engine::ComponentRegistry::Register<ConditionalPrefabRandom>("ConditionalPrefabRandom");
  engine::ComponentRegistry::Register<DarknessAnimatorChecker>("DarknessAnimatorChecker");
  engine::ComponentRegistry::Register<FlagConditionHider>("FlagConditionHider");
  engine::ComponentRegistry::Register<FollowerTransform>("FollowerTransform");
  engine::ComponentRegistry::Register<Rotator>("Rotator");
  engine::ComponentRegistry::Register<WorldInteraction>("WorldInteraction");
  engine::ComponentRegistry::Register<TrackWorldTransform>("TrackWorldTransform");
  engine::ComponentRegistry::Register<TrackSpriteCenter>("TrackSpriteCenter");
  engine::ComponentRegistry::Register<WorldOverlay>("WorldOverlay");
  engine::ComponentRegistry::Register<PrefabView>("PrefabView");
}
