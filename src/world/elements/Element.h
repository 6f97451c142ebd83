#pragma once
// One object of an area, built from its element record: a visual (an object template or a
// sprite), lights, shadows, a solid collider, a trigger volume that runs the element's script,
// a click area, looping sounds and an animated body. FInit rebuilds only when the record's
// version, its used state or its condition changed. Between refreshes the element is the
// scripts' handle on that object: moves, teleports, animations, props and sounds go through its
// body, and the body's moves are written back into the record.

#include <cstdint>
#include <optional>
#include <string>

#include "data/records/MWaa.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "world/bodies/IBodyBuilderController.h"

namespace engine {
class BoxCollider;
class GameObject;
}  // namespace engine

class BodyBuilder;

class Element : public engine::Component, public IBodyBuilderController, public IBodyBuilderFacing {
 public:
  static constexpr const char* KEY_ON_CREATE_SCRIPT = "oncreate";
  static constexpr const char* KEY_SOUND_NAME_PREFIX = "ambientsound";
  static constexpr const char* KEY_SOUND_VOLUME_PREFIX = "ambientvolume";
  static constexpr const char* KEY_SPRITE_CROP = "crop";
  static constexpr const char* KEY_FORCE_DISABLE = "__forcedisable";
  static constexpr const char* KEY_NO_SHADOW = "noshadow";

  enum class Side : int32_t { None = 0, Front = 1, Back = 2, Left = 3, Right = 4 };

  Element();
  ~Element() override;

  // Builds or refreshes the element from the record; true only when it was (re)built.
  bool FInit(MWaa::MElement* record);
  void ReinitIfNeeded();
  // Forgets collider, trigger, body, visual, click area and sound source and destroys every
  // child object; then un-mirrors.
  void Destroy();
  void UpdateAlpha();
  BodyBuilder* bodybuilderEnsure();
  void AddSound(const std::string& suffix, engine::Vec3 posCenter);

  // Read access.
  MWaa::MElement* element() const { return m_element; }
  float width = 0;
  float height = 0;
  float widthLeft = 0;
  std::optional<std::string> script;
  bool isFloorDecal = false;
  bool isDoor = false;
  bool isBackWall = false;
  bool condition() const { return m_fCondition; }
  bool used() const { return m_fUsed; }  // made with its "used" picture and script
  engine::BoxCollider* trigger() const;
  engine::BoxCollider* coll() const;
  engine::GameObject* visual() const;
  BodyBuilder* bodybuilder() const;
  bool isPlayer() const { return m_fPlayer; }
  std::optional<std::string> onCreateScript() const;
  float alpha() const { return m_uAlpha; }
  bool flipped() const { return m_fFlipped; }
  float degTilt() const { return m_degTilt; }
  // Unique among live elements; part of the wait-event names.
  uint32_t instanceNumber() const { return m_instanceNumber; }

  // The player binding: the element takes the player's body and follows it.
  void SetIsPlayer(bool fPlayer);
  void SetFlipped(bool fFlipped);
  engine::Vec3 PosApproach(engine::Vec3 posRef, engine::Vec2 offset);
  bool FTryGetApproach(engine::BoxCollider* collider, bool fApproachFront, engine::Vec3 posRef, engine::Vec2 offset,
                       engine::Vec3& pos);
  bool FIsIntersecting(engine::Vec3 pos, float dX, float dZ) const;
  engine::Vec3 centerSprite() const;
  void UpdateShootableBounds();

  // Script handle operations (through the body, made when missing).
  void AddProp(const std::string& key, const std::string& prop);
  void AddDecal(const std::string& key, const std::string& decal);
  void RemoveProp(const std::string& key);
  void AddParticleEmitter(const std::string& name, const std::string& emitter, bool fUnspawnOnUntrigger);
  void ResetAnimationState(bool fIsQueued);
  bool FTryIdle(const std::optional<std::string>& anim);
  bool FTryTriggerAnimation(const std::string& anim, bool fIsQueued, bool fSnap);
  void TeleportTo(engine::Vec2 pos, bool fIsQueued);
  void MoveTo(engine::Vec2 pos, float speed, const std::optional<std::string>& anim, bool fIsQueued);
  void PlaySoundPositional(const std::string& name, float volume, float pitch, bool fPauseWithWorldClock);
  // The wait-event name of a queued move of this element.
  std::string StrMoveEvent() const;

  // Body-controller slots.
  bool FWantsActive(BodyBuilder& body) override;
  void UpdateActive(BodyBuilder& body) override;
  void UpdateInactive(BodyBuilder& body) override;
  // The body turns the element when it walks.
  void FaceLeft(bool fLeft) override;

  void Update() override;
  void OnDestroy() override;

 private:
  // Position write-back, from both update slots.
  void AlwaysStep();
  void BuildLights(bool fVisual, float raise);
  // The steps of FInit, in their order.
  struct Build;
  void Place(Build& b);
  void RefreshUnchanged(bool fCondition, bool fNoclip, float alpha, bool fFlip);
  void SetTilt(Build& b);
  void BuildTemplateVisual(Build& b, const std::string& strTemplate);
  void BuildSpriteVisual(Build& b, const std::string& strSprite);
  bool FBuildPlaceholder(Build& b);
  void DressVisual(Build& b);
  void BuildCollidersAndTrigger(Build& b);
  void BuildClickArea(Build& b, engine::Vec3 center, engine::Vec3 size);
  void BindBody(MWaa::MElement& record);
  void AddAmbientSounds(const Build& b);

  bool m_fInitted = false;
  int32_t m_version = -1;
  bool m_fUsed = false;
  bool m_fCondition = false;
  engine::Ref<engine::GameObject> m_gobjVisual;
  engine::Ref<BodyBuilder> m_bodybuilder;
  engine::Ref<engine::GameObject> m_sndsrc;  // the "soundsource" object positional sounds play at
  engine::Ref<engine::BoxCollider> m_collider;
  engine::Ref<engine::BoxCollider> m_trigger;
  engine::Ref<engine::GameObject> m_shootableBounds;
  float m_dTUpdateShootableBounds = 0;
  bool m_fExtendBack = false, m_fExtendForward = false;
  bool m_fFlipped = false;
  float m_degTilt = 0;
  float m_uAlpha = 1;
  bool m_fPlayer = false;
  engine::Vec3 m_posUpdateLast;
  MWaa::MElement* m_element = nullptr;
  bool m_fSpriteVisual = false;
  uint32_t m_instanceNumber = 0;
};
