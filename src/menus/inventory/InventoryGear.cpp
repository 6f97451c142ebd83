/*
 * Shows one gear slot, either with its item or with its empty look, and reports presses and drags
 * to the screen without equipping anything itself. SetItem switches between the two looks. A press
 * runs from the engine button to OnButtonClick, which selects the widget or tells a single from a
 * double click by time. One selected reference is shared by all widgets, so selecting one clears
 * the previous. Awake finds the animator and subscribes to the button, so it comes before any
 * press.
 */
#include "menus/inventory/InventoryGear.h"

#include "app/ClockState.h"
#include "app/sound/SoundPlayer.h"
#include "data/records/MItem.h"
#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/core/Resets.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "menus/inventory/InventoryFilter.h"
#include "script/MCommand.h"

namespace {
engine::Ref<InventoryGear>& Selected() {
  static engine::Ref<InventoryGear> s_igSelected;
  return s_igSelected;
}
const bool s_registeredReset = engine::Resets::Register(&InventoryGear::Reset);

// Click times are compared with each other, so all of them have to come from this one clock.
double TDialog() { return ClockState::T(ClockState::Clock::Dialog); }
}  // namespace

void InventoryGear::Reset() { Selected() = nullptr; }
InventoryGear* InventoryGear::selected() { return Selected().get(); }

void InventoryGear::Awake() {
  m_ator = GetComponent<engine::Animator>();
  if (auto* button = GetComponent<engine::Button>()) button->onClick.Subscribe([this] { OnButtonClick(); });
  // Hides a highlight that the template may have left on.
  Deselect();
  // Puts the last click further back than the interval, so a widget selected by code does not take
  // its first press for a double click.
  m_tLastClick = TDialog() - doubleClickInterval - 1;
  // Repeats the stored flag, because a call made before Awake had no animator to reach.
  SetIsNew(m_fIsNew);
}

// The label is the only place the slot name is kept. Without a label SetSlot has nowhere to store
// it and this returns an empty text.
std::string InventoryGear::slot() const { return slotName.get() ? slotName->text() : std::string(); }

void InventoryGear::SetSlot(const std::string& slot) {
  if (engine::Text* text = slotName.get()) text->SetText(slot);
  if (engine::GameObject* empty = emptyName.get())
    if (auto* text = empty->GetComponentInChildren<engine::Text>(true)) text->SetText("no " + slot);
}

std::shared_ptr<engine::Sprite> InventoryGear::defaultIcon() const {
  return emptyIcon.get() ? emptyIcon->sprite() : nullptr;
}

void InventoryGear::SetDefaultIcon(std::shared_ptr<engine::Sprite> sprite) {
  if (engine::Image* image = emptyIcon.get()) image->SetSprite(sprite);
  // With an item present the main icon is its picture and must stay.
  if (!m_item)
    if (engine::Image* image = icon.get()) image->SetSprite(sprite);
}

std::shared_ptr<engine::Sprite> InventoryGear::SpriteForItem(MItem* item) const {
  if (item && item->HasKey("icon")) return InventoryDefs::SpriteForIconName(item->GetStr("icon"));
  return defaultIcon();
}

void InventoryGear::SetItem(std::shared_ptr<MItem> item) {
  m_item = std::move(item);
  MItem* it = m_item.get();
  // Takes components and switches their whole objects; emptyName is an object already and is
  // switched directly.
  auto show = [](auto* c, bool f) {
    if (c) c->gameObject().SetActive(f);
  };
  show(emptyIcon.get(), !it);
  if (engine::GameObject* empty = emptyName.get()) empty->SetActive(!it);
  show(icon.get(), it != nullptr);
  show(itemName.get(), it != nullptr);
  if (it) {
    MItem* item = it;
    if (engine::Image* image = icon.get()) {
      image->SetSprite(SpriteForItem(item));
      image->SetColor({1, 1, 1, 1});
    }
    // The short name is preferred, and the item's full name stands in when it is empty. Either one
    // goes through MadlibString before it is shown.
    std::string shortName = item->GetStr("shortname");
    if (engine::Text* text = itemName.get()) text->SetText(MCommand::MadlibString(shortName.empty() ? item->name() : shortName));
  } else if (engine::Image* image = icon.get()) {
    // Replaces the old item's picture even though the icon is now hidden, so it cannot turn up
    // again later.
    image->SetSprite(defaultIcon());
  }
}

void InventoryGear::SetIsNew(bool f) {
  m_fIsNew = f;
  if (engine::Animator* ator = m_ator.get()) ator->SetBool("new", f);
}

// Raises no click event, so code can select a widget without setting off the handlers.
void InventoryGear::Select() {
  if (InventoryGear* other = selected(); other && other != this) other->Deselect();
  Selected() = this;
  if (engine::GameObject* go = highlight.get()) go->SetActive(true);
}

void InventoryGear::Deselect() {
  // Deselecting a widget that is not the selected one leaves the shared reference alone.
  if (selected() == this) Selected() = nullptr;
  if (engine::GameObject* go = highlight.get()) go->SetActive(false);
}

void InventoryGear::DeselectAll() {
  if (InventoryGear* gear = selected()) gear->Deselect();
}

// The first press on an unselected widget is always a single click. With an interval of 0.5, say,
// a press at 10 selects and one at 10.3 is a double click, which moves the stored time back to
// 8.8. A third at 10.4 is then 1.6 later and counts as single, so three quick presses do not make
// two double clicks.
void InventoryGear::OnButtonClick() {
  double t = TDialog();
  if (selected() != this) {
    SoundPlayer::ButtonSelect();
    Select();
    m_tLastClick = t;
    onClick.Invoke(this);
  } else if (t - m_tLastClick <= doubleClickInterval) {
    m_tLastClick = t - doubleClickInterval - 1;
    onDoubleClick.Invoke(this);
  } else {
    m_tLastClick = t;
    onClick.Invoke(this);
  }
}

void InventoryGear::OnBeginDrag(engine::PointerEventData& e) {
  m_fDragging = true;
  // Reports the starting position at once, so the listener can react before the pointer moves
  // again.
  onDrag.Invoke(e.position, this);
}

void InventoryGear::OnDrag(engine::PointerEventData& e) {
  // Moves that arrive without a begun drag are ignored.
  if (m_fDragging) onDrag.Invoke(e.position, this);
}

void InventoryGear::OnEndDrag(engine::PointerEventData& e) {
  m_fDragging = false;
  // Reports just where the pointer was released; the listener decides what the drop means.
  onDrop.Invoke(e.position, this);
}

void InventoryGear::Reflect(engine::Reflector& r) {
  r.Ref("slotName", slotName);
  r.Ref("icon", icon);
  r.Ref("itemName", itemName);
  r.Ref("emptyIcon", emptyIcon);
  r.Ref("emptyName", emptyName);
  r.Ref("highlight", highlight);
  // The template can tune the interval; the item and the new flag are set by code and are not
  // listed here.
  r.Field("doubleClickInterval", doubleClickInterval);
}
