/*
 * Pulls the player's look from the player record into the body. Awake stores the template's
 * pictures and the gender's normal face; after that each Update compares nothing and simply
 * applies gear and animator values again, then picks the face. Faces are resolved to sprites when
 * they are asked for, and UpdateFace only chooses among the stored ones.
 */
#include "world/player/BodyBuilderPlayer.h"

#include "app/ClockState.h"
#include "data/records/MBucket.h"
#include "data/player/MPlayer.h"
#include "data/records/MWaa.h"
#include "data/store/ModelManager.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/render/SpriteRenderer.h"
#include "world/areas/Waa.h"

namespace {

double WorldNow() { return ClockState::T(ClockState::Clock::World); }

void SetActive(const std::vector<engine::Ref<engine::GameObject>>& objects, bool active) {
  for (const auto& ref : objects)
    if (engine::GameObject* go = ref.get()) go->SetActive(active);
}

}  // namespace

Gender BodyBuilderPlayer::gender() { return PlayerGender(); }

BodyBuilderPlayer::SpritePtr BodyBuilderPlayer::SprFaceWithGender(const std::string& expression, Gender g) const {
  return SprFaceFromTemplates(faceSpriteNameTemplateCowboy, faceSpriteNameTemplateCowgirl, expression, g);
}

void BodyBuilderPlayer::Reflect(engine::Reflector& r) {
  BodyBuilder::Reflect(r);
  r.Field("faceSpriteNameTemplateCowgirl", faceSpriteNameTemplateCowgirl);
  r.Field("faceSpriteNameTemplateCowboy", faceSpriteNameTemplateCowboy);
  r.Ref("leftHandParent", leftHandParent);
  r.Ref("rightHandParent", rightHandParent);
  r.Ref("cowboyParts", cowboyParts);
  r.Ref("cowgirlParts", cowgirlParts);
  r.Ref("faceRenderer", faceRenderer);
  r.List("equipment", equipment, [](engine::Reflector& r, EquippedItem& e) {
    r.Field("name", e.name);
    r.Field("bodyPart", e.bodyPart);
    r.Field("combatOnly", e.combatOnly);
  });
}

void BodyBuilderPlayer::Awake() {
  BodyBuilder::Awake();
  // Must run before UpdateAppearance puts gear on the parts, or the map would hold item pictures
  // instead of the template's. For a body part listed twice, emplace keeps the first entry.
  for (const EquippedItem& entry : equipment)
    if (const PartData* pd = PartDataFor(entry.bodyPart)) m_mpStrDefaultSprite.emplace(entry.bodyPart, pd->strSprite);
  EnsureGender();
  UpdateFace();
  UpdateAppearance();
}

void BodyBuilderPlayer::Update() {
  UpdateAppearance();
  BodyBuilder::Update();
  // Gear and animator values are refreshed even while World is paused; only the choice of face
  // waits.
  if (!ClockState::IsPaused(ClockState::Clock::World)) UpdateFace();
}

// Reads the gender at the moment of the call, and the parts and normal face keep it until the next
// call. A gender that is neither Cowboy nor Cowgirl hides both lists.
void BodyBuilderPlayer::EnsureGender() {
  Gender g = gender();
  SetActive(cowboyParts, g == Gender::Cowboy);
  SetActive(cowgirlParts, g == Gender::Cowgirl);
  m_sprFaceDefault = SprFace("normal");
}

void BodyBuilderPlayer::RequestFace(const std::string& expression, float dT) {
  m_sprFaceTimed = SprFace(expression);
  // Asked for at World time 10 with dT 2, the face shows while the time is below 12. An expiry of
  // -1 means no timed face.
  m_tExpireFaceTimed = WorldNow() + dT;
}

void BodyBuilderPlayer::SetAnimFace(const std::string& expression) {
  m_strExpressionAnim = expression;
  m_sprFaceAnim = SprFace(expression);
}

void BodyBuilderPlayer::ClearAnimFace() {
  m_strExpressionAnim.reset();
  m_sprFaceAnim = nullptr;
}

void BodyBuilderPlayer::SetFace(const SpritePtr& sprite) {
  engine::SpriteRenderer* rend = faceRenderer.get();
  if (!rend) return;
  rend->sprite = sprite ? sprite : m_sprFaceDefault;
}

void BodyBuilderPlayer::UpdateFace() {
  SetFace(m_sprFaceDefault);
  // The expression's name, not its sprite, marks an animation face as set, so one without a sprite
  // shows the normal face. A timed face keeps running out underneath: with expiry 12, an animation
  // face cleared at 11 leaves it one more second.
  if (m_strExpressionAnim) {
    SetFace(m_sprFaceAnim);
  } else if (m_tExpireFaceTimed >= 0) {
    if (WorldNow() < m_tExpireFaceTimed) {
      SetFace(m_sprFaceTimed);
    } else {
      m_tExpireFaceTimed = -1;
      m_sprFaceTimed = nullptr;
    }
  }
}

void BodyBuilderPlayer::UpdateAppearance() {
  MPlayer* player = &MPlayer::instance();
  if (player && !equipment.empty()) {
    bool combat = FAnimatorBool("combat", false);
    for (const EquippedItem& entry : equipment) {
      // Outside combat a combat-only entry is passed over, which leaves its part as it is rather
      // than emptying it.
      if (entry.combatOnly && !combat) continue;
      MItem* gear = player->ItemGetGear(entry.name);
      if (gear || !keepDefaultSprites) {
        // Without default sprites to keep, an empty slot also comes here, with a null item.
        ReplaceBodyPartWithItem(entry.bodyPart, gear);
      } else if (const PartData* pd = PartDataFor(entry.bodyPart); pd && pd->strItem) {
        // An emptied slot on a body that keeps its defaults: the template's picture comes back
        // (otherwise the part would go on showing the item taken off).
        RemoveProps(entry.bodyPart);
        auto found = m_mpStrDefaultSprite.find(entry.bodyPart);
        ReplaceBodyPartWithSprite(entry.bodyPart, found != m_mpStrDefaultSprite.end() ? found->second : std::nullopt,
                                  -1, false);
      }
    }
  }
  if (player) {
    if (MBucket* flags = ModelManager::GetBucket("player_anim_flags"))
      for (const std::string& key : flags->lines) SetAnimatorInt(key, player->GetInt(key, 0));
  }
  Waa* waa = Waa::instance;
  MWaa* record = waa ? waa->waa() : nullptr;
  if (record) {
    if (MBucket* flags = ModelManager::GetBucket("player_anim_flags_waa"))
      for (const std::string& key : flags->lines) SetAnimatorInt(key, record->GetInt(key, 0));
  }
  // Stays false until the area has finished loading.
  SetAnimatorBool("interior", waa && waa->isLoaded() && waa->isInterior);
}
