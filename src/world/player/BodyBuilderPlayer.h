#pragma once
// The player's body: a body whose parts show the worn gear, whose animator carries chosen player
// and area values, whose gender parts follow the player record and whose face shows the
// expression asked for (an animation's first, then a timed one, else the normal face). Its dress
// is rebuilt from the player record every frame, so gear, combat and area changes show at once.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Ref.h"
#include "world/bodies/BodyBuilder.h"
#include "world/player/PlayerLook.h"

namespace engine {
class GameObject;
class Sprite;
class SpriteRenderer;
}  // namespace engine

class BodyBuilderPlayer : public BodyBuilder {
 public:
  using SpritePtr = std::shared_ptr<engine::Sprite>;

  // Template fields.
  std::string faceSpriteNameTemplateCowgirl = "PC_headFace_{0}_f";
  std::string faceSpriteNameTemplateCowboy = "PC_headFace_{0}";
  engine::Ref<engine::GameObject> leftHandParent, rightHandParent;
  std::vector<engine::Ref<engine::GameObject>> cowboyParts, cowgirlParts;
  engine::Ref<engine::SpriteRenderer> faceRenderer;
  std::vector<EquippedItem> equipment;

  // The player record's gender.
  static Gender gender();
  SpritePtr SprFace(const std::string& expression) const { return SprFaceWithGender(expression, gender()); }
  SpritePtr SprFaceWithGender(const std::string& expression, Gender g) const;

  // Shows that face for dT seconds of World time; a later request replaces an earlier one.
  void RequestFace(const std::string& expression, float dT);
  void SetAnimFace(const std::string& expression);
  void ClearAnimFace();

  // Puts a face on the face renderer (none: the normal face).
  void SetFace(const SpritePtr& sprite);
  void UpdateFace();
  void UpdateAppearance();
  void EnsureGender();

  const SpritePtr& sprFaceDefault() const { return m_sprFaceDefault; }
  double tExpireFaceTimed() const { return m_tExpireFaceTimed; }

  void Awake() override;
  void Update() override;
  // Template fields: those of the body, then "faceSpriteNameTemplateCowgirl",
  // "faceSpriteNameTemplateCowboy", "leftHandParent", "rightHandParent", "cowboyParts",
  // "cowgirlParts", "faceRenderer", "equipment" ({"name", "bodyPart", "combatOnly"}).
  void Reflect(engine::Reflector& r) override;

 private:
  SpritePtr m_sprFaceTimed;
  double m_tExpireFaceTimed = -1;
  float m_tFaceCur = 0;
  SpritePtr m_sprFaceDefault;
  std::optional<std::string> m_strExpressionAnim;
  SpritePtr m_sprFaceAnim;
  // The template's picture of each dressed part, put back when its slot empties.
  std::map<std::string, std::optional<std::string>> m_mpStrDefaultSprite;
};
