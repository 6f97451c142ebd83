#include "ui/variants/InventoryPopup.h"

#include "app/input/Controls.h"
#include "engine/core/GameObject.h"
#include "engine/core/Template.h"
#include "engine/ui/Canvas.h"
#include "script/ScriptContext.h"
#include "ui/dialog/OptionButton.h"

void InventoryPopup::Awake() {
  Dialog::Awake();
  instance = this;
  m_rdT = 0;
}

void InventoryPopup::OnDestroy() {
  if (instance == this) instance = nullptr;
  Dialog::OnDestroy();
}

InventoryPopup::~InventoryPopup() {
  if (instance == this) instance = nullptr;
}

void InventoryPopup::OnTrigger() {
  if (!m_fTriggered) Controls::PushDisableUIKeys();
}

void InventoryPopup::OnUntrigger() {
  if (m_fTriggered) Controls::PopDisableUIKeys();
}

void InventoryPopup::OnPostRunScript() {
  if (!m_context || m_context->isExited) {
    ForceUntrigger();
    return;
  }
  if (!hasOptions()) {
    // The window is open on this context already: the button is added without binding another.
    engine::GameObject* go = optionPrefab ? engine::Instantiate(*optionPrefab) : nullptr;
    if (OptionButton* ok = go ? go->GetComponent<OptionButton>() : nullptr) {
      go->SetName("ok");
      m_aryBtnCur.emplace_back(ok);
      ok->onClick.Subscribe([this] { ForceUntrigger(); });
      ok->SetLabel("OK");
      ok->SetWhy("");
      ok->anyKey = false;
      // Added after the numbering: it keeps the first hotkey and controller index, and the
      // hotkey text its template has.
      ok->m_iHotkey = 0;
      ok->m_iGamepad = 0;
      AddOption(*ok);
    } else if (go) {
      engine::Destroy(go);
    }
  }
  // The options show at once.
  if (engine::CanvasGroup* group = m_cgroupOptionParent.get()) {
    group->alpha = 1;
    group->interactable = true;
  }
}
