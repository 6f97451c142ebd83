#pragma once
// Objects that exist while a state plays: a sprite put on a named descendant of the animator's
// object (or shown by a new object under it), or a copy of an object template under it. They are
// removed when a transition leaves the state, or at the latest when it exits; a replaced picture
// gets its former picture back, and a copy carrying a particle system (Particle2D or
// SpriteParticle) is removed once its particles have played out.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/StateMachineBehaviour.h"
#include "engine/core/Ref.h"

namespace engine {
class GameObject;
class Sprite;
class SpriteRenderer;
}  // namespace engine

class AnimObjects : public engine::StateMachineBehaviour {
 public:
  enum class Kind : int32_t { None = 0, SpriteReplacement = 1, SpriteObject = 2, ParticleCopy = 3, ObjectCopy = 4 };
  // In controller files an entry names its asset as {"sprite": name} or {"template": name}, and
  // the descendant as "parent".
  struct Entry {
    enum class AssetType : int32_t { None, Sprite, Template };
    AssetType assetType = AssetType::None;
    std::string asset;
    std::string parent;
  };

  std::vector<Entry> objects;

  void Configure(const nlohmann::json& fields) override;
  void OnStateUpdate(engine::Animator& animator, const engine::AnimatorStateInfo& state, int layer) override;
  void OnStateExit(engine::Animator& animator, const engine::AnimatorStateInfo& state, int layer) override;

  const std::vector<Kind>& kinds() const { return m_aKind; }
  bool added() const { return m_fAdded; }

 private:
  void Add(engine::Animator& animator);
  void Remove();

  bool m_fAdded = false;
  std::vector<engine::Ref<engine::GameObject>> m_aGobj;
  std::vector<Kind> m_aKind;
  // Per entry: the picture a replacement took the place of.
  std::vector<std::shared_ptr<engine::Sprite>> m_aSprFormer;
  std::vector<engine::Ref<engine::SpriteRenderer>> m_aRendReplaced;
};
