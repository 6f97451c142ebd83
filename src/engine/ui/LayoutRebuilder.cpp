#include "engine/ui/LayoutRebuilder.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/RectTransform.h"

namespace engine {

namespace {
struct State {
  std::vector<Ref<RectTransform>> marked;
  std::vector<Component*> controllers;
  int rebuilding = 0;
};
State& S() {
  static State s;
  return s;
}

template <typename T>
void ForEachLive(GameObject& go, auto&& fn) {
  for (const auto& c : go.components()) {
    if (!c->isActiveAndEnabled() || c->isMarkedForDestroy()) continue;
    if (auto* t = dynamic_cast<T*>(c.get())) fn(*t);
  }
}

float Property(RectTransform& rect, float (ILayoutElement::*get)(), float fallback) {
  float value = fallback;
  int best = -2147483647;
  bool any = false;
  ForEachLive<ILayoutElement>(rect.gameObject(), [&](ILayoutElement& e) {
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
  });
  return value;
}

void Calculate(RectTransform& rect, bool horizontal) {
  GameObject& go = rect.gameObject();
  if (!go.activeInHierarchy()) return;
  for (Transform* child : go.transform().children())
    if (auto* rt = child->gameObject().GetComponent<RectTransform>()) Calculate(*rt, horizontal);
  ForEachLive<ILayoutElement>(go, [&](ILayoutElement& e) {
    if (horizontal)
      e.CalculateLayoutInputHorizontal();
    else
      e.CalculateLayoutInputVertical();
  });
}

void Control(RectTransform& rect, bool horizontal) {
  GameObject& go = rect.gameObject();
  if (!go.activeInHierarchy()) return;
  auto run = [&](ILayoutController& c) {
    if (horizontal)
      c.SetLayoutHorizontal();
    else
      c.SetLayoutVertical();
  };
  ForEachLive<ILayoutSelfController>(go, run);
  ForEachLive<ILayoutController>(go, [&](ILayoutController& c) {
    if (!dynamic_cast<ILayoutSelfController*>(&c)) run(c);
  });
  for (Transform* child : go.transform().children())
    if (auto* rt = child->gameObject().GetComponent<RectTransform>()) Control(*rt, horizontal);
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
  ++S().rebuilding;
  Calculate(rect, true);
  Control(rect, true);
  Calculate(rect, false);
  Control(rect, false);
  --S().rebuilding;
}

void LayoutRebuilder::MarkLayoutForRebuild(RectTransform& rect) {
  RectTransform* root = &rect;
  for (RectTransform* p = rect.parentRect(); p && HasLiveGroup(p->gameObject()); p = p->parentRect()) root = p;
  auto& marked = S().marked;
  for (const auto& m : marked)
    if (m.get() == root) return;
  marked.emplace_back(root);
}

void LayoutRebuilder::RebuildMarked() {
  State& s = S();
  for (Component* c : s.controllers)
    if (c->isActiveAndEnabled())
      if (auto* lc = dynamic_cast<ILayoutController*>(c); lc && lc->NeedsLayout())
        if (auto* rt = c->GetComponent<RectTransform>()) MarkLayoutForRebuild(*rt);
  // A rebuild may mark more (a fitter resizing a child of another group): a few rounds at most.
  for (int round = 0; round < 4 && !s.marked.empty(); ++round) {
    auto marked = std::move(s.marked);
    s.marked.clear();
    // Outer roots first, so inner ones see their final sizes.
    for (auto& m : marked)
      if (RectTransform* rt = m.get(); rt && rt->gameObject().activeInHierarchy()) ForceRebuildLayoutImmediate(*rt);
  }
  s.marked.clear();
}

bool LayoutRebuilder::isRebuilding() { return S().rebuilding > 0; }
bool LayoutRebuilder::hasMarked() { return !S().marked.empty(); }

void LayoutRebuilder::AddController(Component* c) {
  auto& v = S().controllers;
  if (std::find(v.begin(), v.end(), c) == v.end()) v.push_back(c);
}
void LayoutRebuilder::RemoveController(Component* c) { std::erase(S().controllers, c); }

void LayoutRebuilder::Reset() {
  S().marked.clear();
  S().controllers.clear();
  S().rebuilding = 0;
}

}  // namespace engine
