#pragma once
// One gear slot of the pointer inventory: the slot's name, the worn item's icon and short name, or
// the slot's default icon and "no <slot>" while it is empty. The first press selects the widget;
// a second press within the interval on the selected widget is a double-click. Drags always
// drag the widget (never the list around it).

#include <memory>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/ui/EventSystem.h"

namespace engine {
class Animator;
class GameObject;
class Image;
class Sprite;
class Text;
}  // namespace engine
class MItem;

class InventoryGear : public engine::Component,
                      public engine::IBeginDragHandler,
                      public engine::IDragHandler,
                      public engine::IEndDragHandler {
 public:
  engine::Ref<engine::Text> slotName;
  engine::Ref<engine::Image> icon;
  engine::Ref<engine::Text> itemName;
  engine::Ref<engine::Image> emptyIcon;
  engine::Ref<engine::GameObject> emptyName;
  engine::Ref<engine::GameObject> highlight;
  float doubleClickInterval = 0.5f;

  engine::Event<InventoryGear*> onClick;
  engine::Event<InventoryGear*> onDoubleClick;
  engine::Event<engine::Vec2, InventoryGear*> onDrag;
  engine::Event<engine::Vec2, InventoryGear*> onDrop;

  int32_t invid = 0;

  std::string slot() const;
  void SetSlot(const std::string& slot);
  std::shared_ptr<engine::Sprite> defaultIcon() const;
  void SetDefaultIcon(std::shared_ptr<engine::Sprite> sprite);
  MItem* item() const { return m_item.get(); }
  void SetItem(std::shared_ptr<MItem> item);
  bool isNew() const { return m_fIsNew; }
  void SetIsNew(bool f);
  std::shared_ptr<engine::Sprite> SpriteForItem(MItem* item) const;

  static InventoryGear* selected();
  void Select();
  void Deselect();
  static void DeselectAll();
  // The widget's own button press.
  void OnButtonClick();

  void OnBeginDrag(engine::PointerEventData& e) override;
  void OnDrag(engine::PointerEventData& e) override;
  void OnEndDrag(engine::PointerEventData& e) override;

  void Awake() override;
  void Reflect(engine::Reflector& r) override;

  static void Reset();

 private:
  std::shared_ptr<MItem> m_item;
  bool m_fIsNew = false;
  double m_tLastClick = 0;
  engine::Ref<engine::Animator> m_ator;
  bool m_fDragging = false;
};
