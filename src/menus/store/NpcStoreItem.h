#pragma once
// One tile of the store screen: an item's icon, title, price and quantity, with a highlight
// while it is the selected tile. The selection is one tile shared by every tile of both lists;
// changing it raises onItemSelected (also for none). Every live tile is listed, so the
// directional keys can move the selection to the nearest tile that way, wrapping up and down.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"

namespace engine {
class GameObject;
class Image;
class Sprite;
class Text;
}  // namespace engine
class MItem;

class NpcStoreItem : public engine::Component {
 public:
  enum class Direction : int32_t { Left = 1, Right = 2, Up = 3, Down = 4 };

  // Set by the template.
  engine::Ref<engine::Text> titleText;
  engine::Ref<engine::Text> priceText;
  engine::Ref<engine::Text> quantityText;
  engine::Ref<engine::GameObject> quantityBox;
  engine::Ref<engine::Image> iconImage;
  engine::Ref<engine::Image> highlightImage;

  // Raised by every change of the selection, with the new selection or none.
  static engine::Event<NpcStoreItem*>& onItemSelected();

  std::string title() const;
  void SetTitle(const std::string& title);
  int32_t meat() const { return m_meat; }
  // Keeps the price and shows it in decimal.
  void SetMeat(int32_t meat);
  int32_t quantity() const { return m_nQty; }
  // Below 0 shows "*", 2 or more the number; the quantity box shows only in those two cases.
  void SetQuantity(int32_t n);
  std::shared_ptr<engine::Sprite> icon() const;
  void SetIcon(std::shared_ptr<engine::Sprite> sprite);
  MItem* item() const { return m_item.get(); }
  const std::shared_ptr<MItem>& itemShared() const { return m_item; }
  void SetItem(std::shared_ptr<MItem> item) { m_item = std::move(item); }
  bool isStoreItem = false;
  bool isEquipped = false;

  bool isSelected() const { return selected() == this; }
  static NpcStoreItem* selected();
  // Nothing when the tile is already selected; otherwise the highlight moves to it and
  // onItemSelected is raised.
  static void SetSelected(NpcStoreItem* tile);
  static void DeselectAll() { SetSelected(nullptr); }
  void OnClick() { SetSelected(this); }
  void Select() { SetSelected(this); }
  // The highlight's alpha, keeping its colour.
  void SetHighlightAlpha(float a);

  // Moves the selection to the nearest tile with an item in that direction, over both lists;
  // up and down wrap to the farthest tile behind in the same column. Nothing without a selection.
  static void Navigate(Direction nav);
  static engine::Vec2 ToNormal(Direction nav);

  // Every live tile (pooled ones too), in the order they were made.
  static const std::vector<NpcStoreItem*>& liveTiles();

  void Awake() override;
  void OnDestroy() override;
  void Reflect(engine::Reflector& r) override;
  ~NpcStoreItem() override;

  // Forgets the selection, the tiles and the selection's handlers (tests).
  static void Reset();

 private:
  void Unlist();

  std::shared_ptr<MItem> m_item;
  int32_t m_meat = 0;
  int32_t m_nQty = INT32_MIN;
  bool m_fListed = false;
};
