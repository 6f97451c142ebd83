/*
 * Turns key presses into option clicks and keeps interface keys disabled while the popup is
 * triggered. OnTrigger and OnUntrigger pair one push with one pop through m_fTriggered, so the
 * flag must still be false when the first does its work and still true when the second does.
 */
#include "ui/variants/TopTitlePopup.h"

#include "app/ClockState.h"
#include "app/input/Controls.h"
#include "engine/core/GameObject.h"
#include "engine/ui/RectTransform.h"
#include "ui/dialog/OptionButton.h"

void TopTitlePopup::Awake() {
  Dialog::Awake();
  instance = this;
  m_rdT = 0;
}

void TopTitlePopup::OnDestroy() {
  if (instance == this) instance = nullptr;
  Dialog::OnDestroy();
}

TopTitlePopup::~TopTitlePopup() {
  if (instance == this) instance = nullptr;
}

void TopTitlePopup::Update() {
  if (m_fTriggered && !ClockState::IsPaused(ClockState::Clock::Dialog) && Controls::dialog().anyKeyDown()) {
    // Copies: a click runs a state that replaces the buttons.
    std::vector<OptionButton*> btns;
    for (const auto& ref : m_aryBtnCur) btns.push_back(ref.get());
    // The first interactable any-key button wins, and the break keeps one key press from answering
    // two options.
    for (OptionButton* btn : btns)
      if (btn && btn->anyKey && btn->interactable) {
        btn->Click();
        break;
      }
  }
  Dialog::Update();
}

void TopTitlePopup::OnTrigger() {
  if (m_fTriggered) return;
  Controls::PushDisableUIKeys();
  m_fNoGutters = true;
}

void TopTitlePopup::OnUntrigger() {
  if (m_fTriggered) Controls::PopDisableUIKeys();
}

void TopTitlePopup::OnPostRunScript() {
  if (m_fTriggered && contentParent) {
    // A title made of options alone hides its empty page.
    engine::GameObject& page = contentParent->gameObject();
    // Set in both directions, so a page hidden after one run shows again once a later run fills
    // it.
    page.SetActive(page.transform().childCount() > 0);
  }
  Dialog::OnPostRunScript();
}
