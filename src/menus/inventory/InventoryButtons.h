/*
 * Declares components that a screen fills through setters and listens to through onClick; none of
 * them changes the inventory itself. The public references come from the template through Reflect,
 * while filters, flags, index and script are set by the owner at run time. Awake makes the link to
 * the engine button, so it has to run before presses arrive.
 */
#pragma once
// The small buttons of the inventory screens: the filter button (pointer screen), the filter tab
// (controller screen), the use button of the focused item, and the equip/unequip button
// (controller screen). Each raises its onClick when its own button is pressed.

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "menus/inventory/InventoryFilter.h"

namespace engine {
class Button;
class GameObject;
class Image;
class Text;
}  // namespace engine

class InventoryFilterButton : public engine::Component {
 public:
  // Bound from the template but never drawn on by this class.
  engine::Ref<engine::Image> frameImage;
  engine::Ref<engine::Image> iconImage;
  engine::Event<InventoryFilterButton*> onClick;

  const InventoryDefs::FilterDesc& filter() const { return m_fd; }
  void SetFilter(const InventoryDefs::FilterDesc& fd);

  void Awake() override;
  void Reflect(engine::Reflector& r) override;

 private:
  InventoryDefs::FilterDesc m_fd;
};

// One tab of a row in which a single tab at most is the selected one, tracked by a reference
// shared across the class.
class InventoryFilterButtonSwitch : public engine::Component {
 public:
  engine::Ref<engine::Image> iconImage;
  engine::Ref<engine::Text> titleText;
  engine::Color highlightColor{0.5f, 0.5f, 0.5f, 1};
  // Alpha 0: an unselected tab's highlight image stays active but cannot be seen.
  engine::Color unhighlightColor{0, 0, 0, 0};
  engine::Ref<engine::Image> highlightImage;
  engine::Event<InventoryFilterButtonSwitch*> onClick;

  const InventoryDefs::FilterDesc& filter() const { return m_fd; }
  void SetFilter(const InventoryDefs::FilterDesc& fd);
  // Stored for the owner and not used by the tab; 0 until it is set.
  int index() const { return m_index; }
  void SetIndex(int index) { m_index = index; }
  bool interactable() const;
  void SetInteractable(bool f);

  // Null while no tab is selected.
  static InventoryFilterButtonSwitch* selected();
  void Select();
  void Deselect();
  static void DeselectAll();

  void Awake() override;
  void Reflect(engine::Reflector& r) override;
  // Forgets the selected tab without repainting it, unlike DeselectAll.
  static void Reset();

 private:
  InventoryDefs::FilterDesc m_fd;
  engine::Ref<engine::Button> m_btn;
  int m_index = 0;
};

class InventoryUseItemButton : public engine::Component {
 public:
  engine::Ref<engine::Text> captionText;
  engine::Event<std::string> onClick;
  // Handed to the listeners as text; the button does not run it.
  std::string script;

  std::string caption() const;
  void SetCaption(const std::string& caption);
  void Click() { onClick.Invoke(script); }

  void Awake() override;
  void Reflect(engine::Reflector& r) override;
};

// Shows one of four looks, chosen by whether the item is worn and whether it is cursed.
class InventoryEquipUnequipButton : public engine::Component {
 public:
  engine::Ref<engine::GameObject> equippedObject;
  engine::Ref<engine::GameObject> unequippedObject;
  engine::Ref<engine::GameObject> cursedEquippedObject;
  engine::Ref<engine::GameObject> cursedUnequippedObject;
  engine::Ref<engine::GameObject> contextControls;
  // True asks to equip, false to unequip.
  engine::Event<bool> onClick;

  bool isEquipped() const { return m_fEquipped; }
  void SetIsEquipped(bool f);
  bool isCursed() const { return m_fCursed; }
  void SetIsCursed(bool f);
  void UpdateObjects();
  // Asks for the opposite of the current state: worn sends false. The flag itself stays as it is
  // until the owner calls SetIsEquipped.
  void Click() { onClick.Invoke(!m_fEquipped); }

  void Awake() override;
  void Reflect(engine::Reflector& r) override;

 private:
  bool m_fEquipped = false;
  bool m_fCursed = false;
  engine::Ref<engine::Button> m_btn;
};
