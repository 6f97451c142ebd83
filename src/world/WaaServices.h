#pragma once
// What the application states ask of the loaded area: whether it is loading, hides the player,
// which area it is, the object it lives on, and the pending teleport request with the calls
// that change it, the player position a save records and the saved-area teleport of a load.
// GameWaaServices implements it through Waa (the area loader, with its player controller and
// elements); until the composition root installs it, the null service has no area and keeps the
// pending teleport request itself.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Math.h"
#include "world/WaaRequest.h"
#include "engine/core/ServiceSlot.h"

namespace engine {
class GameObject;
class RenderComponent;
class Transform;
}  // namespace engine
class MCommand;
class MEvalContext;
class MData;
class MWaa;
class MActor;

class WaaServices : public engine::ServiceSlot<WaaServices> {
 public:
  virtual ~WaaServices() = default;

  // Waa::instance exists.
  virtual bool FExists() = 0;
  // The object of the area (Waa::instance's object), or none.
  virtual engine::GameObject* AreaObject() = 0;
  virtual bool FIsLoadingOrGoingToLoad() = 0;
  virtual bool FHidePlayer() = 0;
  // The loaded area's id, empty without one.
  virtual std::string Waaid() = 0;

  // Waa::s_waareqTeleport: a copy, and its replacement.
  virtual WaaRequest WaareqTeleport() = 0;
  virtual void SetWaareqTeleport(const WaaRequest& waareq) = 0;
  // Lets the next teleport fade the interface too.
  virtual void FadeUINextTeleport() = 0;
  // A teleport to that area with the player at a world position; fSave saves when it ends.
  virtual void TeleportWithPoint(const std::string& waaid, const engine::Vec3& pos, bool fSave) = 0;

  // PlayerController::instance's world position, when a player controller exists.
  virtual std::optional<engine::Vec3> PlayerPosition() = 0;
  // Waa::instance's mixerSnapshot: the area's mixer snapshot name, empty without one.
  virtual std::string MixerSnapshot() = 0;
  // Puts the player where a saved area text says ("waaid" or "waaid,x,z"): the area loader's
  // saved-area teleport.
  virtual void TeleportToSavedWaa(const std::string& waaText) = 0;
  // Waa::instance's cameraTilt: the tilt of the area's camera about x in degrees; 0 without an
  // area.
  virtual float CameraTilt() { return 0; }
  // Reads that area's pictures and templates ahead of its load, for about budgetMs a call
  // (Waa::FReadAhead); true once all is read, and always without an area object.
  virtual bool FReadAhead(const std::string& waaid, double budgetMs) {
    (void)waaid;
    (void)budgetMs;
    return true;
  }
  // Re-makes the area's changed elements after a script run or command that asked for it.
  virtual void UpdateElementsAfterScript() = 0;
  // Waa::RunPostTransitionScript: the script an area transition left to run once it is over.
  virtual void RunPostTransitionScript() {}
  // WorldInteraction: the pointer is held down on the world while player keys are allowed, and
  // where (render pixels from the bottom-left).
  virtual bool FIsWorldPointerDragging() = 0;
  virtual engine::Vec2 WorldPointerPosition() = 0;
  // Waa::instance's shadow templates (spriteShadowPrefab, meshShadowPrefab, skinnedShadowPrefab):
  // template names, empty when unset or without an area.
  struct ShadowPrefabs {
    std::string sprite, mesh, skinned;
  };
  virtual ShadowPrefabs AreaShadowPrefabs() { return {}; }
  // The loaded area's own record (Waa::instance's copy), none without an area object or record.
  virtual MWaa* LoadedWaa() { return nullptr; }
  // Waa::onWaaLoaded: the handler runs at the end of every area load with the area's record (none
  // without one) and whether that load shows no title card (Waa::suppressTitleCard), for as long
  // as the returned subscription lives; an empty one without a world.
  virtual engine::Subscription SubscribeWaaLoaded(std::function<void(MWaa* waa, bool fSuppressTitleCard)> handler) {
    (void)handler;
    return {};
  }
  // The world-side command set: performs a command that acts on the world (elements, sounds,
  // the camera, the player, teleports, the fight description, bubbles and effects, and the
  // hand-over of QUEUE and ASIDE blocks); false for an op that is not one of them. Without a
  // world the command does nothing and reports false.
  virtual bool FPerformWorldCommand(MEvalContext& ctx, MCommand& cmd) {
    (void)ctx;
    (void)cmd;
    return false;
  }

  // Waa::onWaaReloading: the handler runs when the loaded area is about to load again after a
  // data reload, for as long as the returned subscription lives; an empty one without a world.
  virtual engine::Subscription SubscribeWaaReloading(std::function<void()> handler) {
    (void)handler;
    return {};
  }
  // Waa::RunAfterNextTransition: the script (at that state) runs once after the next area load.
  virtual void RunAfterNextTransition(const std::optional<std::string>& script, const std::optional<std::string>& state) {
    (void)script;
    (void)state;
  }
  // The object of the loaded area's element with that id; none without an area or element.
  virtual engine::GameObject* ElementObject(const std::string& id) {
    (void)id;
    return nullptr;
  }
  // The object of the combat grid tile (GridTile) on the object or below it; none without one.
  virtual engine::GameObject* GridTileObject(engine::GameObject& object) {
    (void)object;
    return nullptr;
  }
  // GridTile::RefreshGridVisibility on the grid tile of the object, when it carries one.
  virtual void RefreshGridTileVisibility(engine::GameObject& tileObject) { (void)tileObject; }
  // Whether the object carries a combat body (Actor).
  virtual bool FHasCombatActor(engine::GameObject& object) {
    (void)object;
    return false;
  }
  // Gives the object's combat body its actor record (none unbinds it).
  virtual void BindCombatActor(engine::GameObject& body, MActor* actor) {
    (void)body;
    (void)actor;
  }
  // Puts a combat body into the loaded area (under its element parent, local values kept); on a
  // grid tile's object it stands at the tile's stand position with the tile as its home. Then
  // the body is set up.
  virtual void PlaceCombatBody(engine::GameObject& body, engine::GameObject* tileObject) {
    (void)body;
    (void)tileObject;
  }
  // The figure of an object view (PrefabView) on the object: once the view has made its object
  // and that holds an avatar configurator (AvatarConfigurator) and a posed figure
  // (PlayerAvatar), the configuration takes the gender (1 cowboy, 2 cowgirl) and that gender's
  // normal face, and the call reports true; false until then, and without a world.
  virtual bool FDressAvatarView(engine::GameObject& view, int32_t gender) {
    (void)view;
    (void)gender;
    return false;
  }
  // The stand position of the combat grid tile (GridTile) on the object; none without one.
  virtual std::optional<engine::Vec3> GridTileStandPosition(engine::GameObject& tile) {
    (void)tile;
    return std::nullopt;
  }
  // The loaded area's element parent (Waa::elementParent); none without an area.
  virtual engine::Transform* ElementParent() { return nullptr; }
  // Actor::AddProp and Actor::RemoveProp on a combat body; nothing when it carries no Actor.
  virtual void CombatActorAddProp(engine::GameObject& body, const std::string& key, const std::string& prop) {
    (void)body;
    (void)key;
    (void)prop;
  }
  virtual void CombatActorRemoveProp(engine::GameObject& body, const std::string& key) {
    (void)body;
    (void)key;
  }
  // Gives a sprite body its body builder (BodyBuilder).
  virtual void AddBodyBuilder(engine::GameObject& object) { (void)object; }

  // The fight's staging of a combat body (the Actor on the object): what its moves are measured
  // from, and its requests. Without a world, or on an object without a combat body, there is no
  // info, no point, and the requests do nothing.
  struct CombatBodyInfo {
    engine::Vec3 posHome;     // Actor::posHome: its cell's stand position
    float frontOffset = 25;   // Actor::frontEdgeOffset ("frontoffset")
    float meleeDistance = 35; // Actor::meleeDistance ("meleedistance")
    bool fHasBodyBuilder = false;
  };
  virtual std::optional<CombatBodyInfo> CombatBody(engine::GameObject& body) {
    (void)body;
    return std::nullopt;
  }
  // Actor::MoveTo (speed -1: the body's own), TeleportTo, Animate and SwapSprite.
  virtual void CombatBodyMoveTo(engine::GameObject& body, const engine::Vec3& goal, float speed,
                                const std::optional<std::string>& animation, bool fQueued) {
    (void)body, (void)goal, (void)speed, (void)animation, (void)fQueued;
  }
  virtual void CombatBodyTeleportTo(engine::GameObject& body, const engine::Vec3& goal, bool fQueued) {
    (void)body, (void)goal, (void)fQueued;
  }
  virtual void CombatBodyAnimate(engine::GameObject& body, const std::string& animation, bool fQueued, bool fSnap) {
    (void)body, (void)animation, (void)fQueued, (void)fSnap;
  }
  virtual void CombatBodySwapSprite(engine::GameObject& body, const std::string& part, const std::string& sprite) {
    (void)body, (void)part, (void)sprite;
  }
  // Where a projectile leaves the body: its body builder's PosProjectileSource(part, offset)
  // (no part: "fronthand"), else the position of its projectile source transform.
  virtual std::optional<engine::Vec3> CombatBodyProjectileSource(engine::GameObject& body,
                                                                 const std::optional<std::string>& part,
                                                                 const engine::Vec3& offset) {
    (void)body, (void)part, (void)offset;
    return std::nullopt;
  }
  // Where a projectile strikes the body: its body builder's PosProjectileTarget, else the
  // position of its head transform.
  virtual std::optional<engine::Vec3> CombatBodyProjectileTarget(engine::GameObject& body) {
    (void)body;
    return std::nullopt;
  }
  // The frame that turns offsets from the body: its body builder's transform, else its own.
  virtual engine::Transform* CombatBodyFrame(engine::GameObject& body) {
    (void)body;
    return nullptr;
  }
  // BodyBuilder::AddParticleEmitter on the body builder among the object's children, made on
  // the object when there is none.
  virtual void AddBodyParticleEmitter(engine::GameObject& object, const std::string& key, const std::string& emitter,
                                      bool fUnspawnOnUntrigger) {
    (void)object, (void)key, (void)emitter, (void)fUnspawnOnUntrigger;
  }
  // Gives the object a depth-sorting element in the group Elements when it has none.
  virtual void EnsureElementsDepthSorting(engine::GameObject& object) { (void)object; }

  // Dresses a portrait made from a portrait template (its portrait builder): from the player's
  // gear when fPlayer, else from the record (none: the template's defaults), facing left or
  // right. False when there is no world or the object carries no portrait builder.
  virtual bool FConfigurePortrait(engine::GameObject& portrait, MData* record, bool fPlayer, bool fFaceLeft) {
    (void)portrait;
    (void)record;
    (void)fPlayer;
    (void)fFaceLeft;
    return false;
  }

  // The loaded area's ground for ambient effects: the ends of its ground geometry, the same for a
  // 16:9 view, and whether the area is dark. None without a loaded area.
  struct AreaGround {
    float leftGeom = 0, rightGeom = 1024;
    float leftGeom16by9 = 0, rightGeom16by9 = 1024;
    bool fDark = false;
  };
  virtual std::optional<AreaGround> Ground() { return std::nullopt; }
  // Waa::FIsIntersecting: an element's solid collider overlaps the box of half sizes dX and dZ
  // around pos on the ground; false without an area.
  virtual bool FIsIntersecting(const engine::Vec3& pos, float dX, float dZ) {
    (void)pos;
    (void)dX;
    (void)dZ;
    return false;
  }
  // Makes the object the root of one depth-sorted thing (a DepthSortingElement in the element
  // group), as area elements are.
  virtual void AddDepthSortingElement(engine::GameObject& object) { (void)object; }
  // DepthSortingManager::ForceUpdateOneTime: one sorting pass next frame even while paused.
  virtual void ForceDepthSortOnce() {}
  // The SelfDepthSorter on the object or below it follows the renderer (none: it keeps its own
  // parent) at that order offset; false when the object carries no sorter.
  virtual bool FSetSelfDepthSorter(engine::GameObject& object, engine::RenderComponent* parent, int32_t orderOffset) {
    (void)object;
    (void)parent;
    (void)orderOffset;
    return false;
  }

  // The travel map's part of the world: the map path finder (PathFindMap), the trail of
  // hoofprints (PathMaker) and the spinning reticle (Rotator).
  struct MapObstacle {
    engine::Vec2 min, max;
  };
  // PathFindMap::SetObstacles: the rectangles (map units) that map routes ride around.
  virtual void SetMapObstacles(const std::vector<MapObstacle>& obstacles) { (void)obstacles; }
  // PathFindMap::GAdjustPath: clips each segment of the route at the first obstacle it enters;
  // the total length cut off (0 without a world).
  virtual float GAdjustMapPath(std::vector<engine::Vec2>& route) {
    (void)route;
    return 0;
  }
  // One trail maker, held weakly: every call on a destroyed one does nothing and answers as idle.
  class TravelTrail {
   public:
    enum class Arc : int32_t { None = 0, Out = 1, In = 2 };
    virtual ~TravelTrail() = default;
    virtual engine::GameObject* object() = 0;
    virtual void GoTo(engine::Vec2 pos) = 0;
    virtual void PathTo(engine::Vec2 goal, float uStop, Arc arc) = 0;
    virtual void ContinuePath(float u) = 0;
    virtual void CompletePath() = 0;
    virtual void FadeCurrentHoofprints() = 0;
    virtual bool isIdle() = 0;
    virtual float dTLeft() = 0;
    virtual engine::Vec2 posCur() = 0;
    virtual void SetScale(float scale) = 0;
    virtual engine::Vec2 posMin() = 0;
    virtual engine::Vec2 posMax() = 0;
  };
  // The trail maker on the object; none when it carries none or without a world.
  virtual std::unique_ptr<TravelTrail> Trail(engine::GameObject& object) {
    (void)object;
    return nullptr;
  }
  // Rotator on the object: spinning or still; false when it carries none.
  virtual bool FSetRotating(engine::GameObject& object, bool fRotating) {
    (void)object;
    (void)fRotating;
    return false;
  }

  // The service in force until one is installed.
  static WaaServices& Null();
};
