/*
 * Connects engine button presses to typed onClick events and pushes each widget's state onto its
 * images, texts and objects. A press travels from the engine button through the subscription made
 * in Awake to whoever listens to onClick. The filter tabs share one selected reference, and Select
 * and Deselect move it together with the highlight colour. The equip button keeps two flags and
 * works out its whole look from them after every change. References the template left empty are
 * skipped.
 */
#include "menus/inventory/InventoryButtons.h"

#include "app/input/ControlLegend.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/core/Resets.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace {
// Kept as a function-local static so that it is built on first use, whatever order the program's
// globals are initialised in.
engine::Ref<InventoryFilterButtonSwitch>& SelectedTab() {
  static engine::Ref<InventoryFilterButtonSwitch> s_selected;
  return s_selected;
}
// Only the initialiser matters: it registers the reset while globals are being set up, and the
// constant is never read.
const bool s_registeredReset = engine::Resets::Register(&InventoryFilterButtonSwitch::Reset);

void Show(engine::GameObject* go, bool f) {
  if (go) go->SetActive(f);
}
}  // namespace

// --- Filter button -----------------------------------------------------------------------------

void InventoryFilterButton::Awake() {
  // Passes the button itself, so one handler can serve many buttons and read the filter from its
  // argument.
  if (auto* button = GetComponent<engine::Button>()) button->onClick.Subscribe([this] { onClick.Invoke(this); });
}

// Keeps a copy, so the button does not depend on the caller's filter table staying alive. A filter
// without an icon hands the image an empty sprite.
void InventoryFilterButton::SetFilter(const InventoryDefs::FilterDesc& fd) {
  m_fd = fd;
  if (engine::Image* image = iconImage.get()) image->SetSprite(fd.icon);
}

void InventoryFilterButton::Reflect(engine::Reflector& r) {
  r.Ref("frameImage", frameImage);
  r.Ref("iconImage", iconImage);
}

// --- Filter tab --------------------------------------------------------------------------------

void InventoryFilterButtonSwitch::Reset() { SelectedTab() = nullptr; }
InventoryFilterButtonSwitch* InventoryFilterButtonSwitch::selected() { return SelectedTab().get(); }

// The button found here is the one SetInteractable and interactable() work on. Before Awake, or
// without a button, the first does nothing and the second answers false.
void InventoryFilterButtonSwitch::Awake() {
  m_btn = GetComponent<engine::Button>();
  if (engine::Button* button = m_btn.get()) button->onClick.Subscribe([this] { onClick.Invoke(this); });
}

void InventoryFilterButtonSwitch::SetFilter(const InventoryDefs::FilterDesc& fd) {
  m_fd = fd;
  if (engine::Image* image = iconImage.get()) image->SetSprite(fd.icon);
  if (engine::Text* text = titleText.get()) text->SetText(fd.title);
}

bool InventoryFilterButtonSwitch::interactable() const { return m_btn.get() && m_btn->interactable; }
void InventoryFilterButtonSwitch::SetInteractable(bool f) {
  // Through the button's own setter, so that an empty tab also shows its disabled tint.
  if (engine::Button* button = m_btn.get()) button->SetInteractable(f);
}

// Raises no event, and a press does not call it: the listener of onClick has to. The old tab is
// read and cleared before the shared reference is overwritten, otherwise its highlight would stay
// on. Selecting the same tab again just repaints it.
void InventoryFilterButtonSwitch::Select() {
  if (InventoryFilterButtonSwitch* other = selected(); other && other != this) other->Deselect();
  SelectedTab() = this;
  if (engine::Image* image = highlightImage.get()) image->SetColor(highlightColor);
}

void InventoryFilterButtonSwitch::Deselect() {
  // Clears the shared reference only when it points here, so deselecting some other tab repaints
  // that tab and leaves the real selection alone.
  if (selected() == this) SelectedTab() = nullptr;
  if (engine::Image* image = highlightImage.get()) image->SetColor(unhighlightColor);
}

void InventoryFilterButtonSwitch::DeselectAll() {
  if (InventoryFilterButtonSwitch* tab = selected()) tab->Deselect();
}

void InventoryFilterButtonSwitch::Reflect(engine::Reflector& r) {
  r.Ref("iconImage", iconImage);
  r.Ref("titleText", titleText);
  r.Field("highlightColor", highlightColor);
  r.Field("unhighlightColor", unhighlightColor);
  r.Ref("highlightImage", highlightImage);
}

// --- Use button --------------------------------------------------------------------------------

void InventoryUseItemButton::Awake() {
  // Goes through Click, which reads the script at the moment of the press, so a script assigned
  // after Awake still counts.
  if (auto* button = GetComponent<engine::Button>()) button->onClick.Subscribe([this] { Click(); });
}

std::string InventoryUseItemButton::caption() const { return captionText.get() ? captionText->text() : std::string(); }
void InventoryUseItemButton::SetCaption(const std::string& caption) {
  if (engine::Text* text = captionText.get()) text->SetText(caption);
}

void InventoryUseItemButton::Reflect(engine::Reflector& r) {
  r.Ref("captionText", captionText);
  r.Field("script", script);
  r.Handler("Click", &InventoryUseItemButton::Click);
}

// --- Equip/unequip button ----------------------------------------------------------------------

void InventoryEquipUnequipButton::Awake() {
  // The button has to be found before UpdateObjects runs, since that writes to it. The call at the
  // end applies flags that were set before Awake.
  m_btn = GetComponent<engine::Button>();
  if (engine::Button* button = m_btn.get()) button->onClick.Subscribe([this] { Click(); });
  UpdateObjects();
}

void InventoryEquipUnequipButton::SetIsEquipped(bool f) {
  m_fEquipped = f;
  UpdateObjects();
}

void InventoryEquipUnequipButton::SetIsCursed(bool f) {
  m_fCursed = f;
  UpdateObjects();
}

void InventoryEquipUnequipButton::UpdateObjects() {
  // A curse blocks the button whether the item is worn or not.
  if (engine::Button* button = m_btn.get()) button->interactable = !m_fCursed;
  if (engine::GameObject* controls = contextControls.get()) {
    // Controls with a legend are switched through the legend's own enable flag; the object as a
    // whole is switched only when there is none.
    if (auto* legend = controls->GetComponent<ControlLegend>())
      legend->SetEnableSelf(!m_fCursed);
    else
      controls->SetActive(!m_fCursed);
  }
  // The four conditions exclude each other and cover every pair of flags, so one look is shown at
  // a time. Equipped and cursed, for example, leaves only cursedEquippedObject on.
  Show(equippedObject.get(), m_fEquipped && !m_fCursed);
  Show(unequippedObject.get(), !m_fEquipped && !m_fCursed);
  Show(cursedEquippedObject.get(), m_fCursed && m_fEquipped);
  Show(cursedUnequippedObject.get(), m_fCursed && !m_fEquipped);
}

void InventoryEquipUnequipButton::Reflect(engine::Reflector& r) {
  r.Ref("equippedObject", equippedObject);
  r.Ref("unequippedObject", unequippedObject);
  r.Ref("cursedEquippedObject", cursedEquippedObject);
  r.Ref("cursedUnequippedObject", cursedUnequippedObject);
  r.Ref("contextControls", contextControls);
  r.Handler("Click", &InventoryEquipUnequipButton::Click);
}
