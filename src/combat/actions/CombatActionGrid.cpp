/*
 * Fills a container with action buttons, orders them by id and moves the selection to a neighbour
 * in a given direction. AddAction makes a button from the template and stores its callbacks; the
 * caller then sets action_id, which AutoSortCombatSkills matches against the player's lists. The
 * children of actionParent are the only record of a grid's buttons, so sorting just moves
 * siblings. Grids join a shared list in Awake and leave it in OnDestroy, and TryNavigate searches
 * that list, so a move can cross between grids.
 */
#include "combat/actions/CombatActionGrid.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "app/assets/SpriteLoader.h"
#include "combat/actions/CombatActionButton.h"
#include "combat/fight/PackName.h"
#include "data/player/MPlayer.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/core/Resets.h"
#include "engine/core/Template.h"
#include "engine/core/Transform.h"
#include "engine/ui/Image.h"
#include "script/MCommand.h"

namespace {

std::vector<engine::Ref<CombatActionGrid>>& Grids() {
  static std::vector<engine::Ref<CombatActionGrid>> s_aryCag;
  return s_aryCag;
}
const bool s_resetRegistered = engine::Resets::Register(&CombatActionGrid::ResetStatics);

// A comma list with no trimming; an empty text has no entries.
std::vector<std::string> SplitList(const std::string& text) {
  // Spaces and empty entries are kept: "a, b," gives "a", " b" and "", and " b" does not match the
  // id "b".
  std::vector<std::string> out;
  if (text.empty()) return out;
  size_t start = 0;
  for (;;) {
    const size_t comma = text.find(',', start);
    out.push_back(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return out;
}

}  // namespace

void CombatActionGrid::ResetStatics() { Grids().clear(); }

const std::vector<engine::Ref<CombatActionGrid>>& CombatActionGrid::all() { return Grids(); }

void CombatActionGrid::Awake() {
  (void)s_resetRegistered;
  Grids().push_back(engine::Ref<CombatActionGrid>(this));
}

void CombatActionGrid::OnDestroy() {
  // References that no longer resolve are dropped in the same pass.
  std::erase_if(Grids(), [this](const engine::Ref<CombatActionGrid>& ref) { return ref.get() == this || !ref; });
}

CombatActionButton* CombatActionGrid::AddAction(std::function<void(CombatActionButton*)> actionSelect,
                                                std::function<void()> actionDo, const std::string& strIcon,
                                                bool fEnabled) {
  if (!actionButtonPrefab) return nullptr;
  engine::Transform* parent = actionParent.get();
  CombatActionButton* cab = engine::Instantiate<CombatActionButton>(*actionButtonPrefab, parent, false);
  if (!cab) return nullptr;
  cab->actionSelect = std::move(actionSelect);
  cab->actionDo = std::move(actionDo);
  cab->forceDisabled = !fEnabled;
  // The template's own image stays when the name is empty, fails the check or yields no sprite.
  if (engine::Image* image = cab->icon.get())
    if (!strIcon.empty() && PackName::FCheck(strIcon, "combat action [" + strIcon + "] icon"))
      if (std::shared_ptr<engine::Sprite> sprite = SpriteLoader::SpriteForName(strIcon, -1)) image->SetSprite(sprite);
  return cab;
}

std::vector<CombatActionButton*> CombatActionGrid::buttons() const {
  std::vector<CombatActionButton*> out;
  engine::Transform* parent = actionParent.get();
  if (!parent) return out;
  for (int i = 0; i < parent->childCount(); ++i)
    if (CombatActionButton* cab = parent->GetChild(i)->gameObject().GetComponent<CombatActionButton>()) out.push_back(cab);
  return out;
}

// Looks at child 0 alone, so the result is null if that child carries no button, even when a later
// one does.
CombatActionButton* CombatActionGrid::firstButton() const {
  engine::Transform* parent = actionParent.get();
  if (!parent || parent->childCount() == 0) return nullptr;
  return parent->GetChild(0)->gameObject().GetComponent<CombatActionButton>();
}

int CombatActionGrid::actionCount() const {
  engine::Transform* parent = actionParent.get();
  return parent ? parent->childCount() : 0;
}

void CombatActionGrid::Clear() {
  engine::Transform* parent = actionParent.get();
  if (!parent) return;
  // Detaching the child shrinks childCount, so the loop does not depend on when Destroy takes
  // effect.
  while (parent->childCount() > 0) {
    engine::Transform* child = parent->GetChild(0);
    child->SetParent(nullptr);
    engine::Destroy(&child->gameObject());
  }
}

void CombatActionGrid::AutoSortCombatSkills() {
  MPlayer& player = MPlayer::instance();
  const std::string first =
      MCommand::MadlibString(player.GetString(KEY_FIRST_COMBAT_SKILLS, DEFAULT_FIRST_COMBAT_SKILLS).value_or(""));
  const std::string last =
      MCommand::MadlibString(player.GetString(KEY_LAST_COMBAT_SKILLS, DEFAULT_LAST_COMBAT_SKILLS).value_or(""));
  if (first.empty() && last.empty()) return;
  const std::vector<std::string> aryFirst = SplitList(first), aryLast = SplitList(last);
  // One slot per listed id, so the list's order decides, not the buttons' current order. A slot
  // stays null when no button has its id. An id in both lists counts as a first one.
  std::vector<engine::Transform*> slotFirst(aryFirst.size(), nullptr), slotLast(aryLast.size(), nullptr);
  for (CombatActionButton* cab : buttons()) {
    auto it = std::find(aryFirst.begin(), aryFirst.end(), cab->action_id);
    if (it != aryFirst.end()) {
      slotFirst[static_cast<size_t>(it - aryFirst.begin())] = &cab->transform();
      continue;
    }
    it = std::find(aryLast.begin(), aryLast.end(), cab->action_id);
    if (it != aryLast.end()) slotLast[static_cast<size_t>(it - aryLast.begin())] = &cab->transform();
  }
  // Walked backwards because each call puts its button in front of the earlier ones: for
  // "attack_melee,attack_ranged" ranged moves first, then melee lands before it.
  for (auto it = slotFirst.rbegin(); it != slotFirst.rend(); ++it)
    if (*it) (*it)->SetAsFirstSibling();
  for (engine::Transform* t : slotLast)
    if (t) t->SetAsLastSibling();
}

void CombatActionGrid::TryNavigate(NavDirection direction) {
  if (direction == NavDirection::None || Grids().empty()) return;
  CombatActionButton* cur = CombatActionButton::selected();
  // Without a selection the move starts from the first button found, so its neighbour gets
  // selected, not that button itself.
  if (!cur) {
    for (const engine::Ref<CombatActionGrid>& ref : Grids())
      if (CombatActionGrid* grid = ref.get())
        if ((cur = grid->firstButton())) break;
    if (!cur) return;
  }
  const bool fHeld = std::any_of(Grids().begin(), Grids().end(), [cur](const engine::Ref<CombatActionGrid>& ref) {
    CombatActionGrid* grid = ref.get();
    return grid && grid->actionParent.get() && cur->transform().parent() == grid->actionParent.get();
  });
  if (!fHeld) return;

  const engine::Vector2 d = NavDirectionMethods::ToNormal(direction);
  const engine::Vec3 p = cur->transform().position();
  CombatActionButton* best = nullptr;
  float bestAlong = std::numeric_limits<float>::max(), bestAcross = std::numeric_limits<float>::max();
  for (const engine::Ref<CombatActionGrid>& ref : Grids()) {
    CombatActionGrid* grid = ref.get();
    if (!grid) continue;
    for (CombatActionButton* cab : grid->buttons()) {
      if (cab == cur) continue;
      const engine::Vec3 q = cab->transform().position();
      const float vx = q.x - p.x, vy = q.y - p.y;
      // Splits the offset into distance along the direction and distance off its line: with d (1,
      // 0), an offset of (50, 10) gives along 50 and across 10. Buttons behind or level are
      // skipped.
      const float along = d.x * vx + d.y * vy;
      if (along < 1e-4f) continue;
      const float ax = vx - d.x * along, ay = vy - d.y * along;
      const float across = std::sqrt(ax * ax + ay * ay);
      // Being closer to the line by more than 1 wins at any distance; within 1 the nearer button
      // wins. Against a best of along 100, across 0, a button at 50, 0.5 wins and one at 50, 40
      // loses.
      if (across < bestAcross - 1 || (along < bestAlong && across < bestAcross + 1)) {
        best = cab;
        bestAlong = along;
        bestAcross = across;
      }
    }
  }
  if (best) CombatActionButton::SetSelected(best);
}

void CombatActionGrid::Reflect(engine::Reflector& r) {
  r.Ref("actionParent", actionParent);
  r.Asset("actionButtonPrefab", actionButtonPrefab);
}
