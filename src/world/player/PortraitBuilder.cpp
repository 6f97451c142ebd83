/*
 * Fills a portrait's images with sprites, either from the gear in the player record or from the
 * fields of a data record, and shows the parts of one gender. Both ways go through ReplacePart for
 * each part, which sets the picture and then fits the image to it. Facing is a mirrored scale on
 * the root, so the parts need no change of their own.
 */
#include "world/player/PortraitBuilder.h"

#include <cmath>

#include "app/assets/SpriteLoader.h"
#include "data/records/MItem.h"
#include "data/player/MPlayer.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

void PortraitBuilder::Reflect(engine::Reflector& r) {
  r.List("parts", parts, [](engine::Reflector& r, Part& p) {
    r.Field("name", p.name);
    r.Ref("image", p.image);
  });
  r.List("equipment", equipment, [](engine::Reflector& r, EquippedItem& e) {
    r.Field("name", e.name);
    r.Field("bodyPart", e.bodyPart);
    r.Field("combatOnly", e.combatOnly);
  });
  r.Ref("cowboyParts", cowboyParts);
  r.Ref("cowgirlParts", cowgirlParts);
  r.Ref("root", root);
  r.Ref("frame", frame);
  r.Field("facingLeft", facingLeft);
  r.Handler("ShowGender", &PortraitBuilder::ShowGender);
}

void PortraitBuilder::ShowGender(int gender) {
  if (static_cast<Gender>(gender) == Gender::Player) {
    ConfigureForPlayer();
    return;
  }
  // Null data empties every part, so only the gender's own objects remain on view.
  ConfigureFromData(nullptr);
  SetGender(static_cast<Gender>(gender));
}

void PortraitBuilder::ConfigureForPlayer() {
  MPlayer& player = MPlayer::instance();
  for (const Part& part : parts) {
    std::string sprite;
    float alpha = 1;
    bool elvibrato = false;
    for (const EquippedItem& entry : equipment) {
      if (entry.bodyPart != part.name) continue;
      if (MItem* item = player.ItemGetGear(entry.name)) {
        sprite = item->GetStr("sprite");
        alpha = item->GetFloat("alpha", 1);
        elvibrato = item->GetBool("elvibrato", false);
      }
      // The first entry for a part decides, even if its slot is empty; the part then has no sprite
      // name and its image is switched off.
      break;
    }
    ReplacePart(part.name, part.image.get(), sprite, alpha, elvibrato);
  }
  SetGender(PlayerGender());
  UpdateFacing();
}

void PortraitBuilder::ConfigureFromData(MData* data) {
  const bool elvibrato = data && data->GetBool("elvibrato", false);
  for (const Part& part : parts)
    ReplacePart(part.name, part.image.get(), data ? data->GetStr(part.name) : std::string(), 1, elvibrato);
  UpdateFacing();
  // Has to follow ReplacePart, which sets each shown part to alpha 1; this value then covers all
  // the images found except the frame.
  UpdateAlpha(data ? data->GetFloat("alpha", 1) : 1);
}

void PortraitBuilder::faceLeft(bool fLeft) {
  if (fLeft == facingLeft) return;
  facingLeft = fLeft;
  UpdateSizesAndFacing();
}

void PortraitBuilder::SetGender(Gender gender) {
  // A gender other than these two hides both groups.
  SetObjectsActive(cowboyParts, gender == Gender::Cowboy);
  SetObjectsActive(cowgirlParts, gender == Gender::Cowgirl);
}

// The interface toolkit draws images without materials, so the el-vibrato look of a part is left
// to its picture.
void PortraitBuilder::ReplacePart(const std::string& name, engine::Image* image, const std::string& strSprite,
                                  float gAlpha, bool) {
  if (!image) return;
  std::shared_ptr<engine::Sprite> sprite =
      strSprite.empty() ? nullptr : SpriteLoader::SpriteCenteredForName(strSprite, -1);
  image->SetSprite(sprite);
  if (sprite) {
    image->SetEnabled(true);
    engine::Color c = image->color();
    c.a = gAlpha;
    image->SetColor(c);
  } else {
    image->SetEnabled(false);
  }
  UpdateSize(name, image);
}

void PortraitBuilder::UpdateSize(const std::string&, engine::Image* image) {
  if (!image || !image->enabled() || !image->sprite()) return;
  const engine::Sprite& sprite = *image->sprite();
  auto* rect = image->GetComponent<engine::RectTransform>();
  if (!rect) return;
  // Changing the pivot or size can shift the rectangle, so its world position is saved here and
  // restored at the end.
  const engine::Vec3 world = rect->transform().position();
  const engine::Rect& r = sprite.rect();
  // The sprite's pivot is divided by its size to get a fraction: 32 in a width of 128 gives 0.25.
  // An empty rectangle keeps its old pivot, which avoids dividing by zero.
  if (r.width > 0 && r.height > 0) rect->SetPivot({sprite.pivot().x / r.width, sprite.pivot().y / r.height});
  const engine::Vec2 extents = sprite.size() * 0.5f;
  rect->SetSizeWithCurrentAnchors(engine::RectTransform::Axis::Horizontal, extents.x * 2);
  rect->SetSizeWithCurrentAnchors(engine::RectTransform::Axis::Vertical, extents.y * 2);
  rect->transform().SetPosition(world);
}

void PortraitBuilder::UpdateFacing() {
  engine::RectTransform* rect = root.get();
  if (!rect) return;
  engine::Vec3 scale = rect->transform().localScale();
  // Taking the absolute value first keeps the size and makes repeated calls harmless: a scale of
  // -2 facing left stays -2 and does not flip back.
  scale.x = facingLeft ? -std::fabs(scale.x) : std::fabs(scale.x);
  rect->transform().SetLocalScale(scale);
}

void PortraitBuilder::UpdateAlpha(float gAlpha) {
  engine::Image* keep = frame.get();
  for (engine::Image* image : GetComponentsInChildren<engine::Image>(true)) {
    if (image == keep) continue;
    engine::Color c = image->color();
    c.a = gAlpha;
    image->SetColor(c);
  }
}

void PortraitBuilder::UpdateSizesAndFacing() {
  UpdateFacing();
  for (const Part& part : parts) UpdateSize(part.name, part.image.get());
}

void PortraitBuilder::SetObjectsActive(const std::vector<engine::Ref<engine::GameObject>>& objects, bool fActive) {
  for (const auto& ref : objects)
    if (engine::GameObject* go = ref.get()) go->SetActive(fActive);
}
