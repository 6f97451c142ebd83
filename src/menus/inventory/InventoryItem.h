#pragma once
// One row of an inventory list: the item's icon, name and quantity, a selection tint, a new mark
// and an equipped mark. A click is timed on the Dialog clock: a second press within the interval
// is a double-click. A drag along the row's axis drags the item (reported to the screen through
// onDrag and onDrop); a drag across it scrolls the list around the row until the pointer has
// moved far enough along the axis, and then drags the item.

#include <memory>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/ui/EventSystem.h"
#include "menus/inventory/InventoryFilter.h"

namespace engine {
class Animator;
class GameObject;
class Image;
class ScrollRect;
class Sprite;
class Text;
}  // namespace engine
class MItem;

class InventoryItem : public engine::Component,
                      public engine::IBeginDragHandler,
                      public engine::IDragHandler,
                      public engine::IEndDragHandler {
 public:
  engine::Ref<engine::Image> icon;
  engine::Ref<engine::Text> title;
  engine::Color highlightColor{0.5f, 0.5f, 0.5f, 1};
  engine::Color unhighlightColor{0, 0, 0, 0};
  engine::Ref<engine::Image> highlightImage;
  float doubleClickInterval = 0.5f;
  engine::Ref<engine::Text> quantityText;
  engine::Ref<engine::GameObject> equippedIndicator;
  std::string equippedText;
  engine::Vec2 dragAxis{1, 0};
  float dragAngleCosThresh = 0.173648f;  // cos 80 degrees
  float liveDragDistanceThresh = 20;

  engine::Event<InventoryItem*> onDoubleClick;
  engine::Event<InventoryItem*> onClick;
  engine::Event<engine::Vec2, InventoryItem*> onDrag;
  engine::Event<engine::Vec2, InventoryItem*> onDrop;

  int32_t invid = 0;

  MItem* item() const { return m_item.get(); }
  void SetItem(std::shared_ptr<MItem> item);
  std::shared_ptr<engine::Sprite> sprite() const;
  void SetSprite(std::shared_ptr<engine::Sprite> sprite);
  int32_t quantity() const { return m_c; }
  void SetQuantity(int32_t c);
  bool isNew() const { return m_fIsNew; }
  void SetIsNew(bool f);
  std::string text() const;
  InventoryDefs::Style style() const { return m_style; }
  void SetStyle(InventoryDefs::Style style);
  bool equipped() const { return m_fEquipped; }
  void SetEquipped(bool f);

  static InventoryItem* selected();
  void Select();
  void Deselect();
  static void DeselectAll();
  void UpdateName();
  // For templates: raise the events at once, without timing or selection.
  void HandleClick();
  void HandleDoubleClick();
  // The row's own button press: selects the row and raises onClick or onDoubleClick.
  void OnButtonClick();

  void OnBeginDrag(engine::PointerEventData& e) override;
  void OnDrag(engine::PointerEventData& e) override;
  void OnEndDrag(engine::PointerEventData& e) override;

  void Awake() override;
  void Reflect(engine::Reflector& r) override;

  static void Reset();

 private:
  engine::ScrollRect* Scroll();

  std::shared_ptr<MItem> m_item;
  int32_t m_c = 1;
  bool m_fIsNew = false;
  InventoryDefs::Style m_style = InventoryDefs::Style::OneColumn;
  bool m_fEquipped = false;
  double m_tLastClick = 0;
  engine::Ref<engine::Animator> m_ator;
  bool m_fDragging = false;
  engine::Ref<engine::ScrollRect> m_scroll;
  bool m_fScrollLooked = false;
  int m_buttonToken = 0;
};
