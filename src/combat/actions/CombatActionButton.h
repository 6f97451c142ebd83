#pragma once
// One action of the player's turn: an icon button for a combat skill (with its level) or a combat
// item. For the current target it works out the text that describes the action, the caption of
// the DO IT button and whether the action is allowed; a skill or item may carry a description
// script ("desc_script") whose SAY lines are the description and whose DISABLESKILL forbids the
// action against that target (SUPERDISABLESKILL: for the rest of the button's life). Every live
// button is in the creation-ordered list s_aryCab; one of them is the selected one.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

class MActor;
class MCommand;
class MData;
class MEvalContext;
class MItem;
class MSkill;

namespace engine {
class Button;
class GameObject;
class Image;
class Text;
}  // namespace engine

class CombatActionButton : public engine::Component {
 public:
  // Template fields.
  engine::Ref<engine::Image> icon;
  engine::Ref<engine::Image> selectionHighlight;
  engine::Ref<engine::Image> disabledOverlay;
  engine::Ref<engine::GameObject> countObject;
  engine::Ref<engine::Text> countText;

  std::function<void(CombatActionButton*)> actionSelect;
  std::function<void()> actionDo;
  MSkill* skill = nullptr;
  int32_t level = 1;
  std::optional<std::string> description;
  std::optional<std::string> buttonText;
  bool forceDisabled = false;
  std::string action_id;
  int32_t apCost = 0;

  // The selected button, none when it was destroyed.
  static CombatActionButton* selected();
  static void SetSelected(CombatActionButton* button);
  static void UpdateAllStates(MActor* actor, MData* target);
  // Forgets every button (the grids destroy the objects).
  static void ClearAll();
  static const std::vector<engine::Ref<CombatActionButton>>& all();

  void UpdateState(MActor* actor, MData* target);
  bool FIsTargetOK(MActor* actor, MActor* target);
  // The command handler of description scripts: takes every command.
  bool HandleCommandButtonDescription(MEvalContext& ectx, MCommand& cmd);

  bool isEnabled() const;
  void isEnabled(bool f);
  bool isAllowed() const { return isEnabled() && !m_fDisallowedByScript; }
  bool fDisallowedByScript() const { return m_fDisallowedByScript; }
  bool fDisabledByScript() const { return m_fDisabledByScript; }
  MItem* item() const { return m_item.get(); }
  const std::shared_ptr<MItem>& itemShared() const { return m_item; }
  void item(std::shared_ptr<MItem> item);
  engine::Button* button() const;

  void Awake() override;
  void OnDestroy() override;
  void Reflect(engine::Reflector& r) override;
  static void ResetStatics();

 private:
  // The description script and its namespace for the button's skill or item; false without one.
  bool FFindScript(std::string& script, std::string& nsName, MData*& ns);
  void RunDescriptionScript(const std::string& script, const std::string& nsName, MData* ns, MActor* actor,
                            MData* target);

  std::shared_ptr<MItem> m_item;  // kept alive while the button lives: using it may remove it
  std::optional<std::string> m_strbDescription;
  bool m_fDisallowedByScript = false;
  bool m_fDisabledByScript = false;
  engine::Ref<engine::Button> m_button;
};
