/*
 * Applies a configuration of hat, face, hands and gender to the avatar's renderers and keeps it in
 * m_config. Awake fills m_config from what the template shows, so config can compare each new one
 * with the last. EnsureGender then settles which parts and which normal face go with it. Update
 * chooses the face each frame: the animation's first, then the queue of timed ones, then the
 * configured or default one.
 */
#include "world/player/PlayerAvatar.h"

#include "app/ClockState.h"
#include "app/assets/SpriteLoader.h"
#include "data/records/MActor.h"
#include "data/records/MItem.h"
#include "data/player/MPlayer.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/core/Template.h"
#include "engine/render/SpriteRenderer.h"

namespace {

void SetActive(const std::vector<engine::Ref<engine::GameObject>>& objects, bool active) {
  for (const auto& ref : objects)
    if (engine::GameObject* go = ref.get()) go->SetActive(active);
}

// The sprite name the worn item of a slot carries, or none.
std::optional<std::string> GearSprite(const std::string& slot) {
  MItem* item = MPlayer::instance().ItemGetGear(slot);
  if (!item) return std::nullopt;
  std::string sprite = item->GetStr("sprite");
  if (sprite.empty()) return std::nullopt;
  return sprite;
}

// The last child of the hand's parent that is not the hand's own picture: the held object.
engine::GameObject* HeldObject(engine::GameObject* parent, engine::SpriteRenderer* hand) {
  if (!parent) return nullptr;
  const std::vector<engine::Transform*>& children = parent->transform().children();
  for (auto it = children.rbegin(); it != children.rend(); ++it) {
    engine::GameObject& child = (*it)->gameObject();
    // Without a hand renderer nothing is skipped, and the last child counts as held. A parent
    // holding only the hand's picture gives null.
    if (hand && &child == &hand->gameObject()) continue;
    return &child;
  }
  return nullptr;
}

}  // namespace

PlayerAvatar::PlayerAvatar() = default;
PlayerAvatar::~PlayerAvatar() = default;

void PlayerAvatar::Reflect(engine::Reflector& r) {
  r.Ref("hatRenderer", hatRenderer);
  r.Ref("faceRenderer", faceRenderer);
  r.Ref("leftHandRenderer", leftHandRenderer);
  r.Ref("rightHandRenderer", rightHandRenderer);
  r.Ref("leftHandParent", leftHandParent);
  r.Ref("rightHandParent", rightHandParent);
  r.Field("faceSpriteNameTemplateCowgirl", faceSpriteNameTemplateCowgirl);
  r.Field("faceSpriteNameTemplateCowboy", faceSpriteNameTemplateCowboy);
  r.Ref("cowboyParts", cowboyParts);
  r.Ref("cowgirlParts", cowgirlParts);
}

// An unknown gender becomes Cowgirl only when it comes from the player record. A Dunno in the
// configuration is returned unchanged, and EnsureGender then hides both part lists.
Gender PlayerAvatar::genderShow() const {
  if (m_config.gender != Gender::Player) return m_config.gender;
  Gender g = PlayerGender();
  return g == Gender::Dunno ? Gender::Cowgirl : g;
}

PlayerAvatar::SpritePtr PlayerAvatar::SprFaceWithGender(const std::string& expression, Gender gender) const {
  return SprFaceFromTemplates(faceSpriteNameTemplateCowboy, faceSpriteNameTemplateCowgirl, expression, gender);
}

// Without a face renderer the avatar's own position stands in for the head.
engine::Vec3 PlayerAvatar::headPosition() const {
  if (engine::SpriteRenderer* face = faceRenderer.get()) return face->transform().position();
  return transform().position();
}

engine::GameObject* PlayerAvatar::faceObject() const {
  engine::SpriteRenderer* face = faceRenderer.get();
  return face ? &face->gameObject() : nullptr;
}

engine::Transform* PlayerAvatar::projectileOrigin() const {
  engine::GameObject* hand = rightHandParent.get();
  return hand ? &hand->transform() : nullptr;
}

engine::GameObject* PlayerAvatar::heldLeft() const { return m_gobjLeftHand.get(); }
engine::GameObject* PlayerAvatar::heldRight() const { return m_gobjRightHand.get(); }

// Face and hands are left unset, so applying this clears the hand sprites and shows the normal
// face.
AvatarConfig PlayerAvatar::configPlayer() {
  AvatarConfig config;
  if (std::optional<std::string> hat = GearSprite("hat")) config.hat = SpriteLoader::SpriteForNameLocalFallback(hat, -1);
  config.gender = Gender::Player;
  return config;
}

// Unlike configPlayer, this puts the worn weapon's sprite in the left hand.
AvatarConfig PlayerAvatar::configPlayerCombat() {
  AvatarConfig config;
  if (std::optional<std::string> hat = GearSprite("hat")) config.hat = SpriteLoader::SpriteLocalForName(hat);
  if (std::optional<std::string> weapon = GearSprite("weapon"))
    config.leftHandSprite = SpriteLoader::SpriteMeleeWeaponForName(weapon, -1);
  config.gender = Gender::Player;
  return config;
}

// The player's actor takes the combat look, and its own hat and face keys are not read. For others
// the gender is Dunno, which tells config to keep the gender the avatar already has.
AvatarConfig PlayerAvatar::ConfigFromActor(MActor* actor) {
  if (!actor) return AvatarConfig{};
  if (actor->isPlayer) return configPlayerCombat();
  AvatarConfig config;
  if (std::optional<std::string> hat = actor->GetString("hat"))
    config.hat = SpriteLoader::SpriteForNameLocalFallback(hat, -1);
  if (std::optional<std::string> face = actor->GetString("face"))
    config.face = SpriteLoader::SpriteForNameLocalFallback(face, -1);
  config.gender = Gender::Dunno;
  return config;
}

void PlayerAvatar::Awake() {
  if (engine::SpriteRenderer* r = hatRenderer.get()) m_config.hat = r->sprite;
  if (engine::SpriteRenderer* r = faceRenderer.get()) m_config.face = r->sprite;
  if (engine::SpriteRenderer* r = leftHandRenderer.get()) m_config.leftHandSprite = r->sprite;
  if (engine::SpriteRenderer* r = rightHandRenderer.get()) m_config.rightHandSprite = r->sprite;
  // The template's face serves as the default until EnsureGender, for a player avatar, replaces it
  // with the gender's normal face.
  if (m_config.face) m_sprFaceDefault = m_config.face;
  // Objects already in the hands are taken over here, so ApplyHand can destroy them when a
  // configuration brings a different template.
  m_gobjLeftHand.reset(HeldObject(leftHandParent.get(), leftHandRenderer.get()));
  m_gobjRightHand.reset(HeldObject(rightHandParent.get(), rightHandRenderer.get()));
  EnsureGender();
}

void PlayerAvatar::ApplyHand(const engine::Ref<engine::GameObject>& parent, const engine::TemplateHandle& current,
                             const engine::TemplateHandle& wanted, engine::Ref<engine::GameObject>& held) {
  engine::GameObject* hand = parent.get();
  // The same template keeps the held object. Without this test a caller that applies its
  // configuration every frame would destroy and rebuild it each time.
  if (!hand || wanted == current) return;
  if (engine::GameObject* old = held.get()) engine::Destroy(old);
  held.reset();
  if (wanted) held.reset(engine::Instantiate(*wanted, &hand->transform(), false));
}

// Null hat or hand sprites clear their renderers, while a null face falls back to the default.
void PlayerAvatar::config(const AvatarConfig& config) {
  if (engine::SpriteRenderer* r = hatRenderer.get()) r->sprite = config.hat;
  SetFace(config.face);
  if (engine::SpriteRenderer* r = leftHandRenderer.get()) r->sprite = config.leftHandSprite;
  if (engine::SpriteRenderer* r = rightHandRenderer.get()) r->sprite = config.rightHandSprite;
  // Both hands must be done before m_config is overwritten, since its old templates are what the
  // new ones are compared with.
  ApplyHand(leftHandParent, m_config.leftHandTemplate, config.leftHandTemplate, m_gobjLeftHand);
  ApplyHand(rightHandParent, m_config.rightHandTemplate, config.rightHandTemplate, m_gobjRightHand);
  const Gender previous = m_config.gender;
  m_config = config;
  // Dunno means no choice, so the gender from before is put back; EnsureGender must follow to work
  // with the final value.
  if (config.gender == Gender::Dunno) m_config.gender = previous;
  EnsureGender();
}

void PlayerAvatar::EnsureGender() {
  const Gender g = genderShow();
  SetActive(cowboyParts, g == Gender::Cowboy);
  SetActive(cowgirlParts, g == Gender::Cowgirl);
  if (m_config.gender == Gender::Player) {
    SpritePtr normal = SprFaceNormal(g);
    // A face that is missing or still the old default follows the gender; one set by a
    // configuration stays. When the player turns from Cowboy to Cowgirl, the old normal face is
    // swapped, but a special face is not.
    if (!m_config.face || !m_sprFaceDefault || m_config.face == m_sprFaceDefault) {
      m_config.face = normal;
      m_sprFaceDefault = normal;
      SetFace(normal);
    }
    m_sprFaceDefault = normal;
  }
  // The stored sprite belongs to the gender it was resolved for, so a running animation face is
  // looked up again.
  if (m_strExpressionAnim) m_sprFaceAnim = SprFaceWithGender(*m_strExpressionAnim, g);
}

void PlayerAvatar::SetFace(const SpritePtr& sprite) {
  engine::SpriteRenderer* face = faceRenderer.get();
  if (!face) return;
  face->sprite = sprite ? sprite : m_sprFaceDefault;
}

// Requests queue up and play one after another. m_tFaceCur is when the front one began, so it is
// set only when the queue was empty; otherwise a new request would prolong the face now showing.
void PlayerAvatar::RequestFace(const std::string& expression, float dT) {
  if (!m_aryFt) m_aryFt.emplace();
  if (m_aryFt->empty()) m_tFaceCur = ClockState::T(ClockState::Clock::World);
  m_aryFt->push_back({SprFace(expression), dT});
}

void PlayerAvatar::SetAnimFace(const std::string& expression) {
  m_strExpressionAnim = expression;
  m_sprFaceAnim = SprFace(expression);
}

void PlayerAvatar::ClearAnimFace() {
  m_strExpressionAnim.reset();
  m_sprFaceAnim = nullptr;
}

void PlayerAvatar::Update() {
  if (ClockState::IsPaused(ClockState::Clock::World)) return;
  if (m_strExpressionAnim) {
    // The queue is not advanced here, but its time runs on, so faces that ran out meanwhile are
    // dropped once the animation face is cleared.
    SetFace(m_sprFaceAnim);
    return;
  }
  // Until the first request there is no queue and the configured face shows; afterwards an empty
  // queue shows the default face.
  if (!m_aryFt) {
    SetFace(m_config.face);
    return;
  }
  const double now = ClockState::T(ClockState::Clock::World);
  while (!m_aryFt->empty() && now - m_tFaceCur >= m_aryFt->front().time) {
    // Advancing by the face's duration, not to the current time, keeps late frames from adding up.
    // Faces of 1 and 2 seconds queued at 10 end at 11 and 13, even if the first is dropped at
    // 11.5. A long frame can drop several.
    m_tFaceCur += m_aryFt->front().time;
    m_aryFt->erase(m_aryFt->begin());
  }
  SetFace(m_aryFt->empty() ? m_sprFaceDefault : m_aryFt->front().face);
}
