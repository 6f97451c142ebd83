#pragma once
// A combatant's body on a combat grid: binds the object made from an actor template to its actor
// record, sets up and owns its body, turns it toward the other grid, writes its position back
// into the record, and forwards the fight's body commands (moves, teleports, animations, props,
// emitters, sprite swaps), reporting a script error when there is no body.

#include <optional>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "world/bodies/IBodyBuilderController.h"

namespace engine {
class SpriteRig;
class Transform;
}  // namespace engine

class BodyBuilder;
class GridTile;
class MActor;

class Actor : public engine::Component, public IBodyBuilderController, public IBodyBuilderFacing {
 public:
  static constexpr const char* KEY_FACING_LEFT = "facingleft";
  static constexpr const char* KEY_MOVE_SPEED = "movespeed";
  static constexpr const char* KEY_X_OFFSET = "xoffset";
  static constexpr const char* KEY_FRONT_EDGE_OFFSET = "frontoffset";
  static constexpr float DEFAULT_FRONT_EDGE_OFFSET = 25;
  static constexpr const char* KEY_MELEE_ATTACK_OFFSET = "meleedistance";
  static constexpr float DEFAULT_MELEE_ATTACK_OFFSET = 35;
  static constexpr const char* DEFAULT_HEAD_TRANSFORM = "bone_head";
  static constexpr int DEFAULT_MOVE_SPEED = 256;

  // Set by the combat manager before setup.
  MActor* actor = nullptr;
  // Template field: where projectiles leave (the actor itself when not set).
  engine::Ref<engine::Transform> projectileSource;
  engine::Ref<engine::Transform> headTransform;
  engine::Ref<engine::Transform> projectileTarget;
  engine::Vec3 posAttack;
  engine::Vec3 posHome;

  Actor();
  ~Actor() override;

  BodyBuilder* bodybuilder() const;
  GridTile* gridtile() const;
  // Stores the tile; a tile gives the home and attack positions.
  void gridtile(GridTile* tile);
  float frontEdgeOffset() const;
  float meleeDistance() const;
  bool fWantsToFaceLeft() const { return m_fWantsToFaceLeft; }
  bool fSetupDone() const { return m_fSetupDone; }

  // Writes the position back and, the first time only, sets the actor up.
  void Setup();
  void MoveTo(engine::Vec3 goal, float speed, const std::optional<std::string>& animation, bool waited);
  void TeleportTo(engine::Vec3 goal, bool waited);
  void Animate(const std::string& animation, bool waited, bool snap);
  void AddProp(const std::string& key, const std::string& text);
  void RemoveProp(const std::string& key);
  void AddEmitter(const std::string& key, const std::string& text, bool oneShot);
  void SwapSprite(const std::string& part, const std::string& sprite);
  void SetFlipped(bool faceLeft) { m_fWantsToFaceLeft = faceLeft; }

  // IBodyBuilderController.
  bool FWantsActive(BodyBuilder& body) override;
  void UpdateActive(BodyBuilder& body) override;
  void UpdateInactive(BodyBuilder& body) override;
  // IBodyBuilderFacing: a walking body faces its direction of travel.
  void FaceLeft(bool fLeft) override { m_fWantsToFaceLeft = fLeft; }

  void Start() override;
  // Template field: "projectileSource".
  void Reflect(engine::Reflector& r) override;

 private:
  void UpdatePosition();
  void ApplyFacing();
  std::string EventName(const char* kind) const;
  std::string ActorId() const;

  bool m_fSetupDone = false;
  engine::Ref<engine::SpriteRig> m_rig;
  engine::Ref<BodyBuilder> m_bodybuilder;
  bool m_fFaceLeftByDefault = false;
  bool m_fWantsToFaceLeft = false;
  engine::Vec3 m_posLocalRigOffset;
  float m_uAlpha = 1;
  engine::Ref<GridTile> m_gridtile;
};
