#pragma once
// The player character in an area. It walks by the movement keys or along a route found by the
// area path finder after a click on the ground or on an element, keeps each step inside the
// walkable mesh and the area's edges, turns the body the way it goes, drives the walk and jump
// animations, writes position and facing into the player record, and runs an element's script
// when the player walks into that element's trigger volume. It is the user controller of the
// player's body: the body calls it each frame while no script-driven request runs.

#include <cstdint>
#include <optional>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "world/areas/WaaPlayer.h"
#include "world/bodies/IBodyBuilderController.h"
#include "world/paths/GulPath.h"

namespace engine {
class Collider;
class SpriteRig;
}  // namespace engine

class BodyBuilder;
class BodyBuilderPlayer;
class Element;
class MWaa;

class PlayerController : public engine::Component,
                         public IBodyBuilderController,
                         public IBodyBuilderFacing,
                         public WaaPlayer {
 public:
  enum class State : int32_t { Nil = 0, AutoIdle = 1, Stand = 2, Walk = 3, PathFind = 4, PathWalk = 5, Hidden = 6 };

  static constexpr float MIN_REPATH_INTERVAL = 0.1f;
  static constexpr float MIN_REPATH_DISTANCE = 1.0f;
  static constexpr float debugSpeedBoost = 3.0f;
  // Speed without a body.
  static constexpr float SPEED_WITHOUT_BODY = 25;
  // Height of the popup above a trigger's bottom.
  static constexpr float POPUP_Y_OFFSET = 150;
  // Record depth is world z divided by this.
  static constexpr float YZ_TO_WORLD_Z = 1.5f;

  // Template fields.
  float verticalSpeedMultiplier = 2;
  engine::Vec2 playerSize{33, 10};
  std::string lanternPrefab;
  std::string defaultHatSprite;
  engine::Ref<engine::Collider> objectTrigger;

  static inline PlayerController* instance = nullptr;

  PlayerController();
  ~PlayerController() override;

  BodyBuilderPlayer* bodybuilder() const;
  float playerSpeed() const;
  float speed() const { return playerSpeed(); }
  float playerVerticalSpeed() const { return playerSpeed() * verticalSpeedMultiplier; }
  float verticalSpeed() const { return playerVerticalSpeed(); }
  float speedBoost() const { return 1; }
  bool isAutoIdling() const { return m_state == State::AutoIdle; }
  bool facingRight() const;
  State state() const { return m_state; }
  static const char* StateName(State state);

  void FaceRight();
  void FaceLeft();
  void UpdateDataPosition();
  void UpdateTilt();

  void RequestMoveToElement(Element& element) override;
  void CancelMoveRequest();
  void RequestFace(const std::string& expression, float dT) override;
  bool FIsPathReady() const { return m_path.has_value(); }
  bool FIsPathFailed() const { return !m_path.has_value(); }
  const std::optional<GulPath>& path() const { return m_path; }
  const std::optional<std::string>& idLastScriptTrigger() const { return m_idLastScriptTrigger; }

  // Runs the element's script as its trigger volume asks (see the .cpp for when it does not).
  void TryTriggerElement(Element& element, engine::Collider& collider);

  // WaaPlayer.
  engine::Vec3 Position() override;
  void SetPosition(const engine::Vec3& pos) override;
  void OnWaaLoaded(MWaa* waa) override;
  bool FGoing() const override { return isMarkedForDestroy(); }
  void RequestMoveToPoint(const engine::Vec3& pos) override;
  BodyBuilder* Body() override;

  // IBodyBuilderController.
  bool FWantsActive(BodyBuilder& body) override;
  void UpdateActive(BodyBuilder& body) override;
  void UpdateInactive(BodyBuilder& body) override;

  // A body's move, a script and the area turn the player (IBodyBuilderFacing, WaaPlayer).
  void FaceLeft(bool fLeft) override;

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;
  void OnTriggerEnter(engine::Collider& other) override;
  // Template fields: "verticalSpeedMultiplier", "playerSize", "lanternPrefab", "defaultHatSprite",
  // "objectTrigger".
  void Reflect(engine::Reflector& r) override;

 private:
  void SetState(State state);
  void EnterState(State state);
  void ExitState(State state);
  void RunTransitions();
  // The active frame step of the body's user controller.
  void StepActive();
  bool FShouldAutoIdle() const;
  bool FGetWalkTarget();
  bool FGetPathFindTarget();
  bool FGetPathWalkTarget();
  engine::Vec3 VecLimitZack(engine::Vec3 position, engine::Vec3 move) const;
  void TryToSkipMoveRequest();
  void UpdateAlways(engine::Vec3 position);
  void DropMoveRequest();
  float LegLength(engine::Vec3 a, engine::Vec3 b) const;
  static float Dt();
  static double Now();

  engine::Ref<engine::SpriteRig> m_rig;
  engine::Ref<engine::Collider> m_collider;
  std::optional<std::string> m_idLastScriptTrigger;
  engine::Vec3 m_posMinLastScriptTrigger, m_posMaxLastScriptTrigger;
  State m_state = State::Nil;
  engine::Vec3 m_deltaPosWalk;
  engine::Vec3 m_posPathFindTarget;
  engine::Ref<Element> m_elementPathFindTarget;
  double m_tPathFindTarget = 0;
  std::optional<GulPath> m_path;
  float m_gPathWalk = 0;
  engine::Vec3 m_deltaPosPathWalk;
  bool m_fMoveRequested = false;
  engine::Vec3 m_posMoveRequested;
  engine::Ref<Element> m_elementMoveRequested;
  engine::Ref<BodyBuilderPlayer> m_bodybuilder;
};
