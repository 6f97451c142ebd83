/*
 * Keeps the parent and child links between transforms and derives world placement from the local
 * values stored at each level. World values are worked out by walking up the parents on each call,
 * so nothing has to be invalidated when an ancestor moves. Reparenting changes the links first,
 * then restores the world placement if asked, then brings the active state in line with the new
 * parent, and notifies components last, so callbacks see the finished tree. Objects without a
 * parent are listed in the scene graph's roots instead of in a child list.
 */
#include "engine/core/Transform.h"

#include <algorithm>

#include "engine/Log.h"
#include "engine/core/GameObject.h"
#include "engine/core/SceneGraph.h"

namespace engine {

namespace {

// Calls fn on each target that is still there and active; one that fails is logged and the rest
// still hear.
void NotifyEach(std::vector<Ref<Component>>& targets, void (Component::*fn)(), const char* what) {
  // The refs are resolved again at each turn because an earlier callback may have destroyed or
  // disabled a later target.
  for (auto& ref : targets) {
    Component* c = ref.get();
    if (!c || !c->isActiveAndEnabled()) continue;
    try {
      (c->*fn)();
    } catch (const std::exception& e) {
      Log::Error(std::string(what) + " failed: " + e.what());
    }
  }
}

}  // namespace

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
  if (parent == m_parent) return;
  // A cycle would make the upward walks, such as root() and localToWorldMatrix(), run forever.
  if (parent && parent->IsChildOf(*this)) {
    Log::Error("Cannot place [" + name() + "] under itself or one of its children");
    return;
  }
  Vec3 worldPos;
  Quat worldRot;
  Vec3 worldScale;
  // These must be read while the old parent is still linked, since they are computed through it.
  if (worldPositionStays) {
    worldPos = position();
    worldRot = rotation();
    worldScale = lossyScale();
  }
  auto& graph = SceneGraph::instance();
  Transform* oldParent = m_parent;
  if (oldParent) {
    std::erase(oldParent->m_children, this);
  } else {
    // An object is either in its parent's child list or among the graph's roots, so leaving one
    // goes with entering the other.
    graph.RemoveRoot(&gameObject());
  }
  m_parent = parent;
  if (parent) {
    parent->m_children.push_back(this);
  } else {
    graph.AddRoot(&gameObject());
  }
  if (worldPositionStays) {
    SetPosition(worldPos);
    SetRotation(worldRot);
    // Scale is divided per axis: world scale 6 under a parent of scale 2 gives local 3. An axis
    // where the parent's scale is 0 takes the world value undivided.
    Vec3 ps = parent ? parent->lossyScale() : Vec3::one();
    auto div = [](float a, float b) { return b != 0 ? a / b : a; };
    m_localScale = {div(worldScale.x, ps.x), div(worldScale.y, ps.y), div(worldScale.z, ps.z)};
  }
  GameObject& go = gameObject();
  // Being active in the hierarchy depends on the parent too, so a move can switch a whole subtree
  // on or off while its own activeSelf flag stays the same.
  bool parentActive = !parent || parent->gameObject().activeInHierarchy();
  bool shouldBeActive = parentActive && go.activeSelf();
  if (shouldBeActive != go.activeInHierarchy()) {
    if (shouldBeActive)
      graph.ActivateTree(go);
    else
      graph.DeactivateTree(go);
  }
  NotifyParentChanged();
  if (oldParent) oldParent->NotifyChildrenChanged();
  if (parent) parent->NotifyChildrenChanged();
}

void Transform::NotifyParentChanged() {
  // Targets from the whole subtree are gathered before any callback runs, so callbacks may change
  // children or components without disturbing this walk.
  std::vector<Ref<Component>> targets;
  std::vector<Transform*> stack{this};
  while (!stack.empty()) {
    Transform* t = stack.back();
    stack.pop_back();
    for (const auto& c : t->gameObject().components())
      if (c->isActiveAndEnabled()) targets.emplace_back(c.get());
    for (Transform* child : t->m_children) stack.push_back(child);
  }
  NotifyEach(targets, &Component::OnTransformParentChanged, "OnTransformParentChanged");
}

void Transform::NotifyChildrenChanged() {
  GameObject& go = gameObject();
  if (!go.activeInHierarchy() || go.isMarkedForDestroy()) return;
  std::vector<Ref<Component>> targets;
  for (const auto& c : go.components())
    if (c->isActiveAndEnabled()) targets.emplace_back(c.get());
  NotifyEach(targets, &Component::OnTransformChildrenChanged, "OnTransformChildrenChanged");
}

Transform* Transform::GetChild(int index) const {
  if (index < 0 || index >= childCount()) return nullptr;
  return m_children[static_cast<size_t>(index)];
}

int Transform::GetSiblingIndex() const {
  const auto& list = m_parent ? m_parent->m_children : std::vector<Transform*>{};
  if (!m_parent) {
    // A root's index is its place in the graph's root list, or 0 if it isn't listed there.
    const auto& roots = SceneGraph::instance().roots();
    auto it = std::find(roots.begin(), roots.end(), &gameObject());
    return it == roots.end() ? 0 : static_cast<int>(it - roots.begin());
  }
  auto it = std::find(list.begin(), list.end(), this);
  return static_cast<int>(it - list.begin());
}

void Transform::SetSiblingIndex(int index) {
  if (!m_parent) return;  // the order of roots is creation order
  auto& list = m_parent->m_children;
  std::erase(list, this);
  // The index counts positions after the removal: with children A, B, C, moving A to 1 gives B, A,
  // C. Anything past the end is clamped to last place, which SetAsLastSibling relies on.
  index = std::clamp(index, 0, static_cast<int>(list.size()));
  list.insert(list.begin() + index, this);
  m_parent->NotifyChildrenChanged();
}

void Transform::SetAsLastSibling() {
  if (m_parent) SetSiblingIndex(static_cast<int>(m_parent->m_children.size()));
}

Transform* Transform::root() {
  Transform* t = this;
  while (t->m_parent) t = t->m_parent;
  return t;
}

bool Transform::IsChildOf(const Transform& ancestor) const {
  for (const Transform* t = this; t; t = t->m_parent)
    if (t == &ancestor) return true;
  return false;
}

Transform* Transform::Find(std::string_view path) const {
  const Transform* cur = this;
  while (!path.empty()) {
    size_t slash = path.find('/');
    std::string_view part = path.substr(0, slash);
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    // Empty parts are skipped, so "a//b" and "/a/b" read as "a/b", and an empty path returns this
    // transform.
    if (part.empty()) continue;
    const Transform* next = nullptr;
    for (Transform* child : cur->m_children)
      if (child->gameObject().name() == part && !child->gameObject().isMarkedForDestroy()) {
        next = child;
        break;
      }
    // Only the first child with a matching name is followed. If it lacks the rest of the path the
    // search fails, even when a later sibling of the same name has it.
    if (!next) return nullptr;
    cur = next;
  }
  return const_cast<Transform*>(cur);
}

Mat4 Transform::localToWorldMatrix() const {
  Mat4 local = Mat4::TRS(m_localPosition, m_localRotation, m_localScale);
  // The parent's matrix stands on the left, so a point goes through the local placement first and
  // then through each ancestor outwards.
  return m_parent ? m_parent->localToWorldMatrix() * local : local;
}

Vec3 Transform::position() const {
  return m_parent ? m_parent->localToWorldMatrix().MultiplyPoint(m_localPosition) : m_localPosition;
}

void Transform::SetPosition(Vec3 world) {
  m_localPosition = m_parent ? m_parent->worldToLocalMatrix().MultiplyPoint(world) : world;
}

Quat Transform::rotation() const {
  return m_parent ? (m_parent->rotation() * m_localRotation).Normalized() : m_localRotation;
}

void Transform::SetRotation(Quat world) {
  // Undoing the parent's world rotation leaves the part this object must add itself. Normalizing
  // keeps rounding errors from building up.
  m_localRotation = m_parent ? (m_parent->rotation().Inverse() * world).Normalized() : world.Normalized();
}

Vec3 Transform::lossyScale() const {
  return m_parent ? Vec3::Scale(m_parent->lossyScale(), m_localScale) : m_localScale;
}

}  // namespace engine
