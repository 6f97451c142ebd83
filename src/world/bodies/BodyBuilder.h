#pragma once
// An animated body made of named sprite parts. The data decides what each part shows (a sprite
// from a record, or an item worn on it); props, decals, particle emitters and looping sounds are
// attached by key; the whole body fades by one opacity. It also runs the body's animation and
// move requests: a small state machine on the World clock that accepts a request only when idle,
// reports the requests' wait events to the command queue, and lets the script-side or the
// user-side controller drive the body while it is idle.

#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "script/ScriptQueue.h"

namespace engine {
class GameObject;
class Material;
class SpriteRenderer;
class Transform;
}  // namespace engine

class MData;
class MItem;
class IBodyBuilderController;

class BodyBuilder : public engine::Component {
 public:
  enum class PartType : int32_t { Centered = 0, MeleeWeapon = 1 };
  enum class State : int32_t { Nil = 0, Idle = 1, ForcedIdle = 2, Animate = 3, MoveToPoint = 4 };

  struct BodyPart {
    std::string name;
    engine::Ref<engine::SpriteRenderer> spriteRenderer;
    PartType type = PartType::Centered;
  };

  struct PartData {
    engine::Ref<engine::SpriteRenderer> sprend;
    PartType type = PartType::Centered;
    std::optional<std::string> strItem;
    std::optional<std::string> strSprite;
    float gAlpha = 1;
    float gAlphaOrig = 1;
    // The material the renderer had in the template, put back when no el-vibrato is wanted.
    std::shared_ptr<const engine::Material> matOrig;
    bool fElvib = false;  // the picture shown asked for the el-vibrato look
  };

  // A parsed attachment text: "asset[,part][,x][,y][,z][,rotation]".
  struct PropInfo {
    std::string asset;
    std::optional<std::string> part;
    engine::Transform* xfmPart = nullptr;
    engine::Vec3 pos;
    float rotation = 0;
  };

  struct AnimRequest {
    std::string strAnim;
    std::string strEvent;
    bool fSnap = false;
    static AnimRequest None() { return {}; }
    bool IsNull() const { return strAnim.empty(); }
  };

  struct MoveRequest {
    engine::Vec3 posGoal;
    std::string strEvent;
    float speed = std::numeric_limits<float>::lowest();
    bool isTeleport = false;
    std::string strAnim;
    static MoveRequest None() { return {}; }
    bool IsNull() const { return !isTeleport && speed == std::numeric_limits<float>::lowest(); }
  };

  struct AnimatorParams {
    static constexpr const char* IS_IDLE = "is_idle";
    static constexpr const char* MOVE_SPEED = "move_speed";
    static constexpr const char* WALK = "walk";
  };

  static constexpr float DEFAULT_FLATSTUFF_Z_OFFSET = -0.1f;
  static constexpr const char* CONFIG_PROP_PREFIX = "config_";
  static constexpr int32_t MAX_WAIT_FOR_ANIM_FRAMES = 10;
  static constexpr double MAX_QUEUED_ANIM_TIME = 15;
  // Cross-fade of an animation started by name, in seconds.
  static constexpr float ANIM_CROSSFADE = 0.1f;

  // Template fields.
  std::vector<BodyPart> bodyParts;
  std::vector<engine::Ref<engine::GameObject>> optionalParts;
  int32_t defaultMoveSpeed = 256;
  engine::Ref<engine::Transform> projectileTarget;
  bool keepDefaultSprites = false;
  bool fixedDirection = false;
  float xCenter = 0;

  BodyBuilder();
  ~BodyBuilder() override;

  // --- Parts and attachments -------------------------------------------------------------------
  void ConfigureFromData(MData* data);
  bool FTryReplaceBodyPartInternal(const std::string& partName, const std::optional<std::string>& itemId,
                                   const std::optional<std::string>& spriteName, float alpha, bool elVibrato);
  bool ReplaceBodyPartWithSprite(const std::string& partName, const std::optional<std::string>& spriteName,
                                 float alpha, bool elVibrato) {
    return FTryReplaceBodyPartInternal(partName, std::nullopt, spriteName, alpha, elVibrato);
  }
  void ReplaceBodyPartWithItem(const std::string& partName, MItem* item);
  void ReplaceBodyPartWithItem(const std::string& partName, const std::string& itemId);
  engine::SpriteRenderer* SprGetPart(const std::string& name) const;
  engine::Transform* headTransform() const;
  engine::Transform* XfmFromPart(const std::string& name);
  engine::Transform* rootTransform() const;
  void SetRootTransform(engine::Transform* root) { m_xfmRoot.reset(root); }
  void SetAlpha(float alpha);
  float alpha() const { return m_uAlpha; }
  engine::Vec3 PosProjectileTarget() const;
  engine::Vec3 PosProjectileSource(const std::optional<std::string>& partName, engine::Vec3 offset);
  engine::Vec3 PosFromSpriteAndOffset(const std::string& partName, engine::Vec3 offset);

  void AddProp(const std::string& key, const std::string& text);
  void AddDecal(const std::string& key, const std::string& text);
  void RemoveProp(const std::string& key);
  void RemoveProps(const std::string& prefix);
  void AddParticleEmitter(const std::string& key, const std::string& text, bool oneShot);
  void AddPropsFromData(MData* data, engine::Transform* defaultParent, const std::optional<std::string>& prefix);
  void AddSound(const std::string& soundName, engine::Vec3 worldPosition, float range, float volume);

  // Parses an attachment text; missing offsets are 0 and a missing z is zDefault.
  PropInfo ParsePropInfo(const std::string& text, float zDefault);
  // The attachment stored under a key, or none.
  engine::GameObject* GobjProp(const std::string& key) const;
  const std::map<std::string, engine::Ref<engine::GameObject>>& props() const { return m_mpStrGobjProp; }
  const PartData* PartDataFor(const std::string& name) const;
  bool usesElVibrato() const { return m_fElvib; }

  // The main component's el-vibrato material, or none.
  static std::shared_ptr<const engine::Material> ElVibratoMaterial();
  // Gives every eligible sprite renderer under the object the el-vibrato material.
  static void ApplyElVibrato(engine::GameObject& object, const std::shared_ptr<const engine::Material>& material);

  // --- Animation and move requests -------------------------------------------------------------
  void MoveTo(engine::Vec3 goal, float speed, const std::optional<std::string>& anim,
              const std::optional<std::string>& event);
  void TeleportTo(engine::Vec3 goal, bool waited);
  bool FTryTriggerAnimation(const std::string& anim, const std::optional<std::string>& event, bool snap);
  bool FTryIdle(const std::optional<std::string>& anim);
  void ResetAnimationState(bool waited);
  bool FIsReadyForCommand() const;
  void OnAnimationMarker();

  void SetAnimatorBool(const std::string& name, bool value);
  void SetAnimatorInt(const std::string& name, int32_t value);
  void SetAnimatorTrigger(const std::string& name);
  bool FAnimatorBool(const std::string& name, bool def) const;
  int32_t NAnimatorInt(const std::string& name, int32_t def) const;
  int32_t moveSpeed() const;

  IBodyBuilderController* bodyctrlUser() const;
  void SetBodyctrlUser(IBodyBuilderController* ctrl);
  IBodyBuilderController* bodyctrlScript() const;
  void SetBodyctrlScript(IBodyBuilderController* ctrl);

  State state() const { return m_state; }
  static const char* StateName(State state);
  engine::Animator* animator() const { return m_ator.get(); }
  const AnimRequest& currentAnimRequest() const { return m_areqCur; }
  const MoveRequest& currentMoveRequest() const { return m_mreqCur; }
  const std::string& idleAnimationScript() const { return m_strAnimIdleScript; }
  float idleOffset() const { return m_gIdleOffset; }
  // The end events the body still owes the command queue (a started request's event until it ends).
  const ScriptQueueEvents& events() const { return m_events; }

  // The log texts of a request that did not start; depth is given back in data units (z / 1.5).
  static std::string StrMoveToFailed(engine::Vec3 goal, State state);
  static std::string StrTeleportToFailed(engine::Vec3 goal, State state);
  static std::string StrTriggerAnimationFailed(const std::string& anim, State state);

  void Awake() override;
  void Update() override;
  void OnDestroy() override;
  // Template fields: "bodyParts" ({"name", "spriteRenderer", "type": 0 | 1}), "optionalParts",
  // "defaultMoveSpeed", "projectileTarget", "keepDefaultSprites", "fixedDirection", "xCenter".
  void Reflect(engine::Reflector& r) override;

 protected:
  // The creation step: finds the animator, settles the state, fills the part tables.
  void InitBody();
  // The frame step: the state machine, then the controllers.
  void UpdateBody();

 private:
  void FillPartTables();
  bool UpdateState(float dt);
  void ChangeState(State state);
  void EndAnimEvent(const AnimRequest& areq);
  void EndMoveEvent(const MoveRequest& mreq);
  void UpdateMove(float dt);
  void StartAnimationByName(const std::string& name, bool snap);
  void StartAnimationByHash(int32_t hash, bool snap);
  const std::string& IdleAnimation() const;
  void StartIdleAnimation();
  bool FAnimatorHasState(const std::string& name) const;
  void AddPropFromText(const std::string& key, const std::string& text, engine::Transform* defaultParent,
                       const std::optional<std::string>& prefix);
  void AddDecalFromText(const std::string& key, const std::string& text, engine::Transform* defaultParent,
                        const std::optional<std::string>& prefix);
  void AddEmitterFromText(const std::string& key, const std::string& text, engine::Transform* defaultParent,
                          const std::optional<std::string>& prefix, bool oneShot);
  void PlaceProp(const std::string& key, engine::GameObject& object, const PropInfo& info, engine::Transform* parent);
  void ApplyPartMaterial(PartData& pd, bool elVibrato);
  static double WorldTime();

  std::map<std::string, engine::Ref<engine::GameObject>> m_mpStrGobjProp;
  float m_uAlpha = 1;
  std::map<std::string, PartData> m_mpStrNamePd;
  std::map<const engine::SpriteRenderer*, std::string> m_mpRendStrName;
  double m_tConfigured = -1;
  engine::Ref<engine::Animator> m_ator;
  std::vector<engine::AnimatorControllerParameter> m_aAp;
  int32_t m_hvAnimatorDefaultState = 0;
  float m_gIdleOffset = -1;
  std::string m_strAnimIdleData;
  std::string m_strAnimIdleScript;
  std::string m_strAnimMove;
  bool m_fElvib = false;
  State m_state = State::Nil;
  double m_tState = 0;
  AnimRequest m_areqQueued;
  AnimRequest m_areqCur;
  int32_t m_cFrameWaitForAnimToStart = 0;
  MoveRequest m_mreqQueued;
  MoveRequest m_mreqCur;
  engine::Ref<engine::Transform> m_xfmRoot;
  IBodyBuilderController* m_bodyctrlUser = nullptr;
  engine::Ref<engine::Component> m_refCtrlUser;
  bool m_fCtrlUserIsComponent = false;
  IBodyBuilderController* m_bodyctrlScript = nullptr;
  engine::Ref<engine::Component> m_refCtrlScript;
  bool m_fCtrlScriptIsComponent = false;
  // The end events still owed to the command queue; reported when the body goes away.
  ScriptQueueEvents m_events;
};
