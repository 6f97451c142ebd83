/*
 * Fills the keyboard options screen from the player's settings and writes changes straight back to
 * them. Refresh keeps the list of mapping names that the dropdown's indexes refer to, so both are
 * renewed together. Every frame Update moves a key-driven selection, either over the whole screen
 * or, while the dropdown is open, inside its list. Closing goes through the onClose callback,
 * which the owning state sets.
 */
#include "app/options/KeyboardOptions.h"

#include "app/Gulchward.h"
#include "app/input/ControlLegend.h"
#include "app/input/Controls.h"
#include "app/options/RemapKeysState.h"
#include "app/options/SettingsKeys.h"
#include "app/options/TopmostSelectable.h"
#include "app/states/GameStateMachine.h"
#include "data/keys/MKeyMapping.h"
#include "data/player/MPlayer.h"
#include "data/saves/SavedGame.h"
#include "engine/ui/SelectableExtensionMethods.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/core/Transform.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Dropdown.h"

namespace SEM = engine::SelectableExtensionMethods;

void KeyboardOptions::Start() {
  // Remembered so that Update can tell whether this screen is still the one on top.
  m_ctrlgrp = ControlLegend::activeGroup();
  if (engine::GameObject* row = gamepadToggleObject.get()) row->SetActive(true);
  if (engine::Toggle* t = gamepadToggle.get()) {
    t->gameObject().SetActive(true);
    // Set without notifying, so showing the stored setting does not run the handler that writes
    // it.
    t->SetIsOnWithoutNotify(MPlayer::instance().allowGamepad());
  }
  Refresh();
}

void KeyboardOptions::Refresh() {
  engine::Dropdown* dd = keymapDropdown.get();
  // Stored even when there is no dropdown, since mappingNames and the layout handler read this
  // list.
  m_aryStrKeymap = MKeyMapping::names();
  if (!dd) return;
  dd->ClearOptions();
  if (m_aryStrKeymap.empty()) {
    dd->gameObject().SetActive(false);
    return;
  }
  dd->gameObject().SetActive(true);
  dd->AddOptions(m_aryStrKeymap);
  std::optional<std::string> chosen = MPlayer::instance().keymapping();
  for (size_t i = 0; i < m_aryStrKeymap.size(); ++i)
    if (chosen && m_aryStrKeymap[i] == *chosen) dd->SetValueWithoutNotify(static_cast<int>(i));
}

void KeyboardOptions::OnKeyboardLayoutChanged(int i) {
  // The index is checked against the names of the last Refresh, and one outside them changes
  // nothing.
  if (i < 0 || i >= static_cast<int>(m_aryStrKeymap.size())) return;
  Controls::SetKeyMapping(m_aryStrKeymap[static_cast<size_t>(i)]);
  (void)SavedGame::SavePermaflags();
}

void KeyboardOptions::OnToggleGamepad(bool on) { MPlayer::instance().allowGamepad(on); }

void KeyboardOptions::OnRemapKeys() {
  if (Gulchward::instance) Gulchward::instance->state_machine().Push(std::make_shared<RemapKeysState>());
}

void KeyboardOptions::OnClose() {
  if (engine::Dropdown* dd = keymapDropdown.get()) dd->Hide();
  if (onClose) onClose();
}

void KeyboardOptions::Update() { UpdateKeyNavigation(); }

void KeyboardOptions::UpdateKeyNavigation() {
  // Keys belong to the screen on top: another screen opened over this one has its own group.
  if (!contextControl.get() || ControlLegend::activeGroup() != m_ctrlgrp) return;
  const Controls::InputProxy& ui = Controls::ui();
  engine::GameObject* root = &gameObject();
  bool fInList = false;
  if (engine::Dropdown* dd = keymapDropdown.get(); dd && dd->isExpanded() && dd->list()) {
    auto* group = dd->list()->GetComponent<engine::CanvasGroup>();
    // A list with a canvas group takes the keys only once it is almost fully opaque; until then
    // they stay with the screen behind it.
    if (!group || group->alpha > 0.999f) {
      root = dd->list();
      fInList = true;
    }
  }
  SEM::IgnoreList ignore;
  if (closeButton.get()) ignore.push_back(closeButton.get());
  engine::Selectable* sel = m_selCur.get();
  if (sel && !sel->gameObject().activeInHierarchy()) sel = nullptr;
  // Opening or closing the list changes the search root, so the old selection is dropped and the
  // topmost control there is chosen. Returning keeps this frame's key press from acting on it.
  if (!sel || fInList != m_fInList) {
    m_fInList = fInList;
    m_selCur = nullptr;
    Select(TopmostSelectable(*root, closeButton.get()));
    return;
  }
  if (engine::Selectable* next = SettingsKeys::Arrowed(ui, sel, root, ignore, SEM::SelNavUp, SEM::SelNavDown))
    Select(next);
  // Read again because an arrow key may have moved the selection; a confirm in the same frame acts
  // on the new control.
  sel = m_selCur.get();
  if (!sel || !ui.GetKeyDown(Key::UI_Confirm)) return;
  // Confirming an entry can close the list and take the entry with it, so the selection is let go
  // first and the next Update picks a new one.
  if (fInList) m_selCur = nullptr;
  SettingsKeys::Confirm(*sel);
}

void KeyboardOptions::Select(engine::Selectable* sel) {
  if (sel == m_selCur.get()) return;
  // The hint is placed only when the selection really changes, as the check above ends repeated
  // calls.
  m_selCur.reset(sel);
  SettingsKeys::PlaceHint(contextControl.get(), sel);
  if (engine::GameObject* hint = contextControl.get()) hint->SetActive(sel != nullptr);
}

void KeyboardOptions::Reflect(engine::Reflector& r) {
  Component::Reflect(r);
  r.Ref("keymapDropdown", keymapDropdown);
  r.Ref("gamepadToggleObject", gamepadToggleObject);
  r.Ref("gamepadToggle", gamepadToggle);
  r.Ref("contextControl", contextControl);
  r.Ref("closeButton", closeButton);
  r.Handler("OnKeyboardLayoutChanged", &KeyboardOptions::OnKeyboardLayoutChanged);
  r.Handler("OnRemapKeys", &KeyboardOptions::OnRemapKeys);
  r.Handler("OnToggleGamepad", &KeyboardOptions::OnToggleGamepad);
  r.Handler("OnClose", &KeyboardOptions::OnClose);
}
