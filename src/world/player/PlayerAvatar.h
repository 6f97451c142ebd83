#pragma once
// The posed figure of the player (or of a combatant) in interface scenes: a hat, a face, two
// hands that may hold objects made from templates, and gender parts, set from a configuration.
// Faces queued with a time show one after the other on the World clock; an expression set by an
// animation wins over every other face.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/TemplateHandle.h"
#include "world/player/PlayerLook.h"

namespace engine {
class GameObject;
class Sprite;
class SpriteRenderer;
class Transform;
}  // namespace engine

class MActor;

struct AvatarConfig {
  std::shared_ptr<engine::Sprite> hat, face, leftHandSprite, rightHandSprite;
  engine::TemplateHandle leftHandTemplate, rightHandTemplate;  // an object made from each is held
  Gender gender = Gender::Dunno;
};

class PlayerAvatar : public engine::Component {
 public:
  using SpritePtr = std::shared_ptr<engine::Sprite>;

  struct FaceTime {
    SpritePtr face;
    float time = 0;
  };

  // Template fields.
  engine::Ref<engine::SpriteRenderer> hatRenderer, faceRenderer, leftHandRenderer, rightHandRenderer;
  engine::Ref<engine::GameObject> leftHandParent, rightHandParent;
  std::string faceSpriteNameTemplateCowgirl = "PC_headFace_{0}_f";
  std::string faceSpriteNameTemplateCowboy = "PC_headFace_{0}";
  std::vector<engine::Ref<engine::GameObject>> cowboyParts, cowgirlParts;

  PlayerAvatar();
  ~PlayerAvatar() override;

  const AvatarConfig& config() const { return m_config; }
  // Shows the configuration: pictures, held objects, gender (Dunno keeps the current one).
  void config(const AvatarConfig& config);
  Gender genderShow() const;
  engine::Vec3 headPosition() const;
  engine::GameObject* faceObject() const;
  engine::Transform* projectileOrigin() const;
  engine::GameObject* heldLeft() const;
  engine::GameObject* heldRight() const;

  // The player in the hat worn, and the player armed for a fight.
  static AvatarConfig configPlayer();
  static AvatarConfig configPlayerCombat();
  static AvatarConfig ConfigFromActor(MActor* actor);

  SpritePtr SprFaceNormal(Gender gender) const { return SprFaceWithGender("normal", gender); }
  SpritePtr SprFaceWithGender(const std::string& expression, Gender gender) const;
  SpritePtr SprFace(const std::string& expression) const { return SprFaceWithGender(expression, genderShow()); }
  const SpritePtr& sprFaceDefault() const { return m_sprFaceDefault; }

  void SetFace(const SpritePtr& sprite);
  void RequestFace(const std::string& expression, float dT);
  void SetAnimFace(const std::string& expression);
  void ClearAnimFace();
  const std::optional<std::string>& expressionAnim() const { return m_strExpressionAnim; }
  void EnsureGender();

  void Awake() override;
  void Update() override;
  // Template fields: "hatRenderer", "faceRenderer", "leftHandRenderer", "rightHandRenderer",
  // "leftHandParent", "rightHandParent", "faceSpriteNameTemplateCowgirl",
  // "faceSpriteNameTemplateCowboy", "cowboyParts", "cowgirlParts".
  void Reflect(engine::Reflector& r) override;

 private:
  void ApplyHand(const engine::Ref<engine::GameObject>& parent, const engine::TemplateHandle& current,
                 const engine::TemplateHandle& wanted, engine::Ref<engine::GameObject>& held);

  AvatarConfig m_config;
  SpritePtr m_sprFaceDefault;
  engine::Ref<engine::GameObject> m_gobjLeftHand, m_gobjRightHand;
  std::optional<std::vector<FaceTime>> m_aryFt;
  double m_tFaceCur = 0;
  std::optional<std::string> m_strExpressionAnim;
  SpritePtr m_sprFaceAnim;
};
