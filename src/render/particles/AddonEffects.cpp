// The effects that ride on a projectile's add-on objects, as the render services give them to
// combat: the first engine particle system, sprite emitter and beam found on an object, and the
// emitters made from emitter records.

#include <memory>

#include "data/store/ModelManager.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"
#include "render/GameRenderServices.h"
#include "render/particles/BeamEmitter.h"
#include "render/particles/Particle2D.h"
#include "render/particles/SpriteParticle.h"

namespace {

// Looks the three effects up once, when it is built, so effects added to the object later are not
// seen. Each query tests its reference again, because a component can vanish while this object
// lives on; m_fHadBeam keeps the one fact that would be lost with it.
class FoundAddonEffects final : public RenderServices::AddonEffects {
 public:
  explicit FoundAddonEffects(engine::GameObject& object)
      : m_psys(object.GetComponentInChildren<Particle2D>(true)),
        m_spart(object.GetComponentInChildren<SpriteParticle>(true)),
        m_beam(object.GetComponentInChildren<BeamEmitter2>(true)),
        m_fHadBeam(m_beam.get() != nullptr) {}

  bool FHasParticleSystem() const override { return m_psys.get() != nullptr; }
  bool FHasSpriteEmitter() const override { return m_spart.get() != nullptr; }
  bool FHasBeam() const override { return m_beam.get() != nullptr; }
  // Decided by the sprite emitter alone: an object with just a particle system or a beam gives
  // false.
  bool FIsLocal() const override {
    const SpriteParticle* sp = m_spart.get();
    return sp && sp->simulateLocal;
  }
  bool FIsActive() const override {
    if (const Particle2D* p = m_psys.get(); p && p->isRunning()) return true;
    if (const SpriteParticle* sp = m_spart.get(); sp && sp->isRunning()) return true;
    if (const BeamEmitter2* b = m_beam.get(); b && b->isRunning()) return true;
    return false;
  }
  void Stop() override {
    // The particle system stops with those below it.
    if (Particle2D* p = m_psys.get())
      for (Particle2D* each : p->GetComponentsInChildren<Particle2D>(true)) each->Untrigger();
    if (SpriteParticle* sp = m_spart.get()) sp->Untrigger();
  }
  void FireBeam(const engine::Vec3& from, const engine::Vec3& to) override {
    BeamEmitter2* beam = m_beam.get();
    if (!beam) return;
    engine::Transform& xfm = beam->transform();
    // Detached before it is placed, so later moves of the add-on's object no longer carry the beam
    // along.
    xfm.SetParent(nullptr, true);
    xfm.SetPosition(from);
    // Without these transforms start() and end() return the positions unchanged, as points in the
    // beam's own space. That is why both ends are converted below, and why the conversion has to
    // follow SetPosition.
    beam->startTransform.reset();
    beam->endTransform.reset();
    beam->startPosition = xfm.InverseTransformPoint(from);
    beam->endPosition = xfm.InverseTransformPoint(to);
    // Does nothing on a beam that is already triggered: that one gets the new ends but keeps its
    // head and tail distances.
    beam->Trigger();
  }
  // A beam that has since been destroyed counts as having hit, so a caller waiting for it is
  // released; an object that had no beam from the outset gives false.
  bool FBeamHitEnd() const override {
    const BeamEmitter2* beam = m_beam.get();
    return beam ? beam->hitEnd : m_fHadBeam;
  }

 private:
  engine::Ref<Particle2D> m_psys;
  engine::Ref<SpriteParticle> m_spart;
  engine::Ref<BeamEmitter2> m_beam;
  bool m_fHadBeam = false;
};

}  // namespace

std::unique_ptr<RenderServices::AddonEffects> GameRenderServices::AddonEffectsOf(engine::GameObject& object) {
  return std::make_unique<FoundAddonEffects>(object);
}

bool GameRenderServices::FAddEmitterFromRecord(engine::GameObject& object, const std::string& emitter) {
  MParticleSystem* psys = ModelManager::GetPsys(emitter);
  if (!psys) return false;
  if (psys->isBeam()) {
    object.AddComponent<BeamEmitter2>()->Init(psys);
  } else {
    object.AddComponent<SpriteParticle>()->Init(*psys, nullptr);
  }
  return true;
}
