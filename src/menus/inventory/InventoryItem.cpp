/*
 * Drives one list row: its setters store a value and push it to the widgets that are assigned, its
 * press handler times clicks, and its drag handlers choose between the item and the surrounding
 * scroll list. All rows share one selection, held in Selected(), so selecting a row clears the
 * tint of the one before. A press selects the row first and raises its event second. In a drag,
 * m_fDragging settles who receives the movement, and it can change from the list to the item
 * midway.
 */
#include "menus/inventory/InventoryItem.h"

#include <cmath>

#include "app/ClockState.h"
#include "data/records/MItem.h"
#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorParameter.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/core/Resets.h"
#include "engine/render/RenderReflect.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "script/MCommand.h"

namespace {
engine::Ref<InventoryItem>& Selected() {
  static engine::Ref<InventoryItem> s_selected;
  return s_selected;
}
// Registering Reset lets a global reset drop the shared selection, which would otherwise outlive
// the list it belongs to.
const bool s_registeredReset = engine::Resets::Register(&InventoryItem::Reset);

double TDialog() { return ClockState::T(ClockState::Clock::Dialog); }

void Show(engine::Object* target, bool f) {
  if (!target) return;
  if (auto* go = dynamic_cast<engine::GameObject*>(target)) go->SetActive(f);
}
void ShowOf(engine::Component* c, bool f) {
  if (c) c->gameObject().SetActive(f);
}
}  // namespace

void InventoryItem::Reset() { Selected() = nullptr; }

InventoryItem* InventoryItem::selected() { return Selected().get(); }

void InventoryItem::Awake() {
  // The animator has to be found before SetIsNew at the end, which passes on a flag that may have
  // been set before Awake, when there was no animator to receive it.
  m_ator = GetComponent<engine::Animator>();
  if (auto* button = GetComponent<engine::Button>()) m_buttonToken = button->onClick.Subscribe([this] { OnButtonClick(); });
  Deselect();
  // The last click is put further back than the interval, so the first press is always a single
  // click. At time 0.2 with an interval of 0.5 it becomes -1.3, and a press right then is 1.5
  // away.
  m_tLastClick = TDialog() - doubleClickInterval - 1;
  SetIsNew(m_fIsNew);
}

void InventoryItem::SetItem(std::shared_ptr<MItem> item) {
  m_item = std::move(item);
  UpdateName();
}

std::shared_ptr<engine::Sprite> InventoryItem::sprite() const {
  return icon.get() ? icon->sprite() : nullptr;
}
void InventoryItem::SetSprite(std::shared_ptr<engine::Sprite> sprite) {
  if (engine::Image* image = icon.get()) image->SetSprite(std::move(sprite));
}

void InventoryItem::SetQuantity(int32_t c) {
  m_c = c;
  if (engine::Text* text = quantityText.get()) {
    // The number is hidden for exactly 1; a quantity of 0 is still shown.
    text->gameObject().SetActive(c != 1);
    text->SetText(std::to_string(c));
  }
}

void InventoryItem::SetIsNew(bool f) {
  m_fIsNew = f;
  engine::Animator* ator = m_ator.get();
  if (!ator) return;
  // The flag is set only where the controller has a Bool parameter called "new", so rows whose
  // animator lacks it are left alone.
  for (const engine::AnimatorControllerParameter& p : ator->parameters())
    if (p.name == "new" && p.type == engine::AnimatorControllerParameterType::Bool) {
      ator->SetBool("new", f);
      return;
    }
}

std::string InventoryItem::text() const { return title.get() ? title->text() : std::string(); }

void InventoryItem::SetStyle(InventoryDefs::Style style) {
  m_style = style;
  ShowOf(title.get(), style != InventoryDefs::Style::NoNames);
}

void InventoryItem::SetEquipped(bool f) {
  m_fEquipped = f;
  Show(equippedIndicator.get(), f);
  // The name depends on the equipped state only when there is a text to append, so otherwise it
  // needn't be built again.
  if (!equippedText.empty()) UpdateName();
}

void InventoryItem::Select() {
  // The other row is deselected before this one is stored, because its Deselect empties the shared
  // selection.
  if (InventoryItem* other = selected(); other && other != this) other->Deselect();
  Selected() = this;
  if (engine::Image* image = highlightImage.get()) image->SetColor(highlightColor);
}

void InventoryItem::Deselect() {
  if (selected() == this) Selected() = nullptr;
  if (engine::Image* image = highlightImage.get()) image->SetColor(unhighlightColor);
}

void InventoryItem::DeselectAll() {
  if (InventoryItem* row = selected()) row->Deselect();
}

void InventoryItem::UpdateName() {
  engine::Text* text = title.get();
  if (!m_item) {
    if (text) text->SetText("");
    return;
  }
  std::string name = MCommand::MadlibString(m_item->name());
  if (!equippedText.empty() && m_fEquipped) name += "\n" + equippedText;
  if (text) text->SetText(name);
}

void InventoryItem::HandleClick() { onClick.Invoke(this); }
void InventoryItem::HandleDoubleClick() { onDoubleClick.Invoke(this); }

void InventoryItem::OnButtonClick() {
  double t = TDialog();
  Select();
  // With an interval of 0.5, presses at 10.0 and 10.4 give a click and a double-click. The second
  // one moves the last click back to 8.9, so a third press at 10.6 is a new click and not another
  // double-click.
  if (t - m_tLastClick <= doubleClickInterval) {
    m_tLastClick = t - doubleClickInterval - 1;
    onDoubleClick.Invoke(this);
  } else {
    m_tLastClick = t;
    onClick.Invoke(this);
  }
}

engine::ScrollRect* InventoryItem::Scroll() {
  // The search is made once and its result kept, even when nothing was found, so the first call
  // should come after the row has been placed in its list.
  if (!m_fScrollLooked) {
    m_fScrollLooked = true;
    if (engine::Transform* parent = transform().parent()) m_scroll = parent->gameObject().GetComponentInParent<engine::ScrollRect>();
  }
  return m_scroll.get();
}

void InventoryItem::OnBeginDrag(engine::PointerEventData& e) {
  engine::Vec2 d{e.position.x - e.pressPosition.x, e.position.y - e.pressPosition.y};
  float len = std::sqrt(d.x * d.x + d.y * d.y);
  d = len <= 1e-5f ? engine::Vec2{0, 0} : engine::Vec2{d.x / len, d.y / len};
  // The direction has length 1, so with a dragAxis of length 1 this compares cosines. For axis (1,
  // 0), a move of (3, 4) gives 0.6 and drags the item; (1, 10) gives about 0.1 and may scroll. A
  // zero move also counts as across.
  if (std::fabs(d.x * dragAxis.x + d.y * dragAxis.y) < dragAngleCosThresh) {
    if (engine::ScrollRect* scroll = Scroll()) {
      engine::RectTransform* view = scroll->viewRect();
      engine::RectTransform* content = scroll->content.get();
      if (view && content) {
        engine::Vec2 sizeView = view->size(), sizeContent = content->size();
        // The list takes the drag only if its content overflows in a direction it can scroll;
        // otherwise even a drag across the axis drags the item.
        if ((scroll->horizontal && sizeContent.x > sizeView.x) || (scroll->vertical && sizeContent.y > sizeView.y)) {
          scroll->OnBeginDrag(e);
          return;
        }
      }
    }
  }
  m_fDragging = true;
  onDrag.Invoke(e.position, this);
}

void InventoryItem::OnDrag(engine::PointerEventData& e) {
  if (m_fDragging) {
    onDrag.Invoke(e.position, this);
    return;
  }
  engine::Vec2 local{e.position.x - e.pressPosition.x, e.position.y - e.pressPosition.y};
  // Both points are converted to the row's own space so the threshold is measured in its units;
  // the canvas difference serves if that fails.
  if (auto* rect = GetComponent<engine::RectTransform>()) {
    engine::Vec2 a, b;
    if (rect->CanvasPointToLocal(e.position, a) && rect->CanvasPointToLocal(e.pressPosition, b))
      local = {a.x - b.x, a.y - b.y};
  }
  if (std::fabs(local.x * dragAxis.x + local.y * dragAxis.y) > liveDragDistanceThresh) {
    m_fDragging = true;
    onDrag.Invoke(e.position, this);
  } else if (engine::ScrollRect* scroll = Scroll()) {
    scroll->OnDrag(e);
  }
}

void InventoryItem::OnEndDrag(engine::PointerEventData& e) {
  if (m_fDragging) {
    // Cleared before the drop is reported, so the next drag is judged afresh.
    m_fDragging = false;
    onDrop.Invoke(e.position, this);
  } else if (engine::ScrollRect* scroll = Scroll()) {
    scroll->OnEndDrag(e);
  }
}

void InventoryItem::Reflect(engine::Reflector& r) {
  r.Ref("icon", icon);
  r.Ref("title", title);
  r.Field("highlightColor", highlightColor);
  r.Field("unhighlightColor", unhighlightColor);
  r.Ref("highlightImage", highlightImage);
  r.Field("doubleClickInterval", doubleClickInterval);
  r.Ref("quantityText", quantityText);
  r.Ref("equippedIndicator", equippedIndicator);
  r.Field("equippedText", equippedText);
  r.Field("dragAxis", dragAxis);
  r.Field("dragAngleCosThresh", dragAngleCosThresh);
  r.Field("liveDragDistanceThresh", liveDragDistanceThresh);
  r.Handler("HandleClick", &InventoryItem::HandleClick);
  r.Handler("HandleDoubleClick", &InventoryItem::HandleDoubleClick);
}
