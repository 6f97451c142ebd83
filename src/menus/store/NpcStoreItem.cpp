/*
 * Keeps one selection and one list of tiles for all store tiles together, and lets clicks and
 * directional keys move that selection. Awake puts a tile on the list and Unlist takes it off when
 * the tile goes. OnClick, Select and Navigate all end in SetSelected, which moves the highlight
 * before it raises the event. Navigate works purely from the tiles' positions, not from their
 * order in the list.
 */
#include "menus/store/NpcStoreItem.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "data/records/MItem.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/core/Resets.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace {
struct Shared {
  engine::Ref<NpcStoreItem> selected;
  std::vector<NpcStoreItem*> tiles;
  engine::Event<NpcStoreItem*> onItemSelected;
};
// Built on the first call, so it is ready whichever static initializer or tile asks for it first.
Shared& S() {
  static Shared s;
  return s;
}
const bool s_registeredReset = engine::Resets::Register(&NpcStoreItem::Reset);
}  // namespace

void NpcStoreItem::Reset() {
  Shared& s = S();
  s.selected = nullptr;
  s.onItemSelected.Clear();
  // With the flag down, a tile destroyed after the reset returns early from Unlist.
  for (NpcStoreItem* tile : s.tiles) tile->m_fListed = false;
  s.tiles.clear();
}

engine::Event<NpcStoreItem*>& NpcStoreItem::onItemSelected() { return S().onItemSelected; }
const std::vector<NpcStoreItem*>& NpcStoreItem::liveTiles() { return S().tiles; }
NpcStoreItem* NpcStoreItem::selected() { return S().selected.get(); }

void NpcStoreItem::Awake() {
  SetHighlightAlpha(0);
  if (!m_fListed) S().tiles.push_back(this);
  m_fListed = true;
}

void NpcStoreItem::OnDestroy() { Unlist(); }
NpcStoreItem::~NpcStoreItem() { Unlist(); }

// Runs from both OnDestroy and the destructor; the flag makes the second call do nothing. The list
// holds raw pointers that Navigate follows, so a tile must leave it before it dies.
void NpcStoreItem::Unlist() {
  if (!m_fListed) return;
  m_fListed = false;
  Shared& s = S();
  std::erase(s.tiles, this);
  if (s.selected.get() == this) s.selected = nullptr;
}

std::string NpcStoreItem::title() const { return titleText.get() ? titleText->text() : std::string(); }
void NpcStoreItem::SetTitle(const std::string& title) {
  if (engine::Text* text = titleText.get()) text->SetText(title);
}

void NpcStoreItem::SetMeat(int32_t meat) {
  m_meat = meat;
  if (engine::Text* text = priceText.get()) text->SetText(std::to_string(meat));
}

void NpcStoreItem::SetQuantity(int32_t n) {
  if (n == m_nQty) return;
  m_nQty = n;
  // 0 and 1 blank the text and hide the box, -1 gives "*", 2 gives "2". The field starts at
  // INT32_MIN, so a first call with 0 still gets here.
  const bool fShown = n < 0 || n >= 2;
  if (engine::Text* text = quantityText.get()) text->SetText(n < 0 ? "*" : fShown ? std::to_string(n) : "");
  if (engine::GameObject* box = quantityBox.get()) box->SetActive(fShown);
}

std::shared_ptr<engine::Sprite> NpcStoreItem::icon() const { return iconImage.get() ? iconImage->sprite() : nullptr; }
void NpcStoreItem::SetIcon(std::shared_ptr<engine::Sprite> sprite) {
  if (engine::Image* image = iconImage.get()) image->SetSprite(std::move(sprite));
}

void NpcStoreItem::SetHighlightAlpha(float a) {
  engine::Image* image = highlightImage.get();
  if (!image) return;
  engine::Color c = image->color();
  c.a = a;
  image->SetColor(c);
}

void NpcStoreItem::SetSelected(NpcStoreItem* tile) {
  Shared& s = S();
  if (s.selected.get() == tile) return;
  if (NpcStoreItem* old = s.selected.get()) old->SetHighlightAlpha(0);
  s.selected = tile;
  if (tile) tile->SetHighlightAlpha(1);
  // Raised last, so handlers already see the new selected(); one that selects the same tile again
  // returns at the top.
  s.onItemSelected.Invoke(tile);
}

engine::Vec2 NpcStoreItem::ToNormal(Direction nav) {
  switch (nav) {
    case Direction::Left: return {-1, 0};
    case Direction::Right: return {1, 0};
    case Direction::Up: return {0, 1};
    case Direction::Down: return {0, -1};
  }
  return {0, 0};
}

void NpcStoreItem::Navigate(Direction nav) {
  NpcStoreItem* from = selected();
  if (!from) return;
  const engine::Vec2 u = ToNormal(nav);
  const bool fVertical = nav == Direction::Up || nav == Direction::Down;
  const engine::Vec3 p0 = from->transform().position();
  NpcStoreItem* best = nullptr;
  float bestAlong = 0, bestAcross = 0;
  NpcStoreItem* wrap = nullptr;
  float wrapBehind = 0;
  for (NpcStoreItem* tile : S().tiles) {
    if (tile == from || !tile->item()) continue;
    const engine::Vec3 p = tile->transform().position();
    const engine::Vec2 v{p.x - p0.x, p.y - p0.y};
    // Splits the offset: going Right, a tile at (120, -30) has along 120 and across 30.
    const float along = u.x * v.x + u.y * v.y;
    const float across = std::hypot(v.x - u.x * along, v.y - u.y * along);
    if (along < 1) {
      // Behind: the farthest one directly behind in the same column is where up and down wrap.
      if (fVertical && across < 1 && -along > wrapBehind) {
        // Going Down from the lowest of tiles at y 300, 200 and 100, the one at 300 wins with 200
        // behind.
        wrapBehind = -along;
        wrap = tile;
      }
      continue;
    }
    if (fVertical && across > 200) continue;
    // Sideways distance decides first, and along only between tiles within about 1 of each other.
    // Going Right with the best at along 100, across 40, a tile at 300, 0 replaces it, while one
    // at 50, 60 does not.
    if (best && (across > bestAcross + 1 || (along > bestAlong && across > bestAcross - 1))) continue;
    best = tile;
    bestAlong = along;
    bestAcross = across;
  }
  if (best)
    SetSelected(best);
  else if (wrap)
    SetSelected(wrap);
}

void NpcStoreItem::Reflect(engine::Reflector& r) {
  r.Ref("titleText", titleText);
  r.Ref("priceText", priceText);
  r.Ref("quantityText", quantityText);
  r.Ref("quantityBox", quantityBox);
  r.Ref("iconImage", iconImage);
  r.Ref("highlightImage", highlightImage);
  r.Handler("OnClick", &NpcStoreItem::OnClick);
}
