#pragma once
// A thrown or shot object. Fired from a source point to a target point, it flies at `speed`
// along a parabola that rises `arcHeight` per 256 units of distance at its middle, on the World
// clock (a paused world freezes it), spinning its `tumbleTransform` at `tumbleRate` turns per
// second. Fly add-ons (templates or emitter records, sprite particles or beams) ride along from
// the moment it is fired; at the landing it raises `onLand` once, stops them, hides itself and
// makes its hit add-ons at the target. A beam among the fly add-ons holds the landing until its
// front reaches the target. Once nothing it made is still running, it destroys its own object.
// A command that waits for the landing is told through the script queue (Watch).
//
// States: ReadyToFire -> Fired (Fire) -> Landed -> WaitForParticles (next World tick, at once
// without stopAtTarget) -> Destroyed.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/TemplateHandle.h"
#include "render/RenderServices.h"
#include "script/ScriptQueue.h"

class MProjectile;

namespace engine {
class GameObject;
class RenderComponent;
class Transform;
}  // namespace engine

class Projectile : public engine::Component {
 public:
  enum class State : int32_t { ReadyToFire = 0, Fired = 1, Landed = 2, Destroyed = 3, WaitForParticles = 4 };
  enum class Addon : int32_t { Fly = 0, Hit = 1 };

  struct AddonDesc {
    Addon addon = Addon::Fly;
    std::string strEmitter;  // an emitter record; empty for a template
    engine::TemplateHandle gobj;
    engine::Vec3 offset;
  };

  struct AddonRecord {
    engine::Ref<engine::GameObject> gobj;
    engine::Vec3 dPosWorld;
    engine::Vec3 dPosLocal;
    engine::Vec3 euler;
    std::unique_ptr<RenderServices::AddonEffects> effects;
    bool isLocal = false;
  };

  // Template fields.
  float speed = 0;
  float arcHeight = 0;
  bool stopAtTarget = false;
  engine::Ref<engine::Transform> tumbleTransform;
  float tumbleRate = 1;
  std::string hitPrefab;  // template names
  float hitPrefabOffset = 5;
  std::string flyPrefab;
  engine::Vec2 flyPrefabOffset{0, 0};

  engine::Event<> onLand;

  // A projectile made from a record (none without one), showing the named sprite, else the
  // record's.
  static Projectile* Create(MProjectile* record, const std::string& strSprite);
  // A new object of that name with a projectile, a depth-sorting element and a sprite renderer.
  static Projectile* Create(const std::string& name);

  void Fire(engine::Vec3 posFrom, engine::Vec3 posTo);
  void Fire(engine::Transform& xfmFrom, engine::Vec3 posTo);
  void Fire(engine::Transform& xfmFrom, engine::Transform& xfmTo);

  // Reports the start event to the script queue and owes its end until the landing, or until
  // the projectile goes without landing.
  void Watch(const std::string& strEvent);

  State state() const { return m_state; }
  engine::Vec3 posFrom() const { return m_posFrom; }
  engine::Vec3 posTo() const { return m_posTo; }
  float dYArc() const { return m_dYArc; }
  const std::vector<AddonDesc>& addonDescs() const;
  const std::vector<std::unique_ptr<AddonRecord>>& addonRecords() const { return m_aryRec; }
  // The world position at a flight fraction.
  engine::Vec3 PosAt(float u) const;

  void Update() override;
  void OnDestroy() override;
  // Template fields: "speed", "arcHeight", "stopAtTarget", "tumbleTransform", "tumbleRate",
  // "hitPrefab", "hitPrefabOffset", "flyPrefab", "flyPrefabOffset".
  void Reflect(engine::Reflector& r) override;

 private:
  void Init(MProjectile& record, const std::string& strSprite);
  void InitPicture(const std::string& strSprite, float alpha);
  void AddAddon(Addon addon, const std::string& strEmitter, engine::TemplateHandle gobj, engine::Vec3 offset);
  void CreateAddons(Addon addon);
  bool FAnyRecordsActive() const;
  void StopRecords();
  void SetState(State state);
  void UpdateFiredPosition(float u);
  void UpdateTumbler();
  bool FFirstBeamDone() const;

  std::optional<std::vector<AddonDesc>> m_aryDesc;
  State m_state = State::ReadyToFire;
  double m_tState = 0;
  engine::Vec3 m_posFrom, m_posTo;
  float m_dYArc = 0;
  engine::Ref<engine::Transform> m_xfmFrom, m_xfmTo;
  std::vector<engine::Ref<engine::RenderComponent>> m_aRendSelf;
  std::vector<std::unique_ptr<AddonRecord>> m_aryRec;
  int m_iBeamFirst = -1;  // the record of the first beam, -1 for none
  std::optional<std::string> m_strEvent;
  ScriptQueueEvents m_events;
};
