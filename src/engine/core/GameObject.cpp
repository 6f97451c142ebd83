/*
 * Creates game objects, attaches components, switches objects on and off and finds them by name or
 * path. An object's own flag is separate from whether it is active in the hierarchy, which also
 * depends on its ancestors; the scene graph does the work when the latter has to change. Destroy
 * only marks an object, leaving removal to the graph.
 */
#include "engine/core/GameObject.h"

#include "engine/Log.h"
#include "engine/core/SceneGraph.h"

namespace engine {

GameObject::GameObject(std::string name) : m_name(std::move(name)) {}

GameObject::~GameObject() = default;

GameObject* GameObject::Create(std::string name, Transform* parent, bool active) {
  auto& graph = SceneGraph::instance();
  auto* go = new GameObject(std::move(name));
  go->m_fActiveSelf = active;
  auto transform = std::unique_ptr<Transform>(new Transform());
  transform->m_gameObject = go;
  go->m_transform = transform.get();
  // The component list owns the transform and holds it as its first entry; m_transform is just a
  // shortcut to it.
  go->m_components.push_back(std::move(transform));
  graph.ObjectCreated();
  if (parent) {
    go->m_transform->m_parent = parent;
    parent->m_children.push_back(go->m_transform);
  } else {
    graph.AddRoot(go);
  }
  // Activation waits until the object is linked to its parent or the roots, so hooks that run
  // during it find the hierarchy in place.
  if (!parent || parent->gameObject().activeInHierarchy()) graph.ActivateTree(*go);
  if (parent) parent->NotifyChildrenChanged();
  return go;
}

void GameObject::SetActive(bool active) {
  if (m_fActiveSelf == active) return;
  m_fActiveSelf = active;
  Transform* parent = m_transform->parent();
  bool parentActive = !parent || parent->gameObject().activeInHierarchy();
  auto& graph = SceneGraph::instance();
  // Under an inactive parent only the flag changes, and no hooks run for the object yet.
  if (active && parentActive && !m_fActiveInHierarchy)
    graph.ActivateTree(*this);
  else if (!active && m_fActiveInHierarchy)
    graph.DeactivateTree(*this);
}

Component* GameObject::AddComponent(std::unique_ptr<Component> component) {
  if (!component) return nullptr;
  Component* c = component.get();
  c->m_gameObject = this;
  m_components.push_back(std::move(component));
  if (m_fActiveInHierarchy) {
    auto& graph = SceneGraph::instance();
    Ref<Component> ref(c);
    graph.AwakeComponent(*c);
    // Awake runs the component's own code, which may destroy it, disable it or deactivate this
    // object, so all three are checked before enabling.
    if (ref && c->enabled() && m_fActiveInHierarchy) graph.EnableComponent(*c);
  }
  return c;
}

namespace {
// Searches depth first, an object before its children. An inactive or marked object hides its
// whole subtree.
GameObject* FindByName(GameObject& go, std::string_view name) {
  if (!go.activeInHierarchy() || go.isMarkedForDestroy()) return nullptr;
  if (go.name() == name) return &go;
  for (Transform* child : go.transform().children())
    if (GameObject* found = FindByName(child->gameObject(), name)) return found;
  return nullptr;
}
}  // namespace

GameObject* GameObject::Find(std::string_view nameOrPath) {
  auto& roots = SceneGraph::instance().roots();
  if (nameOrPath.find('/') != std::string_view::npos) {
    std::string_view path = nameOrPath;
    while (!path.empty() && path.front() == '/') path.remove_prefix(1);
    // For "/World/Enemy/Gun" the root name is "World" and the rest "Enemy/Gun".
    size_t slash = path.find('/');
    std::string_view rootName = path.substr(0, slash);
    std::string_view rest = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    // Several roots may share a name, so a root without an active match does not end the search.
    for (GameObject* root : roots) {
      if (root->name() != rootName || root->isMarkedForDestroy()) continue;
      Transform* t = root->transform().Find(rest);
      if (t && t->gameObject().activeInHierarchy()) return &t->gameObject();
    }
    return nullptr;
  }
  for (GameObject* root : roots)
    if (GameObject* found = FindByName(*root, nameOrPath)) return found;
  return nullptr;
}

void Destroy(Object* object) {
  if (!object) return;
  if (dynamic_cast<Transform*>(object)) {
    Log::Error("A Transform cannot be destroyed alone; destroy its game object instead");
    return;
  }
  SceneGraph::instance().MarkForDestroy(object);
}

}  // namespace engine
