/*
 * Declares the bridge by which code that knows only the WaaServices interface reaches the area,
 * its elements, combat bodies and the travel map. Calls go in through the virtual methods, and
 * each implementation finds its target when called, either through Waa's statics or as a component
 * of the object passed in. The bodies are spread over several source files by subject.
 * RegisterAreaComponents stands apart from the class and prepares the component types that area
 * templates name.
 */
#pragma once
// The area services of the real area object: the application states' area questions and the
// teleport API answered by Waa, and the save system's area and player position.

#include "world/WaaServices.h"

// Declares no fields of its own, so there is no state here to set up, reset or keep in step with
// the area.
class GameWaaServices : public WaaServices {
 public:
  bool FExists() override;
  void RunPostTransitionScript() override;
  engine::GameObject* AreaObject() override;
  bool FIsLoadingOrGoingToLoad() override;
  bool FHidePlayer() override;
  std::string Waaid() override;
  // Does a slice of reading within about budgetMs and returns true when nothing is left. On false
  // the caller calls again, for instance on a later frame, with the same id.
  bool FReadAhead(const std::string& waaid, double budgetMs) override;
  WaaRequest WaareqTeleport() override;
  void SetWaareqTeleport(const WaaRequest& waareq) override;
  void FadeUINextTeleport() override;
  // fSave marks the request, so that the game is saved once the load has placed the player, not at
  // the time of the call.
  void TeleportWithPoint(const std::string& waaid, const engine::Vec3& pos, bool fSave) override;
  std::optional<engine::Vec3> PlayerPosition() override;
  std::string MixerSnapshot() override;
  void TeleportToSavedWaa(const std::string& waaText) override;
  void UpdateElementsAfterScript() override;
  float CameraTilt() override;
  bool FIsWorldPointerDragging() override;
  engine::Vec2 WorldPointerPosition() override;
  MWaa* LoadedWaa() override;
  ShadowPrefabs AreaShadowPrefabs() override;
  // Returns false, with nothing changed, when the view has no instance or the instance lacks a
  // configurator or an avatar.
  bool FDressAvatarView(engine::GameObject& view, int32_t gender) override;
  engine::Subscription SubscribeWaaLoaded(std::function<void(MWaa* waa, bool fSuppressTitleCard)> handler) override;
  // The record is used only when fPlayer is false.
  bool FConfigurePortrait(engine::GameObject& portrait, MData* record, bool fPlayer, bool fFaceLeft) override;
  bool FPerformWorldCommand(MEvalContext& ctx, MCommand& cmd) override;
  std::optional<AreaGround> Ground() override;
  bool FIsIntersecting(const engine::Vec3& pos, float dX, float dZ) override;
  void AddDepthSortingElement(engine::GameObject& object) override;
  void ForceDepthSortOnce() override;
  // False means that no sorter was found; a null parent leaves the sorter's present parent in
  // place.
  bool FSetSelfDepthSorter(engine::GameObject& object, engine::RenderComponent* parent, int32_t orderOffset) override;
  engine::Subscription SubscribeWaaReloading(std::function<void()> handler) override;
  // There is room for one script: a second call before the transition replaces the first, and an
  // empty optional cancels it.
  void RunAfterNextTransition(const std::optional<std::string>& script, const std::optional<std::string>& state) override;
  // The object belongs to the area and is destroyed when another one is built, so look it up again
  // rather than keep the pointer.
  engine::GameObject* ElementObject(const std::string& id) override;
  engine::GameObject* GridTileObject(engine::GameObject& object) override;
  void RefreshGridTileVisibility(engine::GameObject& tileObject) override;
  bool FHasCombatActor(engine::GameObject& object) override;
  void BindCombatActor(engine::GameObject& body, MActor* actor) override;
  // tileObject may be null; the body then keeps its position but still joins the area's elements
  // and is set up.
  void PlaceCombatBody(engine::GameObject& body, engine::GameObject* tileObject) override;
  std::optional<engine::Vec3> GridTileStandPosition(engine::GameObject& tile) override;
  engine::Transform* ElementParent() override;
  void CombatActorAddProp(engine::GameObject& body, const std::string& key, const std::string& prop) override;
  void CombatActorRemoveProp(engine::GameObject& body, const std::string& key) override;
  void EnsureElementsDepthSorting(engine::GameObject& object) override;
  void AddBodyBuilder(engine::GameObject& object) override;
  // The fight's staging of combat bodies (world/actors/CombatBodyStaging.cpp).
  std::optional<CombatBodyInfo> CombatBody(engine::GameObject& body) override;
  void CombatBodyMoveTo(engine::GameObject& body, const engine::Vec3& goal, float speed,
                        const std::optional<std::string>& animation, bool fQueued) override;
  void CombatBodyTeleportTo(engine::GameObject& body, const engine::Vec3& goal, bool fQueued) override;
  void CombatBodyAnimate(engine::GameObject& body, const std::string& animation, bool fQueued, bool fSnap) override;
  void CombatBodySwapSprite(engine::GameObject& body, const std::string& part, const std::string& sprite) override;
  std::optional<engine::Vec3> CombatBodyProjectileSource(engine::GameObject& body, const std::optional<std::string>& part,
                                                         const engine::Vec3& offset) override;
  std::optional<engine::Vec3> CombatBodyProjectileTarget(engine::GameObject& body) override;
  engine::Transform* CombatBodyFrame(engine::GameObject& body) override;
  void AddBodyParticleEmitter(engine::GameObject& object, const std::string& key, const std::string& emitter,
                              bool fUnspawnOnUntrigger) override;
  // The travel map's part (GameWaaMapServices.cpp).
  void SetMapObstacles(const std::vector<MapObstacle>& obstacles) override;
  // The route is passed by non-const reference, so the path finder can rewrite the caller's points
  // in place.
  float GAdjustMapPath(std::vector<engine::Vec2>& route) override;
  // The caller owns the trail object and may keep it longer than the map object lives.
  std::unique_ptr<TravelTrail> Trail(engine::GameObject& object) override;
  bool FSetRotating(engine::GameObject& object, bool fRotating) override;
};

// Registers the area's component types with the template reader.
void RegisterAreaComponents();
