#pragma once
// What shots leave behind: GroundDust puts a copy of its dust template where its shape is shot;
// ShotDecals leaves a mark where any shape on its object (or only its own, with selfOnly) is
// shot, keeps at most maxDecals of them (the oldest goes first) and orders the marks' sorters
// so that later marks draw above earlier ones.

#include <cstdint>
#include <memory>
#include <vector>

#include "combat/CombatServices.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/TemplateHandle.h"

namespace engine {
class GameObject;
class RenderComponent;
}  // namespace engine

class GroundDust : public engine::Component {
 public:
  engine::TemplateHandle dustPrefab;

  void OnShoot(const engine::Vec3& pos);

  void Start() override;
  void Reflect(engine::Reflector& r) override;

 private:
  std::unique_ptr<CombatServices::ShotSubscription> m_shot;
};

class ShotDecals : public engine::Component {
 public:
  engine::TemplateHandle decalPrefab;
  engine::Ref<engine::RenderComponent> referenceRenderer;
  int32_t renderOrderOffset = 1;
  bool selfOnly = false;
  int32_t maxDecals = 50;

  void OnShoot(const engine::Vec3& posWorld);
  // The marks, oldest first.
  std::vector<engine::GameObject*> decals() const;

  void Awake() override;
  void Reflect(engine::Reflector& r) override;

 private:
  std::vector<engine::Ref<engine::GameObject>> m_aryGobjDecal;
  // The marks that carry a depth sorter, oldest first.
  std::vector<engine::Ref<engine::GameObject>> m_arySdsDecal;
  std::vector<std::unique_ptr<CombatServices::ShotSubscription>> m_shots;
};
