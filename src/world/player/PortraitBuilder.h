#pragma once
// A portrait of the player (or of any record) in interface panels: image parts filled from the
// player's gear or from a record's texts, sized to their pictures, with gender parts, a facing
// that mirrors the layout, and one opacity for every image but the frame.

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "world/player/PlayerLook.h"

namespace engine {
class GameObject;
class Image;
class RectTransform;
}  // namespace engine

class MData;

class PortraitBuilder : public engine::Component {
 public:
  struct Part {
    std::string name;
    engine::Ref<engine::Image> image;
  };

  // Template fields.
  std::vector<Part> parts;
  std::vector<EquippedItem> equipment;
  std::vector<engine::Ref<engine::GameObject>> cowboyParts, cowgirlParts;
  engine::Ref<engine::RectTransform> root;
  engine::Ref<engine::Image> frame;
  bool facingLeft = false;

  void ConfigureForPlayer();
  // Dresses the portrait from a record (none allowed: every part empty).
  void ConfigureFromData(MData* data);
  bool faceLeft() const { return facingLeft; }
  void faceLeft(bool fLeft);
  void SetGender(Gender gender);
  // For events that carry a gender number: the player (Gender::Player) dresses from the player's
  // gear; any other gender shows the portrait's defaults with that gender's parts.
  void ShowGender(int gender);
  void ReplacePart(const std::string& name, engine::Image* image, const std::string& strSprite, float gAlpha,
                   bool fElvibrato);
  void UpdateFacing();
  void UpdateAlpha(float gAlpha);
  void UpdateSize(const std::string& name, engine::Image* image);
  void UpdateSizesAndFacing();
  static void SetObjectsActive(const std::vector<engine::Ref<engine::GameObject>>& objects, bool fActive);

  // Template fields: "parts" ({"name", "image"}), "equipment" ({"name", "bodyPart",
  // "combatOnly"}), "cowboyParts", "cowgirlParts", "root", "frame", "facingLeft". Handler: "ShowGender".
  void Reflect(engine::Reflector& r) override;
};
