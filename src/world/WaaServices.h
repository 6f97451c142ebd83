#pragma once
// What the application states ask of the loaded area: whether it is loading, hides the player,
// which area it is, the object it lives on, and the pending teleport request with the calls
// that change it, the player position a save records and the saved-area teleport of a load.
// GameWaaServices implements it through Waa (the area loader, with its player controller and
// elements); until the composition root installs it, the null service has no area and keeps the
// pending teleport request itself.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "engine/core/Event.h"
#include "engine/core/Math.h"
#include "world/WaaRequest.h"
#include "engine/core/ServiceSlot.h"

namespace engine {
class GameObject;
class RenderComponent;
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
  // Gives a sprite body its body builder (BodyBuilder).
  virtual void AddBodyBuilder(engine::GameObject& object) { (void)object; }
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

  // The service in force until one is installed.
  static WaaServices& Null();
};
