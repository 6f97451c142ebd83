/*
 * Adds the configured sprites and template copies on a state's first update and undoes them when
 * the state is left. Add records for each entry what it did, in arrays parallel to the entry list,
 * and Remove reads those records to choose how to undo it. The added flag makes repeated calls of
 * either harmless.
 */
#include "world/bodies/AnimObjects.h"

#include <nlohmann/json.hpp>

#include "app/assets/PrefabLoader.h"
#include "app/assets/SpriteLoader.h"
#include "world/ExtensionMethodsHierarchy.h"
#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Template.h"
#include "engine/render/SpriteRenderer.h"
#include "render/RenderServices.h"
#include "world/DepthSortingElement.h"
#include "world/SelfDepthSorter.h"

void AnimObjects::Configure(const nlohmann::json& fields) {
  auto it = fields.find("objects");
  // Without an object array the present entries stay.
  if (it == fields.end() || !it->is_array()) return;
  objects.clear();
  for (const auto& j : *it) {
    if (!j.is_object()) continue;
    Entry e;
    if (j.contains("sprite") && j["sprite"].is_string()) {
      e.assetType = Entry::AssetType::Sprite;
      e.asset = j["sprite"].get<std::string>();
    } else if (j.contains("template") && j["template"].is_string()) {
      e.assetType = Entry::AssetType::Template;
      e.asset = j["template"].get<std::string>();
    }
    e.parent = j.value("parent", std::string());
    objects.push_back(std::move(e));
  }
}

void AnimObjects::OnStateUpdate(engine::Animator& animator, const engine::AnimatorStateInfo& state, int layer) {
  // A transition back into the same state does not count as leaving, so the objects stay.
  if (animator.IsInTransition(layer) && animator.GetNextAnimatorStateInfo(layer).shortNameHash != state.shortNameHash) {
    Remove();
    return;
  }
  Add(animator);
}

void AnimObjects::OnStateExit(engine::Animator&, const engine::AnimatorStateInfo&, int) { Remove(); }

void AnimObjects::Add(engine::Animator& animator) {
  // Called on every update, but acts only once until Remove resets the flag.
  if (m_fAdded) return;
  m_fAdded = true;
  size_t n = objects.size();
  // Sized for all entries up front, so a skipped entry keeps kind None and Remove passes over it.
  m_aGobj.assign(n, {});
  m_aKind.assign(n, Kind::None);
  m_aSprFormer.assign(n, nullptr);
  m_aRendReplaced.assign(n, {});
  for (size_t i = 0; i < n; ++i) {
    const Entry& e = objects[i];
    if (e.asset.empty()) continue;
    engine::Transform* parent = e.parent.empty() ? nullptr : ExtensionMethods::FindDescendant(&animator.transform(), e.parent);
    // An unnamed or unknown descendant falls back to the animator's own object.
    if (!parent) parent = &animator.transform();
    engine::GameObject* made = nullptr;
    if (e.assetType == Entry::AssetType::Sprite) {
      auto sprite = SpriteLoader::SpriteCenteredForName(e.asset, -1);
      if (!sprite) continue;
      if (auto* rend = parent->gameObject().GetComponent<engine::SpriteRenderer>()) {
        // The picture is already showing; with nothing recorded, Remove leaves this renderer
        // alone.
        if (rend->sprite && rend->sprite->name() == sprite->name()) continue;
        // Saved before the new picture goes in, since Remove puts this one back.
        m_aSprFormer[i] = rend->sprite;
        m_aRendReplaced[i].reset(rend);
        rend->sprite = std::make_shared<engine::Sprite>(*sprite);
        m_aKind[i] = Kind::SpriteReplacement;
        continue;
      }
      made = engine::GameObject::Create(sprite->name(), parent);
      made->AddComponent<engine::SpriteRenderer>()->sprite = std::make_shared<engine::Sprite>(*sprite);
      m_aKind[i] = Kind::SpriteObject;
    } else if (e.assetType == Entry::AssetType::Template) {
      auto tmpl = PrefabLoader::Load(e.asset);
      if (!tmpl) continue;
      made = engine::Instantiate(*tmpl, parent);
      if (!made) continue;
      auto effects = RenderServices::Instance().AddonEffectsOf(*made);
      // Decided while the copy is new, because Remove goes by the kind alone to choose between
      // destroying at once and letting particles finish.
      m_aKind[i] = effects->FHasParticleSystem() || effects->FHasSpriteEmitter() ? Kind::ParticleCopy : Kind::ObjectCopy;
    } else {
      continue;
    }
    m_aGobj[i].reset(made);
    // Sorted just above the renderer it hangs from, else as an element of its own.
    engine::RenderComponent* above = nullptr;
    // The search begins at the parent itself and climbs until it meets a renderer or runs out of
    // ancestors.
    for (engine::Transform* t = parent; t && !above; t = t->parent()) above = t->gameObject().GetComponent<engine::RenderComponent>();
    if (above) {
      auto* sds = made->AddComponent<SelfDepthSorter>();
      sds->parent.reset(above);
      sds->orderOffset = 1;
    } else {
      made->AddComponent<DepthSortingElement>()->depthGroup = DepthSortingElement::DepthGroup::Elements;
    }
  }
}

void AnimObjects::Remove() {
  if (!m_fAdded) return;
  // Last made first, so that two pictures put on one renderer give back the one before both.
  for (size_t i = m_aKind.size(); i-- > 0;) {
    switch (m_aKind[i]) {
      case Kind::SpriteReplacement:
        // The renderer may have gone in the meantime, so the reference is checked first.
        if (auto* rend = m_aRendReplaced[i].get()) rend->sprite = m_aSprFormer[i];
        break;
      case Kind::SpriteObject:
      case Kind::ObjectCopy:
        if (auto* go = m_aGobj[i].get()) engine::Destroy(go);
        break;
      case Kind::ParticleCopy:
        // A running system plays out its particles before its object goes.
        if (auto* go = m_aGobj[i].get()) RenderServices::Instance().DestroyWhenParticlesEnd(*go);
        break;
      case Kind::None:
        break;
    }
  }
  // Lets the next update of the state add everything afresh.
  m_fAdded = false;
  m_aGobj.clear();
  m_aKind.clear();
  m_aSprFormer.clear();
  m_aRendReplaced.clear();
}
