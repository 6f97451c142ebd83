#include "engine/ui/Selectable.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"

namespace engine {

namespace {
std::vector<Selectable*>& List() {
  static std::vector<Selectable*> list;
  return list;
}
}  // namespace

const std::vector<Selectable*>& Selectable::allSelectables() { return List(); }

void Selectable::OnEnable() {
  auto& list = List();
  if (std::find(list.begin(), list.end(), this) == list.end()) list.push_back(this);
}

void Selectable::OnDisable() { Unlist(); }

void Selectable::Unlist() {
  auto& list = List();
  list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

// Never left in the list, even when destroyed without being disabled first.
Selectable::~Selectable() { Unlist(); }

Vec3 Selectable::WorldCenter() const {
  Vec2 c = rect.center();
  return transform().TransformPoint(Vec3{c.x, c.y, 0.0f});
}

Selectable* Selectable::FindSelectable(Vec3 dir) const {
  Vec3 unit = dir.Normalized();
  Vec3 origin = WorldCenter();
  Selectable* best = nullptr;
  float bestScore = 0.0f;
  for (Selectable* s : List()) {
    if (s == this || !s->IsInteractable()) continue;
    Vec3 offset = s->WorldCenter() - origin;
    float along = Vec3::Dot(unit, offset);
    if (along <= 0.0f) continue;
    // Prefer candidates close to the line of the direction and near: along / distance squared.
    float score = along / Vec3::Dot(offset, offset);
    if (score > bestScore) {
      bestScore = score;
      best = s;
    }
  }
  return best;
}

namespace {
Selectable* Neighbour(const Selectable& self, const Ref<Selectable>& explicitOne, Vec3 localDir) {
  switch (self.navigation.mode) {
    case Selectable::Navigation::Mode::None: return nullptr;
    case Selectable::Navigation::Mode::Explicit: return explicitOne.get();
    case Selectable::Navigation::Mode::Automatic: break;
  }
  return self.FindSelectable(self.transform().TransformDirection(localDir));
}
}  // namespace

Selectable* Selectable::FindSelectableOnUp() const { return Neighbour(*this, navigation.selectOnUp, {0, 1, 0}); }
Selectable* Selectable::FindSelectableOnDown() const { return Neighbour(*this, navigation.selectOnDown, {0, -1, 0}); }
Selectable* Selectable::FindSelectableOnLeft() const { return Neighbour(*this, navigation.selectOnLeft, {-1, 0, 0}); }
Selectable* Selectable::FindSelectableOnRight() const {
  return Neighbour(*this, navigation.selectOnRight, {1, 0, 0});
}

}  // namespace engine
