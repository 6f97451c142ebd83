#pragma once
// The scene graph: every game object, the ordered list of enabled components that Update runs,
// the routines, and the destruction queue. The engine's frame calls its steps in this order:
//   RunUpdate (Start of new components, then Update), RunRoutines, RunLateUpdate,
//   RunEndOfFrameRoutines, FlushDestroyed.
// FrameDriver (engine/Engine.h) runs whole frames headless for tests.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/core/Routine.h"

namespace engine {

class Component;
class GameObject;
class Transform;

class SceneGraph {
 public:
  static SceneGraph& instance();
  // Destroys every object and routine at once (OnDisable and OnDestroy run); for tests and shutdown.
  static void Reset();

  const std::vector<GameObject*>& roots() const { return m_roots; }
  size_t objectCount() const { return m_cObjects; }

  void RunUpdate();
  void RunRoutines();
  void RunLateUpdate();
  void RunEndOfFrameRoutines();
  void FlushDestroyed();

  void SendApplicationQuit();
  void SendApplicationPause(bool paused);

  // Routines; owner may be none (then only Stop or Reset ends them).
  RoutineHandle StartRoutine(Routine routine, Component* owner);
  void StopRoutine(uint64_t id);
  void StopRoutinesOf(const Component* owner);
  bool IsRoutineRunning(uint64_t id) const;
  size_t routineCount() const { return m_routines.size(); }

  // The first active object carrying a component of type T, in tree order.
  template <typename T>
  T* FindObjectOfType(bool includeInactive = false) const;

  // Work the frame should do before its next Update (scene loads use this): run once, in order.
  void Defer(std::function<void()> work) { m_deferred.push_back(std::move(work)); }

 private:
  friend class GameObject;
  friend class Transform;
  friend class Component;
  friend void Destroy(Object*);
  friend uint64_t internal::StartNestedRoutine(Routine, uint64_t);
  friend bool internal::InEndOfFrameStep();

  struct RoutineState {
    std::coroutine_handle<Routine::promise_type> handle;
    Ref<Component> owner;
    bool hasOwner = false;
    bool running = false;
    bool stopRequested = false;
  };

  SceneGraph() = default;
  ~SceneGraph();

  void AddRoot(GameObject* go);
  void RemoveRoot(GameObject* go);
  void ObjectCreated() { ++m_cObjects; }

  // Activation changes.
  void ActivateTree(GameObject& go);    // called when go became active in the hierarchy
  void DeactivateTree(GameObject& go);  // called when go stopped being active in the hierarchy
  void EnableComponent(Component& c);
  void DisableComponent(Component& c);
  void AwakeComponent(Component& c);

  void MarkForDestroy(Object* object);
  void DestroyObjectNow(GameObject* go);
  void DestroyComponentNow(Component* c);
  void TearDown(GameObject& go);  // OnDisable and OnDestroy for the subtree
  void DeleteTree(GameObject* go);

  bool Resume(std::map<uint64_t, RoutineState>::iterator it);
  void EraseRoutine(uint64_t id);
  void RunRoutinePass(bool endOfFrame);
  void CompactLive();
  // Calls fn on every started live component in activation order (components that join during
  // the pass wait for the next one), then closes the holes left by those that went away.
  void RunLivePass(const char* what, void (Component::*fn)());

  std::vector<GameObject*> m_roots;
  size_t m_cObjects = 0;
  std::vector<Component*> m_live;  // activation order; null where one left during a pass
  bool m_fLiveHoles = false;
  std::vector<Ref<Component>> m_toStart;
  std::vector<Ref<Object>> m_toDestroy;
  std::vector<std::function<void()>> m_deferred;
  std::map<uint64_t, RoutineState> m_routines;
  uint64_t m_nextRoutineId = 1;
  bool m_fInEndOfFrame = false;
  int m_updateDepth = 0;
};

}  // namespace engine

#include "engine/core/GameObject.h"

namespace engine {
template <typename T>
T* SceneGraph::FindObjectOfType(bool includeInactive) const {
  for (GameObject* root : m_roots)
    if (T* t = root->GetComponentInChildren<T>(includeInactive)) return t;
  return nullptr;
}
}  // namespace engine
