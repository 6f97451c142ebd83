#pragma once
// A grid of action buttons (combat skills or combat items) under its action parent, whose child
// order is the display order. It makes buttons from its button template, puts the player's
// favourite skills first and last, and moves the selection between the buttons of every grid by
// direction, by their positions on screen. Every live grid is in the creation-ordered list s_aryCag.

#include <functional>
#include <string>
#include <vector>

#include "app/input/NavDirection.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/TemplateHandle.h"

class CombatActionButton;

namespace engine {
class Transform;
}

class CombatActionGrid : public engine::Component {
 public:
  static constexpr const char* KEY_FIRST_COMBAT_SKILLS = "firstcombatskills";
  static constexpr const char* KEY_LAST_COMBAT_SKILLS = "lastcombatskills";
  static constexpr const char* DEFAULT_FIRST_COMBAT_SKILLS = "attack_melee,attack_ranged";
  static constexpr const char* DEFAULT_LAST_COMBAT_SKILLS = "giveup";
  static constexpr const char* BASIC_MELEE = "attack_melee";
  static constexpr const char* BASIC_RANGED = "attack_ranged";

  // Template fields.
  engine::Ref<engine::Transform> actionParent;
  engine::TemplateHandle actionButtonPrefab;

  CombatActionButton* AddAction(std::function<void(CombatActionButton*)> actionSelect, std::function<void()> actionDo,
                                const std::string& strIcon, bool fEnabled);
  void AutoSortCombatSkills();
  void Clear();
  CombatActionButton* firstButton() const;
  int actionCount() const;
  // The buttons under the action parent, in child order.
  std::vector<CombatActionButton*> buttons() const;

  static void TryNavigate(NavDirection direction);
  static const std::vector<engine::Ref<CombatActionGrid>>& all();

  void Awake() override;
  void OnDestroy() override;
  void Reflect(engine::Reflector& r) override;
  static void ResetStatics();
};
