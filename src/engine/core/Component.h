#pragma once
// A component: behaviour attached to a game object. The scene graph calls its hooks:
//   Awake        once, when its object is first active in the hierarchy
//   OnEnable     each time it becomes enabled on an object active in the hierarchy
//   Start        once, before its first Update
//   Update       each frame, in the order components were enabled
//   LateUpdate   each frame, after routines and animators
//   OnDisable    when it stops being enabled or its object becomes inactive (routines stop)
//   OnDestroy    when it is destroyed at the end of a frame (only if it was awoken)
// plus contact, hierarchy (children changed, parent changed) and application notices. Reflect names the fields that templates set.

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"

namespace engine {

class GameObject;
class Transform;
class Collider;
class Reflector;

class Component : public Object {
 public:
  ~Component() override;

  GameObject& gameObject() const { return *m_gameObject; }
  Transform& transform() const;
  // The object's name.
  const std::string& name() const;

  bool enabled() const { return m_fEnabled; }
  void SetEnabled(bool enabled);
  // Enabled and on an object that is active in the hierarchy.
  bool isActiveAndEnabled() const { return m_fLive; }

  // Hooks.
  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void Update() {}
  virtual void LateUpdate() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  virtual void OnTriggerEnter(Collider& /*other*/) {}
  virtual void OnTriggerExit(Collider& /*other*/) {}
  virtual void OnTransformChildrenChanged() {}
  // This object or one of its ancestors moved to another parent.
  virtual void OnTransformParentChanged() {}
  virtual void OnApplicationQuit() {}
  virtual void OnApplicationPause(bool /*paused*/) {}

  // Names the fields, references, events and handlers that templates read and bind. Derived
  // types call their base's Reflect first.
  virtual void Reflect(Reflector& /*r*/) {}

  // Routines owned by this component: started at once (running to their first wait), then
  // resumed by the frame; stopped when this component is disabled or destroyed.
  RoutineHandle StartRoutine(Routine routine);
  void StopRoutine(RoutineHandle& handle);
  void StopAllRoutines();

  // Shortcuts to the object's lookups.
  template <typename T>
  T* GetComponent() const;
  template <typename T>
  T* GetComponentInChildren(bool includeInactive = false) const;
  template <typename T>
  T* GetComponentInParent(bool includeInactive = false) const;
  template <typename T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;

 protected:
  Component() = default;

 private:
  friend class GameObject;
  friend class SceneGraph;
  GameObject* m_gameObject = nullptr;
  bool m_fEnabled = true;
  bool m_fAwoken = false;
  bool m_fStarted = false;
  bool m_fLive = false;  // OnEnable called and OnDisable not yet
  int m_liveIndex = -1;  // place in the scene graph's update list
};

}  // namespace engine
