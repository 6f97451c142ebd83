#pragma once
// A game object: a name, an active flag, a layer, a Transform and an ordered list of components.
// Objects are owned by the scene graph; code holds raw pointers within a frame and Ref<T> across
// frames. Destroy() is deferred to the end of the frame.

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"

namespace engine {

class GameObject final : public Object {
 public:
  // A new object at the origin, under parent (a root object when none). Created inactive, it
  // wakes only when activated (templates build their trees this way).
  static GameObject* Create(std::string name = "GameObject", Transform* parent = nullptr, bool active = true);

  const std::string& name() const { return m_name; }
  void SetName(std::string name) { m_name = std::move(name); }

  Transform& transform() { return *m_transform; }
  const Transform& transform() const { return *m_transform; }

  bool activeSelf() const { return m_fActiveSelf; }
  bool activeInHierarchy() const { return m_fActiveInHierarchy; }
  void SetActive(bool active);

  int layer() const { return m_layer; }
  void SetLayer(int layer) { m_layer = layer; }

  // Adds a component; on an object active in the hierarchy its Awake and OnEnable run at once.
  template <typename T, typename... Args>
    requires std::is_base_of_v<Component, T>
  T* AddComponent(Args&&... args) {
    return static_cast<T*>(AddComponent(std::make_unique<T>(std::forward<Args>(args)...)));
  }
  Component* AddComponent(std::unique_ptr<Component> component);

  const std::vector<std::unique_ptr<Component>>& components() const { return m_components; }

  template <typename T>
  T* GetComponent() const {
    for (const auto& c : m_components)
      if (!c->isMarkedForDestroy())
        if (auto* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
  }
  template <typename T>
  std::vector<T*> GetComponents() const {
    std::vector<T*> out;
    for (const auto& c : m_components)
      if (!c->isMarkedForDestroy())
        if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    return out;
  }
  // This object first, then its descendants depth first; inactive objects only on request.
  template <typename T>
  T* GetComponentInChildren(bool includeInactive = false) const {
    if (!includeInactive && !m_fActiveInHierarchy) return nullptr;
    if (auto* t = GetComponent<T>()) return t;
    for (Transform* child : m_transform->children())
      if (auto* t = child->gameObject().GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
  }
  template <typename T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
    std::vector<T*> out;
    CollectInChildren<T>(out, includeInactive);
    return out;
  }
  // This object first, then its ancestors.
  template <typename T>
  T* GetComponentInParent(bool includeInactive = false) const {
    for (const Transform* t = m_transform; t; t = t->parent()) {
      const GameObject& go = t->gameObject();
      if (!includeInactive && !go.activeInHierarchy()) continue;
      if (auto* c = go.GetComponent<T>()) return c;
    }
    return nullptr;
  }
  template <typename T>
  std::vector<T*> GetComponentsInParent(bool includeInactive = false) const {
    std::vector<T*> out;
    for (const Transform* t = m_transform; t; t = t->parent()) {
      const GameObject& go = t->gameObject();
      if (!includeInactive && !go.activeInHierarchy()) continue;
      for (T* c : go.GetComponents<T>()) out.push_back(c);
    }
    return out;
  }

  // The active object with that name, or with that path from a root ("root/child/grandchild").
  static GameObject* Find(std::string_view nameOrPath);

 private:
  friend class SceneGraph;
  friend class Transform;
  explicit GameObject(std::string name);
  ~GameObject() override;

  template <typename T>
  void CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
    if (!includeInactive && !m_fActiveInHierarchy) return;
    for (T* c : GetComponents<T>()) out.push_back(c);
    for (Transform* child : m_transform->children())
      child->gameObject().CollectInChildren<T>(out, includeInactive);
  }

  std::string m_name;
  bool m_fActiveSelf = true;
  bool m_fActiveInHierarchy = false;
  int m_layer = 0;
  Transform* m_transform = nullptr;
  std::vector<std::unique_ptr<Component>> m_components;
};

// Marks an object or component for destruction at the end of the frame (a game object takes its
// children and components with it). Destroying a Transform alone is refused.
void Destroy(Object* object);
inline void Destroy(GameObject& object) { Destroy(&object); }

template <typename T>
T* Component::GetComponent() const {
  return m_gameObject->GetComponent<T>();
}
template <typename T>
T* Component::GetComponentInChildren(bool includeInactive) const {
  return m_gameObject->GetComponentInChildren<T>(includeInactive);
}
template <typename T>
T* Component::GetComponentInParent(bool includeInactive) const {
  return m_gameObject->GetComponentInParent<T>(includeInactive);
}
template <typename T>
std::vector<T*> Component::GetComponentsInChildren(bool includeInactive) const {
  return m_gameObject->GetComponentsInChildren<T>(includeInactive);
}

}  // namespace engine
