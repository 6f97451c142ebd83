/*
 * Drives the lifetime of components: waking, enabling, starting, per-frame updates, routines and
 * destruction, all through one shared graph. Activation puts components in m_live and m_toStart;
 * RunUpdate empties m_toStart before walking m_live, and RunLateUpdate walks m_live again.
 * Destruction comes in two steps: MarkForDestroy flags and queues, FlushDestroyed runs the hooks
 * and deletes. Hooks may re-enter nearly any of these methods, so lists are copied or moved out
 * before they are walked, and Ref handles show whether an object survived a call.
 */
#include "engine/core/SceneGraph.h"

#include <algorithm>
#include <exception>
#include <string>

#include "engine/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Resets.h"

namespace {
const bool s_registeredReset = engine::Resets::Register(&engine::SceneGraph::Reset, engine::Resets::Order::Objects);
}  // namespace

namespace engine {

namespace {
SceneGraph* g_graph = nullptr;

// Logs and swallows what a hook throws, so that one failing component doesn't end the pass for the
// others.
template <typename Fn>
void Guard(const char* what, Component& c, Fn&& fn) {
  try {
    fn();
  } catch (const std::exception& e) {
    Log::Error(std::string(what) + " of [" + c.name() + "] failed: " + e.what());
  } catch (...) {
    Log::Error(std::string(what) + " of [" + c.name() + "] failed");
  }
}
}  // namespace

SceneGraph& SceneGraph::instance() {
  if (!g_graph) g_graph = new SceneGraph();
  return *g_graph;
}

// Rounds repeat because OnDestroy may create new roots; the limit of 16 ends a teardown that keeps
// making them.
void SceneGraph::Reset() {
  if (!g_graph) return;
  SceneGraph* graph = g_graph;
  // Tear down every tree, then whatever those teardowns queued, then the routines left.
  for (int guard = 0; guard < 16 && !graph->m_roots.empty(); ++guard) {
    // A copy, because DestroyObjectNow takes each root out of m_roots.
    std::vector<GameObject*> roots = graph->m_roots;
    for (GameObject* root : roots) graph->DestroyObjectNow(root);
  }
  graph->m_toDestroy.clear();
  while (!graph->m_routines.empty()) graph->EraseRoutine(graph->m_routines.begin()->first);
  // Cleared after the teardown: hooks and routine destructors may call instance(), which would
  // build a second graph if the pointer were already null.
  g_graph = nullptr;
  delete graph;
}

SceneGraph::~SceneGraph() = default;

void SceneGraph::AddRoot(GameObject* go) { m_roots.push_back(go); }

void SceneGraph::RemoveRoot(GameObject* go) { std::erase(m_roots, go); }

// --- activation -------------------------------------------------------------------------------

void SceneGraph::AwakeComponent(Component& c) {
  if (c.m_fAwoken) return;
  // Set before the hook, so that a re-entrant activation can't call Awake twice.
  c.m_fAwoken = true;
  Guard("Awake", c, [&] { c.Awake(); });
}

void SceneGraph::EnableComponent(Component& c) {
  if (c.m_fLive || c.isMarkedForDestroy()) return;
  c.m_fLive = true;
  if (dynamic_cast<Transform*>(&c)) return;  // placement only: no hooks to run
  // Remembers the slot so that DisableComponent can clear it without a search.
  c.m_liveIndex = static_cast<int>(m_live.size());
  m_live.push_back(&c);
  // A component disabled and enabled again before its Start is queued twice; RunUpdate skips the
  // second entry because m_fStarted is set by then.
  if (!c.m_fStarted) m_toStart.emplace_back(&c);
  Guard("OnEnable", c, [&] { c.OnEnable(); });
}

void SceneGraph::DisableComponent(Component& c) {
  if (!c.m_fLive) return;
  c.m_fLive = false;
  if (c.m_liveIndex >= 0 && static_cast<size_t>(c.m_liveIndex) < m_live.size() && m_live[c.m_liveIndex] == &c) {
    // The slot is emptied, not erased: RunLivePass may be walking m_live by index, and erasing
    // would shift later components past it. CompactLive closes the hole afterwards.
    m_live[c.m_liveIndex] = nullptr;
    m_fLiveHoles = true;
  }
  c.m_liveIndex = -1;
  StopRoutinesOf(&c);
  Guard("OnDisable", c, [&] { c.OnDisable(); });
}

// Wakes an object's own components before its children. Does nothing if the object is already
// active, is itself off or has an inactive parent.
void SceneGraph::ActivateTree(GameObject& go) {
  Transform* parent = go.transform().parent();
  bool parentActive = !parent || parent->gameObject().activeInHierarchy();
  if (!go.activeSelf() || !parentActive || go.m_fActiveInHierarchy) return;
  go.m_fActiveInHierarchy = true;
  Ref<GameObject> self(&go);
  // Components may add components or children while they wake; walk by index.
  for (size_t i = 0; i < go.m_components.size(); ++i) {
    Component* c = go.m_components[i].get();
    Ref<Component> ref(c);
    AwakeComponent(*c);
    // Awake or OnEnable may have destroyed or deactivated this object, so both are checked after
    // each hook before go is used again.
    if (!self || !go.m_fActiveInHierarchy) return;
    if (ref && c->enabled()) EnableComponent(*c);
    if (!self || !go.m_fActiveInHierarchy) return;
  }
  std::vector<Ref<GameObject>> children;
  for (Transform* child : go.transform().children()) children.emplace_back(&child->gameObject());
  for (auto& child : children)
    if (GameObject* c = child.get(); c && self && go.m_fActiveInHierarchy) ActivateTree(*c);
}

// Goes in the reverse direction of ActivateTree: descendants are disabled before this object's own
// components. The flag drops first, so hooks already see the object as inactive.
void SceneGraph::DeactivateTree(GameObject& go) {
  if (!go.m_fActiveInHierarchy) return;
  go.m_fActiveInHierarchy = false;
  std::vector<Ref<GameObject>> children;
  for (Transform* child : go.transform().children()) children.emplace_back(&child->gameObject());
  for (auto& child : children)
    if (GameObject* c = child.get()) DeactivateTree(*c);
  std::vector<Ref<Component>> comps;
  for (auto& c : go.m_components) comps.emplace_back(c.get());
  for (auto& ref : comps)
    if (Component* c = ref.get()) DisableComponent(*c);
}

// --- the frame --------------------------------------------------------------------------------

void SceneGraph::RunUpdate() {
  if (!m_deferred.empty()) {
    // Moved out first, so work deferred by one of these functions waits for the next RunUpdate
    // instead of growing the list being walked.
    auto work = std::move(m_deferred);
    m_deferred.clear();
    for (auto& fn : work) {
      try {
        fn();
      } catch (const std::exception& e) {
        Log::Error(std::string("Deferred work failed: ") + e.what());
      }
    }
  }
  // Start every component enabled since the last frame, before any Update.
  while (!m_toStart.empty()) {
    auto batch = std::move(m_toStart);
    m_toStart.clear();
    for (auto& ref : batch) {
      Component* c = ref.get();
      // A component disabled before its turn is dropped here; as it hasn't started,
      // EnableComponent queues it again later. Components enabled by a Start go into the next
      // batch, still ahead of Update.
      if (!c || !c->m_fLive || c->m_fStarted || c->isMarkedForDestroy()) continue;
      c->m_fStarted = true;
      Guard("Start", *c, [&] { c->Start(); });
    }
  }
  RunLivePass("Update", &Component::Update);
}

void SceneGraph::RunLateUpdate() { RunLivePass("LateUpdate", &Component::LateUpdate); }

void SceneGraph::RunLivePass(const char* what, void (Component::*fn)()) {
  ++m_updateDepth;
  // The size is fixed up front: components enabled during the pass are appended beyond n and wait
  // for the next pass.
  size_t n = m_live.size();
  for (size_t i = 0; i < n; ++i) {
    Component* c = m_live[i];
    if (!c || !c->m_fStarted || c->isMarkedForDestroy()) continue;
    Guard(what, *c, [&] { (c->*fn)(); });
  }
  --m_updateDepth;
  CompactLive();
}

void SceneGraph::CompactLive() {
  // With a pass still running further up the stack, moving entries would upset its index, so the
  // outermost pass compacts.
  if (!m_fLiveHoles || m_updateDepth > 0) return;
  size_t out = 0;
  for (size_t i = 0; i < m_live.size(); ++i) {
    Component* c = m_live[i];
    if (!c) continue;
    // Keeps order and renumbers: [A, null, B] becomes [A, B], with B's index going from 2 to 1.
    c->m_liveIndex = static_cast<int>(out);
    m_live[out++] = c;
  }
  m_live.resize(out);
  m_fLiveHoles = false;
}

// Reaches live components even if they haven't started, unlike the update passes. The m_fLive
// check skips those disabled by an earlier hook.
void SceneGraph::SendApplicationQuit() {
  std::vector<Ref<Component>> targets;
  for (Component* c : m_live)
    if (c) targets.emplace_back(c);
  for (auto& ref : targets)
    if (Component* c = ref.get(); c && c->m_fLive) Guard("OnApplicationQuit", *c, [&] { c->OnApplicationQuit(); });
}

void SceneGraph::SendApplicationPause(bool paused) {
  std::vector<Ref<Component>> targets;
  for (Component* c : m_live)
    if (c) targets.emplace_back(c);
  for (auto& ref : targets)
    if (Component* c = ref.get(); c && c->m_fLive)
      Guard("OnApplicationPause", *c, [&] { c->OnApplicationPause(paused); });
}

// --- destruction ------------------------------------------------------------------------------

void SceneGraph::MarkForDestroy(Object* object) {
  // Something already marked, alone or as part of a marked subtree, isn't queued again.
  if (object->m_fMarkedForDestroy) return;
  if (auto* go = dynamic_cast<GameObject*>(object)) {
    // The whole subtree reads as going away from now on.
    std::vector<GameObject*> stack{go};
    while (!stack.empty()) {
      GameObject* cur = stack.back();
      stack.pop_back();
      cur->m_fMarkedForDestroy = true;
      for (auto& c : cur->m_components) c->m_fMarkedForDestroy = true;
      for (Transform* child : cur->transform().children()) stack.push_back(&child->gameObject());
    }
  } else {
    object->m_fMarkedForDestroy = true;
  }
  // Just the top object is queued; its subtree goes with it. The entry is a Ref, so it reads as
  // null if the object is deleted before the flush.
  m_toDestroy.emplace_back(object);
}

void SceneGraph::FlushDestroyed() {
  // Destruction requested by the hooks lands in the emptied queue and gets its own round. After 64
  // rounds the rest stays queued for the next call.
  for (int guard = 0; guard < 64 && !m_toDestroy.empty(); ++guard) {
    auto batch = std::move(m_toDestroy);
    m_toDestroy.clear();
    for (auto& ref : batch) {
      Object* object = ref.get();
      if (!object) continue;
      if (auto* go = dynamic_cast<GameObject*>(object))
        DestroyObjectNow(go);
      else
        DestroyComponentNow(static_cast<Component*>(object));
    }
  }
}

// Runs the hooks but frees nothing. Deactivating first means the whole subtree gets OnDisable
// before any OnDestroy in it; children then get OnDestroy before their parent.
void SceneGraph::TearDown(GameObject& go) {
  go.m_fMarkedForDestroy = true;
  if (go.m_fActiveInHierarchy) DeactivateTree(go);
  std::vector<Ref<GameObject>> children;
  for (Transform* child : go.transform().children()) children.emplace_back(&child->gameObject());
  for (auto& child : children)
    if (GameObject* c = child.get()) TearDown(*c);
  for (size_t i = 0; i < go.m_components.size(); ++i) {
    Component* c = go.m_components[i].get();
    c->m_fMarkedForDestroy = true;
    StopRoutinesOf(c);
    // A component that never woke gets no OnDestroy. Clearing the flag before the call keeps the
    // hook from running twice.
    if (c->m_fAwoken) {
      c->m_fAwoken = false;
      Guard("OnDestroy", *c, [&] { c->OnDestroy(); });
    }
  }
}

void SceneGraph::DestroyObjectNow(GameObject* go) {
  Ref<GameObject> ref(go);
  TearDown(*go);
  // A hook may already have deleted the object through a nested call.
  if (!ref) return;
  Transform* parent = go->transform().parent();
  if (parent) {
    std::erase(parent->m_children, &go->transform());
  } else {
    RemoveRoot(go);
  }
  DeleteTree(go);
  // Notified after the deletion, when its child list is final; a parent that is itself going away
  // is left alone.
  if (parent && !parent->gameObject().isMarkedForDestroy()) parent->NotifyChildrenChanged();
}

void SceneGraph::DeleteTree(GameObject* go) {
  for (Transform* child : go->transform().children()) DeleteTree(&child->gameObject());
  go->transform().m_children.clear();
  --m_cObjects;
  delete go;
}

void SceneGraph::DestroyComponentNow(Component* c) {
  GameObject* go = c->m_gameObject;
  Ref<Component> ref(c);
  DisableComponent(*c);
  // Repeated because DisableComponent returns early for a component that isn't live, and OnDisable
  // may have started a routine.
  StopRoutinesOf(c);
  if (ref && c->m_fAwoken) {
    c->m_fAwoken = false;
    Guard("OnDestroy", *c, [&] { c->OnDestroy(); });
  }
  if (!ref) return;
  auto& list = go->m_components;
  for (auto it = list.begin(); it != list.end(); ++it)
    if (it->get() == c) {
      // Ownership moves out before the erase, so the destructor runs once the list is consistent
      // again.
      std::unique_ptr<Component> owned = std::move(*it);
      list.erase(it);
      break;
    }
}

// --- routines ---------------------------------------------------------------------------------

RoutineHandle SceneGraph::StartRoutine(Routine routine, Component* owner) {
  auto handle = routine.Release();
  if (!handle) return {};
  uint64_t id = m_nextRoutineId++;
  // Must be set before the first resume: awaiting a nested routine passes this id on to find the
  // owner.
  handle.promise().id = id;
  RoutineState st;
  st.handle = handle;
  st.owner = Ref<Component>(owner);
  st.hasOwner = owner != nullptr;
  auto [it, inserted] = m_routines.emplace(id, std::move(st));
  // Runs up to the first wait, so the routine may have ended already and the returned handle then
  // reads as not running.
  Resume(it);
  return RoutineHandle(id);
}

bool SceneGraph::IsRoutineRunning(uint64_t id) const { return m_routines.count(id) != 0; }

void SceneGraph::EraseRoutine(uint64_t id) {
  auto it = m_routines.find(id);
  if (it == m_routines.end()) return;
  // Taken out of the map before its frame is destroyed, so calls made by those destructors no
  // longer find this id.
  auto node = m_routines.extract(it);
  // Destroying the frame runs the destructors of the routine's locals, which may call back here.
  if (node.mapped().handle) node.mapped().handle.destroy();
}

// A routine can't have its frame destroyed while executing, so one that stops itself is flagged
// and Resume erases it at its next suspension.
void SceneGraph::StopRoutine(uint64_t id) {
  auto it = m_routines.find(id);
  if (it == m_routines.end()) return;
  if (it->second.running)
    it->second.stopRequested = true;
  else
    EraseRoutine(id);
}

void SceneGraph::StopRoutinesOf(const Component* owner) {
  if (!owner || m_routines.empty()) return;
  // Ids are gathered first because stopping changes the map. Routines whose owner no longer exists
  // are collected too.
  std::vector<uint64_t> ids;
  for (auto& [id, st] : m_routines)
    if (st.hasOwner && (st.owner.get() == owner || !st.owner)) ids.push_back(id);
  for (uint64_t id : ids) StopRoutine(id);
}

// Resumes a routine; returns true when it ended (and was removed).
bool SceneGraph::Resume(std::map<uint64_t, RoutineState>::iterator it) {
  uint64_t id = it->first;
  auto handle = it->second.handle;
  it->second.running = true;
  handle.resume();
  // Looked up again after the routine's code has run: if the entry is gone, so is the frame, and
  // handle must not be touched.
  auto again = m_routines.find(id);
  if (again == m_routines.end()) return true;
  again->second.running = false;
  if (handle.done() || again->second.stopRequested) {
    if (handle.done() && handle.promise().exception) {
      try {
        std::rethrow_exception(handle.promise().exception);
      } catch (const std::exception& e) {
        Log::Error(std::string("Routine stopped due to exception: ") + e.what());
      } catch (...) {
        Log::Error("Routine stopped due to exception");
      }
    }
    EraseRoutine(id);
    return true;
  }
  return false;
}

void SceneGraph::RunRoutinePass(bool endOfFrame) {
  if (m_routines.empty()) return;
  // Read when a wait begins: an end-of-frame wait begun during this step is set for the next
  // frame, not this one.
  m_fInEndOfFrame = endOfFrame;
  long long frame = Time::frameCount();
  // Ids only grow, so routines started during the pass lie above this limit. With m_nextRoutineId
  // at 8, the pass ends at 7 and a new routine 8 waits.
  uint64_t lastId = m_nextRoutineId - 1;
  auto it = m_routines.begin();
  while (it != m_routines.end() && it->first <= lastId) {
    uint64_t id = it->first;
    RoutineState& st = it->second;
    bool ready = false;
    if (st.hasOwner && (!st.owner || !st.owner->isActiveAndEnabled())) {
      EraseRoutine(id);
      // Continues by id, since the erased entry's iterator is no longer valid.
      it = m_routines.upper_bound(id);
      continue;
    }
    auto& wait = st.handle.promise().wait;
    bool ownerLeaving = st.hasOwner && st.owner->isMarkedForDestroy();
    // A timed wait begun in frame 10 has notBeforeFrame 11, so it is passed over in frame 10.
    // Routines of an owner marked for destruction stay suspended until its teardown stops them.
    if (!st.running && !ownerLeaving && wait.notBeforeFrame <= frame) {
      try {
        switch (wait.kind) {
          case RoutineWait::EndOfFrame:
            ready = endOfFrame;
            break;
          case RoutineWait::NextFrame:
          case RoutineWait::None:
            ready = !endOfFrame;
            break;
          case RoutineWait::Seconds:
            // Half a second awaited at clock 2.0 gives until 2.5: a reading of 2.4 keeps waiting,
            // 2.5 resumes.
            ready = !endOfFrame && (wait.clock ? wait.clock() : Time::time()) >= wait.until;
            break;
          case RoutineWait::Condition:
            ready = !endOfFrame && (!wait.condition || wait.condition());
            break;
        }
      } catch (const std::exception& e) {
        Log::Error(std::string("Routine stopped due to exception: ") + e.what());
        EraseRoutine(id);
        it = m_routines.upper_bound(id);
        continue;
      }
    }
    if (ready) {
      // The clock or condition just called may have stopped this routine.
      auto current = m_routines.find(id);
      if (current != m_routines.end()) Resume(current);
    }
    it = m_routines.upper_bound(id);
  }
  m_fInEndOfFrame = false;
}

void SceneGraph::RunRoutines() { RunRoutinePass(false); }

void SceneGraph::RunEndOfFrameRoutines() { RunRoutinePass(true); }

namespace internal {

uint64_t StartNestedRoutine(Routine routine, uint64_t parentId) {
  auto& graph = SceneGraph::instance();
  Component* owner = nullptr;
  auto it = graph.m_routines.find(parentId);
  // The child inherits the parent's owner, so disabling that component stops both. A parent
  // without an owner gives a child without one.
  if (it != graph.m_routines.end() && it->second.hasOwner) owner = it->second.owner.get();
  return graph.StartRoutine(std::move(routine), owner).id();
}

bool IsRoutineRunning(uint64_t id) { return SceneGraph::instance().IsRoutineRunning(id); }

long long RoutineFrame() { return Time::frameCount(); }

bool InEndOfFrameStep() { return SceneGraph::instance().m_fInEndOfFrame; }

double ScaledTime() { return Time::time(); }

}  // namespace internal

}  // namespace engine
