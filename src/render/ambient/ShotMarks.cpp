/*
 * Leaves visible marks where shots land, in two independent components. GroundDust spawns an
 * effect at each hit on its first shape, while ShotDecals listens to one or many shapes and keeps
 * a limited queue of decals, oldest first. Both subscribe at start-up and parent what they spawn
 * to themselves. ShotDecals also keeps a second list of the decals that accepted a depth sorter,
 * to order them among each other.
 */
#include "render/ambient/ShotMarks.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/core/Template.h"
#include "engine/core/Transform.h"
#include "engine/render/RenderComponent.h"
#include "render/ambient/ShotHandlers.h"
#include "world/WaaServices.h"

using engine::Vec3;

void GroundDust::Reflect(engine::Reflector& r) { r.Asset("dustPrefab", dustPrefab); }

// Without a shape in the hierarchy nothing is subscribed and no dust appears.
void GroundDust::Start() {
  if (engine::GameObject* shape = FirstShootableObject(gameObject()))
    m_shot = CombatServices::Instance().SubscribeShoot(*shape, [this](const Vec3& p) { OnShoot(p); });
}

void GroundDust::OnShoot(const Vec3& pos) {
  if (!dustPrefab) return;
  if (engine::GameObject* dust = engine::Instantiate(*dustPrefab, nullptr)) {
    dust->transform().SetPosition(pos);
    dust->transform().SetParent(&transform(), true);
  }
}

void ShotDecals::Reflect(engine::Reflector& r) {
  r.Asset("decalPrefab", decalPrefab);
  r.Ref("referenceRenderer", referenceRenderer);
  r.Field("renderOrderOffset", renderOrderOffset);
  r.Field("selfOnly", selfOnly);
  r.Field("maxDecals", maxDecals);
}

void ShotDecals::Awake() {
  auto listen = [this](engine::GameObject& shape) {
    if (auto shot = CombatServices::Instance().SubscribeShoot(shape, [this](const Vec3& p) { OnShoot(p); }))
      m_shots.push_back(std::move(shot));
  };
  if (selfOnly)
    listen(gameObject());
  else
    for (engine::GameObject* shape : ShootableObjects(gameObject())) listen(*shape);
}

std::vector<engine::GameObject*> ShotDecals::decals() const {
  std::vector<engine::GameObject*> out;
  for (const auto& ref : m_aryGobjDecal)
    if (engine::GameObject* go = ref.get()) out.push_back(go);
  return out;
}

void ShotDecals::OnShoot(const Vec3& posWorld) {
  if (!decalPrefab) return;
  engine::GameObject* decal = engine::Instantiate(*decalPrefab, nullptr);
  if (!decal) return;
  decal->transform().SetPosition(posWorld);
  decal->transform().SetParent(&transform(), true);
  decal->transform().SetLocalRotation(engine::Quat::identity());
  WaaServices& sorting = WaaServices::Instance();
  // The mark's sorter follows the reference renderer when there is one; its offset is set below.
  const bool fSorted = sorting.FSetSelfDepthSorter(*decal, referenceRenderer.get(), renderOrderOffset);

  // Makes room before the new decal is added: a maximum of 5 keeps 4 old ones. Zero or less keeps
  // none, yet the new decal still shows.
  const size_t keep = static_cast<size_t>(std::max(maxDecals - 1, 0));
  while (m_aryGobjDecal.size() > keep) {
    if (engine::GameObject* oldest = m_aryGobjDecal.front().get()) engine::Destroy(*oldest);
    m_aryGobjDecal.erase(m_aryGobjDecal.begin());
  }
  m_aryGobjDecal.emplace_back(decal);

  if (fSorted) m_arySdsDecal.emplace_back(decal);
  // Drops decals that are gone or were marked for destruction just above, so the loop below can
  // dereference each entry.
  std::erase_if(m_arySdsDecal, [](const engine::Ref<engine::GameObject>& ref) {
    return !ref.get() || ref->isMarkedForDestroy();
  });
  int32_t i = 0;
  // Renumbers from the oldest on each shot, so newer decals get higher offsets: three decals with
  // an offset of 10 get 10, 11 and 12.
  for (const auto& ref : m_arySdsDecal) sorting.FSetSelfDepthSorter(*ref, nullptr, i++ + renderOrderOffset);
}
