/*
 * Connects each prop at Start to the first Shootable found below it, whose shots then call the
 * prop's OnShot. Breakable alone keeps progress, as an index into the pictures it loads at Start;
 * the other two props react afresh to each shot. The subscription holds a Ref instead of a raw
 * pointer, so a shape that outlives its prop calls nothing.
 */
#include "combat/aiming/ShotReactiveProps.h"

#include "app/assets/SpriteLoader.h"
#include "app/sound/SoundPlayer.h"
#include "combat/shooting/Shootable.h"
#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/render/SpriteRenderer.h"
#include "render/RenderServices.h"

namespace {

// Sounds of props stop with the world.
void PlayWorldSound(const std::string& name) {
  if (name.empty()) return;
  if (SoundPlayer* player = SoundPlayer::instance()) player->PlaySound(name, 1, 1, true);
}

// Calls the prop's handler on each shot of the first shape among its children, for as long as
// the prop exists.
template <typename Prop>
bool FSubscribe(Prop& prop) {
  Shootable* shape = prop.template GetComponentInChildren<Shootable>(true);
  if (!shape) return false;
  engine::Ref<Prop> self = &prop;
  shape->onShoot.Subscribe([self](const engine::Vec3&) {
    if (Prop* p = self.get()) p->OnShot();
  });
  return true;
}

}  // namespace

// ------------------------------------------------------------------------------------------------
// Breakable

void Breakable::Start() {
  if (!stateSpriteNames.empty()) {
    m_aSpriteState.clear();
    for (const std::string& name : stateSpriteNames)
      m_aSpriteState.push_back(name.empty() ? nullptr : SpriteLoader::SpriteParticleForName(name, -1));
    // The index starts at -1, so this first step shows picture 0 through the same path as later
    // damage.
    Advance();
  }
  FSubscribe(*this);
  if (auto* ator = GetComponentInChildren<engine::Animator>(true)) {
    m_ator = ator;
    // Whatever state the animator is in now counts as rest, and OnShot compares against it later.
    m_hvStateRest = ator->GetCurrentAnimatorStateInfo(0).fullPathHash;
  }
}

void Breakable::OnShot() {
  PlayWorldSound(hitSound);
  // While the animator is away from its rest state, a hit makes its sound but does no damage, so
  // the animation has to return to rest before the next step.
  if (engine::Animator* ator = m_ator.get())
    if (ator->GetCurrentAnimatorStateInfo(0).fullPathHash != m_hvStateRest) return;  // a hit still plays
  Advance();
}

// One state further. The destruction effects play once, as the last state is reached; the step
// past it only stops the prop from going on.
void Breakable::Advance() {
  // With three names the index goes to 0 at Start, then 1, then 2, where the effects play, then 3,
  // where it stays. Without names there are no steps, and a hit only makes its sound.
  const int cStates = static_cast<int>(m_aSpriteState.size());
  if (cStates == 0 || m_iSpriteState >= cStates) return;
  ++m_iSpriteState;
  if (m_iSpriteState >= cStates) return;
  if (m_iSpriteState == cStates - 1) {
    if (engine::GameObject* go = removeAfterLastState.get()) go->SetActive(false);
    PlayWorldSound(destroyedSound);
    if (engine::GameObject* go = destroyedParticles.get()) RenderServices::Instance().TriggerEmitterTimed(*go, 0.2f);
  }
  auto* rend = GetComponentInChildren<engine::SpriteRenderer>(true);
  if (!rend) return;
  const std::shared_ptr<engine::Sprite>& sprite = m_aSpriteState[static_cast<size_t>(m_iSpriteState)];
  rend->sprite = sprite;
  // An empty name clears the picture, which leaves no height to place it by.
  if (!sprite) return;
  engine::Transform* xfm = spritePositionTransform.get();
  if (!xfm) xfm = &rend->transform();
  // Raises the picture by half its height, so that pictures of different sizes drawn about their
  // centre all stand on the prop's origin: one 2 units tall goes to local y 1.
  xfm->SetPosition(transform().TransformPoint({0, sprite->size().y * 0.5f, 0}));
}

void Breakable::Reflect(engine::Reflector& r) {
  engine::Component::Reflect(r);
  r.Field("stateSpriteNames", stateSpriteNames);
  r.Ref("spritePositionTransform", spritePositionTransform);
  r.Ref("removeAfterLastState", removeAfterLastState);
  r.Ref("destroyedParticles", destroyedParticles);
  r.Field("hitSound", hitSound);
  r.Field("destroyedSound", destroyedSound);
}

// ------------------------------------------------------------------------------------------------
// Shatterable

void Shatterable::Start() { FSubscribe(*this); }

// No shattered flag is kept, so another reported shot plays the particles and the sound again. The
// emitter is looked for on the prop's own object, not on removeOnHit.
void Shatterable::OnShot() {
  if (engine::GameObject* go = removeOnHit.get()) go->SetActive(false);
  RenderServices::Instance().TriggerEmitterTimed(gameObject(), particleDuration);
  PlayWorldSound(hitSound);
}

void Shatterable::Reflect(engine::Reflector& r) {
  engine::Component::Reflect(r);
  r.Ref("removeOnHit", removeOnHit);
  r.Field("particleDuration", particleDuration);
  r.Field("hitSound", hitSound);
}

// ------------------------------------------------------------------------------------------------
// AnimateWhenShot

void AnimateWhenShot::Start() { FSubscribe(*this); }

void AnimateWhenShot::OnShot() {
  // A shot that arrives while the object is inactive is dropped, not saved up for later.
  if (!gameObject().activeInHierarchy()) return;
  if (auto* ator = GetComponent<engine::Animator>()) ator->SetTrigger(triggerName);
}

void AnimateWhenShot::Reflect(engine::Reflector& r) {
  engine::Component::Reflect(r);
  r.Field("triggerName", triggerName);
}
