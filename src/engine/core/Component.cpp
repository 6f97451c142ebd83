/*
 * Forwards a component's requests to its game object and the scene graph. SetEnabled always
 * records the flag, but calls hooks through the graph only while the object is active in the
 * hierarchy.
 */
#include "engine/core/Component.h"

#include "engine/Log.h"
#include "engine/core/GameObject.h"
#include "engine/core/SceneGraph.h"

namespace engine {

Component::~Component() = default;

Transform& Component::transform() const { return m_gameObject->transform(); }

const std::string& Component::name() const { return m_gameObject->name(); }

void Component::SetEnabled(bool enabled) {
  if (m_fEnabled == enabled) return;
  m_fEnabled = enabled;
  if (!m_gameObject || !m_gameObject->activeInHierarchy()) return;
  auto& graph = SceneGraph::instance();
  if (enabled) {
    // A component that was disabled when its object became active may not have been awoken yet.
    // Awake can itself disable the component or switch off its object, so both are checked again
    // before enabling.
    if (!m_fAwoken) graph.AwakeComponent(*this);
    if (m_fEnabled && m_gameObject->activeInHierarchy()) graph.EnableComponent(*this);
  } else {
    graph.DisableComponent(*this);
  }
}

RoutineHandle Component::StartRoutine(Routine routine) {
  if (!m_fEnabled || !m_gameObject || !m_gameObject->activeInHierarchy() || isMarkedForDestroy()) {
    Log::Warning("A routine could not start because its component [" + name() + "] is inactive");
    return {};
  }
  return SceneGraph::instance().StartRoutine(std::move(routine), this);
}

void Component::StopRoutine(RoutineHandle& handle) {
  SceneGraph::instance().StopRoutine(handle.id());
  // Clearing the caller's handle keeps it from referring to the stopped routine.
  handle = {};
}

void Component::StopAllRoutines() { SceneGraph::instance().StopRoutinesOf(this); }

}  // namespace engine
