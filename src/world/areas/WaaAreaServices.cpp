/*
 * Gives the rest of the program access to the loaded area without exposing its component. No area
 * pointer is kept here: a query looks up Waa::instance at the time of the call and gives false,
 * null, zero or an empty value when there is no area object. Teleport requests and event
 * subscriptions go to the statics of Waa instead, so they also work before an area object exists.
 * Other methods find or add components on objects handed in by the caller, and the closing
 * function registers the area's component types by name.
 */
#include "world/areas/WaaAreaServices.h"

#include "world/DepthSortingElement.h"
#include "world/DepthSortingManager.h"
#include "world/SelfDepthSorter.h"
#include "engine/render/RenderComponent.h"

#include "app/WorldTrackers.h"
#include "engine/core/GameObject.h"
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

// True as soon as the area component exists, even before it holds an area; LoadedWaa() is the test
// for a record.
bool WaaAreaServices::FExists() { return Waa::instance != nullptr; }
engine::GameObject* WaaAreaServices::AreaObject() { return Waa::instance ? &Waa::instance->gameObject() : nullptr; }
bool WaaAreaServices::FIsLoadingOrGoingToLoad() { return Waa::instance && Waa::instance->isLoadingOrGoingToLoad(); }
bool WaaAreaServices::FHidePlayer() { return Waa::instance && Waa::instance->hidePlayer(); }
std::string WaaAreaServices::Waaid() { return Waa::instance ? Waa::instance->waaid() : std::string(); }
WaaRequest WaaAreaServices::WaareqTeleport() { return Waa::waareqTeleport(); }
// Replaces the whole pending request, including anything earlier teleport calls put there. To
// change one field, start from the copy that WaareqTeleport() returns.
void WaaAreaServices::SetWaareqTeleport(const WaaRequest& waareq) { Waa::s_waareqTeleport = waareq; }
void WaaAreaServices::FadeUINextTeleport() { Waa::FadeUINextTeleport(); }
void WaaAreaServices::TeleportWithPoint(const std::string& waaid, const engine::Vec3& pos, bool fSave) {
  Waa::TeleportWithPoint(waaid, pos, fSave);
}

// Asks the player's own instance, not the area, so nullopt means there is no player and can't be
// confused with a player standing at the origin.
std::optional<engine::Vec3> WaaAreaServices::PlayerPosition() {
  if (WaaPlayer* player = WaaPlayer::instance()) return player->Position();
  return std::nullopt;
}
std::string WaaAreaServices::MixerSnapshot() { return Waa::mixerSnapshot; }
void WaaAreaServices::TeleportToSavedWaa(const std::string& waaText) { Waa::TeleportToSavedWaa(waaText); }
// Without an area object the tilt is 0, not the 12 a new component starts with.
float WaaAreaServices::CameraTilt() { return Waa::instance ? Waa::instance->cameraTilt : 0.0f; }
bool WaaAreaServices::FIsWorldPointerDragging() { return WorldInteraction::isDragging(); }
engine::Vec2 WaaAreaServices::WorldPointerPosition() { return WorldInteraction::dragPosition(); }
void WaaAreaServices::RunPostTransitionScript() { Waa::RunPostTransitionScript(); }

void WaaAreaServices::UpdateElementsAfterScript() {
  if (Waa::instance) Waa::instance->UpdateElementsAfterScript();
}
engine::Subscription WaaAreaServices::SubscribeWaaReloading(std::function<void()> handler) {
  return engine::Subscribe(Waa::onWaaReloading, [handler = std::move(handler)](Waa&) { handler(); });
}

void WaaAreaServices::RunAfterNextTransition(const std::optional<std::string>& script,
                                             const std::optional<std::string>& state) {
  Waa::RunAfterNextTransition(script, state);
}

// Null covers three cases alike: no area object, no area loaded, or an unknown id. Clear() empties
// the elements, so the pointer must not be kept across a load.
engine::GameObject* WaaAreaServices::ElementObject(const std::string& id) {
  if (!Waa::instance || !Waa::instance->isLoaded()) return nullptr;
  Element* element = Waa::instance->ElementForId(id);
  return element ? &element->gameObject() : nullptr;
}

// The tile may sit on a child, so the result can be another object than the argument.
// PlaceCombatBody looks for the tile on the very object it is given, which makes this result the
// one to pass there.
engine::GameObject* WaaAreaServices::GridTileObject(engine::GameObject& object) {
  GridTile* tile = object.GetComponentInChildren<GridTile>(true);
  return tile ? &tile->gameObject() : nullptr;
}

bool WaaAreaServices::FHasCombatActor(engine::GameObject& object) { return object.GetComponent<Actor>() != nullptr; }

void WaaAreaServices::BindCombatActor(engine::GameObject& body, MActor* actor) {
  if (Actor* a = body.GetComponent<Actor>()) a->actor = actor;
}

// Parents the body, then puts it on its tile. Without a loaded area both steps are skipped;
// without a tile the body is still parented but stays where it is.
void WaaAreaServices::PlaceCombatBody(engine::GameObject& body, engine::GameObject* tileObject) {
  Actor* actor = body.GetComponent<Actor>();
  if (Waa::instance && Waa::instance->isLoaded()) {
    if (engine::GameObject* parent = Waa::instance->elementParent.get()) body.transform().SetParent(&parent->transform());
    GridTile* tile = tileObject ? tileObject->GetComponent<GridTile>() : nullptr;
    if (tile) {
      body.transform().SetPosition(tile->standPosition());
      if (actor) actor->gridtile(tile);
    }
  }
  // Comes last so that Setup() finds parent, position and tile already in place; it runs even when
  // no area or tile was available.
  if (actor) actor->Setup();
}

// An object that already has the component keeps its present depth group, even if that isn't
// Elements.
void WaaAreaServices::EnsureElementsDepthSorting(engine::GameObject& object) {
  if (object.GetComponent<DepthSortingElement>()) return;
  object.AddComponent<DepthSortingElement>()->depthGroup = DepthSortingElement::DepthGroup::Elements;
}

void WaaAreaServices::AddBodyBuilder(engine::GameObject& object) {
  if (!object.GetComponent<BodyBuilder>()) object.AddComponent<BodyBuilder>();
}

MWaa* WaaAreaServices::LoadedWaa() { return Waa::instance ? Waa::instance->waa() : nullptr; }
// The three names are filled in by position and are all strings, so a swapped pair would still
// compile; keep the order sprite, mesh, skinned.
WaaServices::ShadowPrefabs WaaAreaServices::AreaShadowPrefabs() {
  if (!Waa::instance) return {};
  return {Waa::instance->spriteShadowPrefab, Waa::instance->meshShadowPrefab, Waa::instance->skinnedShadowPrefab};
}
// The record passed to the handler belongs to the area component, so use it during the call rather
// than storing it.
engine::Subscription WaaAreaServices::SubscribeWaaLoaded(std::function<void(MWaa* waa, bool fSuppressTitleCard)> handler) {
  return engine::Subscribe(Waa::onWaaLoaded,
                           [handler = std::move(handler)](Waa& waa) { handler(waa.waa(), waa.suppressTitleCard()); });
}

// With fPlayer set, record is ignored and may be null. False means no builder was found and
// nothing changed.
bool WaaAreaServices::FConfigurePortrait(engine::GameObject& portrait, MData* record, bool fPlayer, bool fFaceLeft) {
  auto* builder = portrait.GetComponentInChildren<PortraitBuilder>(true);
  if (!builder) return false;
  if (fPlayer)
    builder->ConfigureForPlayer();
  else
    builder->ConfigureFromData(record);
  builder->faceLeft(fFaceLeft);
  return true;
}
bool WaaAreaServices::FPerformWorldCommand(MEvalContext& ctx, MCommand& cmd) {
  return WorldCommands::FPerform(ctx, cmd);
}

// A copy of the edges at this moment, to be asked for again after a load. Before the first load
// the component's starting edges, 0 and 1024, come back, so a value alone doesn't prove that an
// area is loaded.
std::optional<WaaServices::AreaGround> WaaAreaServices::Ground() {
  Waa* waa = Waa::instance;
  if (!waa) return std::nullopt;
  return AreaGround{waa->leftGeom, waa->rightGeom, waa->leftGeom16by9, waa->rightGeom16by9, waa->isDark()};
}
bool WaaAreaServices::FIsIntersecting(const engine::Vec3& pos, float dX, float dZ) {
  return Waa::instance && Waa::instance->FIsIntersecting(pos, dX, dZ);
}
// Unlike EnsureElementsDepthSorting, leaves a newly added component in its default depth group.
void WaaAreaServices::AddDepthSortingElement(engine::GameObject& object) {
  if (!object.GetComponent<DepthSortingElement>()) object.AddComponent<DepthSortingElement>();
}
void WaaAreaServices::ForceDepthSortOnce() { DepthSortingManager::ForceUpdateOneTime(); }
// A null parent keeps the sorter's current one, while the offset is overwritten every time: null
// with 5 changes just the offset, to 5.
bool WaaAreaServices::FSetSelfDepthSorter(engine::GameObject& object, engine::RenderComponent* parent,
                                          int32_t orderOffset) {
  auto* sds = object.GetComponentInChildren<SelfDepthSorter>(true);
  if (!sds) return false;
  if (parent) sds->parent.reset(parent);
  sds->orderOffset = orderOffset;
  return true;
}

// The strings are the registry's keys, independent of the C++ type names, so renaming a class must
// leave its string alone or lookups by the old name fail.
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
