/*
 * Collects which parts of the interface need layout and runs the layout passes over them. Marks
 * gather in a shared state, together with the registered controllers, until RebuildMarked takes
 * them and runs ForceRebuildLayoutImmediate on the active roots. A rebuild first lists the
 * subtree's live components, then lets elements calculate and controllers set sizes, one axis
 * after the other. Meanwhile the size queries in LayoutUtility read the listed elements from a
 * cache, and outside a rebuild they search the object's components.
 */
#include "engine/ui/LayoutRebuilder.h"

#include <algorithm>
#include <unordered_map>

#include "engine/core/GameObject.h"
#include "engine/core/Resets.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/RectTransform.h"

namespace engine {

namespace {
// Marks are held through Ref and tested for null before use. Controllers are raw pointers, so they
// must be removed before they are destroyed. The counter is a depth, because a rebuild can start
// inside another.
struct State {
  std::vector<Ref<RectTransform>> marked;
  std::vector<Component*> controllers;
  int rebuilding = 0;
};
// Built on first use, so it does not depend on the order in which static objects are initialised.
State& S() {
  static State s;
  return s;
}
const bool s_registeredReset = Resets::Register(&LayoutRebuilder::Reset);

template <typename T>
void ForEachLive(GameObject& go, auto&& fn) {
  for (const auto& c : go.components()) {
    if (!c->isActiveAndEnabled() || c->isMarkedForDestroy()) continue;
    if (auto* t = dynamic_cast<T*>(c.get())) fn(*t);
  }
}

// One object of a subtree being rebuilt, with its live layout components found once.
struct Node {
  RectTransform* rect;
  std::vector<ILayoutElement*> elements;
  std::vector<ILayoutController*> selfControllers;
  std::vector<ILayoutController*> controllers;
};

// The elements of the objects of the rebuild under way, so that size queries cast nothing.
std::unordered_map<const GameObject*, const std::vector<ILayoutElement*>*>& ElementCache() {
  static std::unordered_map<const GameObject*, const std::vector<ILayoutElement*>*> cache;
  return cache;
}

// Appends parents before their children, the order both passes rely on. An inactive object cuts
// off its whole subtree, and so does a child without a RectTransform.
void Collect(RectTransform& rect, std::vector<Node>& nodes) {
  GameObject& go = rect.gameObject();
  if (!go.activeInHierarchy()) return;
  Node n{&rect, {}, {}, {}};
  for (const auto& c : go.components()) {
    if (!c->isActiveAndEnabled() || c->isMarkedForDestroy()) continue;
    if (auto* e = dynamic_cast<ILayoutElement*>(c.get())) n.elements.push_back(e);
    if (auto* lc = dynamic_cast<ILayoutController*>(c.get()))
      (dynamic_cast<ILayoutSelfController*>(lc) ? n.selfControllers : n.controllers).push_back(lc);
  }
  nodes.push_back(std::move(n));
  for (Transform* child : go.transform().children())
    if (auto* rt = child->gameObject().GetComponent<RectTransform>()) Collect(*rt, nodes);
}

// Takes the value of the highest priority that is not negative; equal priorities take the larger
// value. 50 at priority 1 beats 80 at priority 0, but at the same priority 80 wins. If no element
// has an opinion, the fallback stands.
float Property(RectTransform& rect, float (ILayoutElement::*get)(), float fallback) {
  float value = fallback;
  int best = -2147483647;
  bool any = false;
  auto consider = [&](ILayoutElement& e) {
    float v = (e.*get)();
    if (v < 0) return;
    int priority = e.layoutPriority();
    if (!any || priority > best) {
      best = priority;
      value = v;
      any = true;
    } else if (priority == best && v > value) {
      value = v;
    }
  };
  auto& cache = ElementCache();
  // Objects outside the subtree being rebuilt are not in the cache and take the slower search
  // below.
  if (auto it = cache.find(&rect.gameObject()); it != cache.end()) {
    for (ILayoutElement* e : *it->second) consider(*e);
    return value;
  }
  ForEachLive<ILayoutElement>(rect.gameObject(), consider);
  return value;
}

bool HasLiveGroup(GameObject& go) {
  bool any = false;
  ForEachLive<ILayoutGroup>(go, [&](ILayoutGroup&) { any = true; });
  return any;
}
}  // namespace

namespace LayoutUtility {
float GetMinSize(RectTransform& rect, int axis) {
  return Property(rect, axis == 0 ? &ILayoutElement::minWidth : &ILayoutElement::minHeight, 0);
}
float GetPreferredSize(RectTransform& rect, int axis) {
  return std::max(GetMinSize(rect, axis),
                  Property(rect, axis == 0 ? &ILayoutElement::preferredWidth : &ILayoutElement::preferredHeight, 0));
}
float GetFlexibleSize(RectTransform& rect, int axis) {
  return Property(rect, axis == 0 ? &ILayoutElement::flexibleWidth : &ILayoutElement::flexibleHeight, 0);
}
bool IgnoresLayout(const GameObject& go) {
  for (const auto& c : go.components())
    if (auto* le = dynamic_cast<LayoutElement*>(c.get()))
      if (le->isActiveAndEnabled() && le->ignoreLayout()) return true;
  return false;
}
}  // namespace LayoutUtility

void LayoutRebuilder::ForceRebuildLayoutImmediate(RectTransform& rect) {
  // The subtree in hierarchy order: walked backwards, children come before their parents.
  std::vector<Node> nodes;
  Collect(rect, nodes);
  auto& cache = ElementCache();
  bool outermost = S().rebuilding == 0;
  if (outermost) cache.clear();
  // The cache points into nodes, so the list must not grow or move from here until the entries are
  // removed.
  for (const Node& n : nodes) cache[&n.rect->gameObject()] = &n.elements;
  ++S().rebuilding;
  for (bool horizontal : {true, false}) {
    // Backwards, so a group can sum up children that have already calculated their sizes.
    for (auto it = nodes.rbegin(); it != nodes.rend(); ++it)
      for (ILayoutElement* e : it->elements) horizontal ? e->CalculateLayoutInputHorizontal() : e->CalculateLayoutInputVertical();
    for (const Node& n : nodes) {
      // Self controllers run first, so a group on the same object places its children inside the
      // size just set.
      for (ILayoutController* c : n.selfControllers) horizontal ? c->SetLayoutHorizontal() : c->SetLayoutVertical();
      for (ILayoutController* c : n.controllers) horizontal ? c->SetLayoutHorizontal() : c->SetLayoutVertical();
    }
  }
  --S().rebuilding;
  // Entries of a nested rebuild point into its own local list and must go before it returns. The
  // outer rebuild then searches the components of those objects again.
  if (outermost)
    cache.clear();
  else
    for (const Node& n : nodes) cache.erase(&n.rect->gameObject());
}

void LayoutRebuilder::MarkLayoutForRebuild(RectTransform& rect) {
  RectTransform* root = &rect;
  // Climbs only while the direct parent has a live group, since a size change can travel that far.
  // A parent without one ends the climb, even if a group lies further up. With no group above,
  // rect itself is marked.
  for (RectTransform* p = rect.parentRect(); p && HasLiveGroup(p->gameObject()); p = p->parentRect()) root = p;
  auto& marked = S().marked;
  for (const auto& m : marked)
    if (m.get() == root) return;
  marked.emplace_back(root);
}

void LayoutRebuilder::RebuildMarked() {
  State& s = S();
  // Asks the controllers first, so what they need joins the marks of this same update.
  for (Component* c : s.controllers)
    if (c->isActiveAndEnabled())
      if (auto* lc = dynamic_cast<ILayoutController*>(c); lc && lc->NeedsLayout())
        if (auto* rt = c->GetComponent<RectTransform>()) MarkLayoutForRebuild(*rt);
  // A rebuild may mark more (a fitter resizing a child of another group): a few rounds at most.
  for (int round = 0; round < 4 && !s.marked.empty(); ++round) {
    // Taking the list away lets a rebuild add new marks without disturbing this loop; they wait
    // for the next round.
    auto marked = std::move(s.marked);
    s.marked.clear();
    // Outer roots first, so inner ones see their final sizes.
    for (auto& m : marked)
      if (RectTransform* rt = m.get(); rt && rt->gameObject().activeInHierarchy()) ForceRebuildLayoutImmediate(*rt);
  }
  // Marks left after four rounds are dropped, so controllers that keep resizing each other cannot
  // carry the work over into later updates.
  s.marked.clear();
}

bool LayoutRebuilder::isRebuilding() { return S().rebuilding > 0; }
bool LayoutRebuilder::hasMarked() { return !S().marked.empty(); }

void LayoutRebuilder::AddController(Component* c) {
  auto& v = S().controllers;
  // Adding a controller twice keeps one entry, so it is not asked twice.
  if (std::find(v.begin(), v.end(), c) == v.end()) v.push_back(c);
}
void LayoutRebuilder::RemoveController(Component* c) { std::erase(S().controllers, c); }

// The element cache is not touched here; the next outermost rebuild clears it before use.
void LayoutRebuilder::Reset() {
  S().marked.clear();
  S().controllers.clear();
  S().rebuilding = 0;
}

}  // namespace engine
