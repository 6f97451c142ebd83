#pragma once
// Placement of a game object: parent, ordered children, local position, rotation and scale.
// Reparenting keeps the local placement unless asked to keep the world placement.

#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

class Transform final : public Component {
 public:
  Transform* parent() const { return m_parent; }
  // Moves this object under parent (none: a root), as its last child. Keeps local position,
  // rotation and scale unless worldPositionStays. Refused when parent is this or a descendant.
  void SetParent(Transform* parent, bool worldPositionStays = false);

  const std::vector<Transform*>& children() const { return m_children; }
  int childCount() const { return static_cast<int>(m_children.size()); }
  Transform* GetChild(int index) const;
  int GetSiblingIndex() const;
  void SetSiblingIndex(int index);
  void SetAsFirstSibling() { SetSiblingIndex(0); }
  void SetAsLastSibling();
  Transform* root();
  bool IsChildOf(const Transform& ancestor) const;  // true for itself as well
  // The descendant at a path of child names separated by '/', inactive ones included.
  Transform* Find(std::string_view path) const;

  Vec3 localPosition() const { return m_localPosition; }
  void SetLocalPosition(Vec3 p) { m_localPosition = p; }
  Quat localRotation() const { return m_localRotation; }
  void SetLocalRotation(Quat q) { m_localRotation = q.Normalized(); }
  Vec3 localScale() const { return m_localScale; }
  void SetLocalScale(Vec3 s) { m_localScale = s; }
  Vec3 localEulerAngles() const { return m_localRotation.EulerAngles(); }
  void SetLocalEulerAngles(Vec3 deg) { m_localRotation = Quat::Euler(deg); }

  Mat4 localToWorldMatrix() const;
  Mat4 worldToLocalMatrix() const { return localToWorldMatrix().InverseAffine(); }
  Vec3 position() const;
  void SetPosition(Vec3 world);
  Quat rotation() const;
  void SetRotation(Quat world);
  Vec3 eulerAngles() const { return rotation().EulerAngles(); }
  Vec3 lossyScale() const;

  Vec3 TransformPoint(Vec3 p) const { return localToWorldMatrix().MultiplyPoint(p); }
  Vec3 InverseTransformPoint(Vec3 p) const { return worldToLocalMatrix().MultiplyPoint(p); }
  Vec3 TransformDirection(Vec3 d) const { return rotation() * d; }
  Vec3 InverseTransformDirection(Vec3 d) const { return rotation().Inverse() * d; }
  Vec3 right() const { return rotation() * Vec3{1, 0, 0}; }
  Vec3 up() const { return rotation() * Vec3{0, 1, 0}; }
  Vec3 forward() const { return rotation() * Vec3{0, 0, 1}; }

 private:
  friend class GameObject;
  friend class SceneGraph;
  void NotifyChildrenChanged();
  void NotifyParentChanged();

  Transform* m_parent = nullptr;
  std::vector<Transform*> m_children;
  Vec3 m_localPosition;
  Quat m_localRotation;
  Vec3 m_localScale = Vec3::one();
};

}  // namespace engine
