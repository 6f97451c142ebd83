/*
 * Shows or hides a set of buttons according to two tests made on each update: whether the main
 * dialog is open and whether the player record holds "class". Start takes the first selectable
 * among the buttons and attaches the hint to it, and Update then carries both the selection and
 * the hint along with the direction keys. A pressed button leads back through OnClassButton to the
 * player record and a script, so the choice becomes visible here only as the "class" key.
 */
#include "ui/creator/ChooseClass.h"

#include <cmath>

#include "app/ClockState.h"
#include "app/input/ControlLegend.h"
#include "app/input/Controls.h"
#include "data/keys/Key.h"
#include "data/player/MPlayer.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/core/Transform.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "script/ScriptServices.h"
#include "ui/DialogServices.h"

void ChooseClass::Reflect(engine::Reflector& r) {
  r.Ref("classButtons", classButtons);
  r.Field("tempClassFlag", tempClassFlag);
  r.Field("confirmScriptName", confirmScriptName);
  r.Ref("contextControls", contextControls);
  r.Event("onChose", onChose);
  r.Handler("OnClassButton", &ChooseClass::OnClassButton);
}

void ChooseClass::OnClassButton(int classNumber) {
  MPlayer& player = MPlayer::instance();
  // The number has to be on the player record before the script starts, because the script is
  // given no argument and can learn the choice only from there.
  player.SetInt(tempClassFlag, classNumber);
  ScriptServices::Instance().RunPlayerScript(confirmScriptName);
}

void ChooseClass::Start() {
  m_ctrlgrp = ControlLegend::activeGroup();
  engine::RectTransform* hint = contextControls.get();
  // Without a hint no selection is made either, so m_selCur stays unset and Update ignores the
  // keys.
  if (!hint) return;
  engine::GameObject* buttons = classButtons.get();
  engine::Selectable* first = nullptr;
  if (buttons)
    for (engine::Selectable* sel : buttons->GetComponentsInChildren<engine::Selectable>(true)) {
      first = sel;
      break;
    }
  if (!first) {
    hint->gameObject().SetActive(false);
    return;
  }
  m_selCur = first;
  hint->transform().SetParent(&first->transform(), false);
}

void ChooseClass::MoveHint(engine::Selectable& sel) {
  engine::RectTransform* hint = contextControls.get();
  if (!hint) return;
  hint->transform().SetParent(&sel.transform(), false);
  // The hint sits on the side of the button away from the chooser's centre.
  float xCentre = 0;
  // With no RectTransform of its own the chooser compares against 0. A button exactly on the
  // centre takes the right-hand branch.
  if (auto* own = GetComponent<engine::RectTransform>()) xCentre = own->rect().center().x;
  const float xSel = sel.transform().localPosition().x;
  const engine::Vec2 anchored = hint->anchoredPosition();
  const engine::Vec2 aMin = hint->anchorMin(), aMax = hint->anchorMax(), pivot = hint->pivot();
  if (xSel < xCentre) {
    // Anchor 0 with pivot 1 ties the hint's right edge to the button's left edge. Taking the
    // absolute value first keeps the gap across moves: an x of 12 becomes -12 here and 12 again on
    // the other side.
    hint->SetAnchors({0, aMin.y}, {0, aMax.y});
    hint->SetPivot({1, pivot.y});
    hint->SetAnchoredPosition({-std::fabs(anchored.x), anchored.y});
  } else {
    hint->SetAnchors({1, aMin.y}, {1, aMax.y});
    hint->SetPivot({0, pivot.y});
    hint->SetAnchoredPosition({std::fabs(anchored.x), anchored.y});
  }
}

void ChooseClass::Update() {
  const bool fDialogOpen = DialogServices::Instance().FIsTriggered(DialogServices::Window::Main);
  const bool fHasClass = MPlayer::instance().HasKey("class");
  // This is raised on each update in which both conditions hold, not once per choice.
  if (!fDialogOpen && fHasClass) onChose.Invoke();
  const bool fShow = !fDialogOpen && !fHasClass;
  engine::GameObject* buttons = classButtons.get();
  if (buttons && buttons->activeSelf() != fShow) buttons->SetActive(fShow);

  // The legend group recorded in Start must still be the active one, so keys meant for a group
  // pushed later do not move this selection.
  if (ClockState::Rdt(ClockState::Clock::World) <= 1e-8f || !fShow || ControlLegend::activeGroup() != m_ctrlgrp) return;
  engine::Selectable* sel = m_selCur.get();
  if (!sel) return;
  const auto& keys = Controls::ui();
  engine::Selectable* next = nullptr;
  // These tests are not exclusive and the last pressed direction decides: with Up and Right
  // together the result is the right-hand neighbour, or no move if there is none.
  if (keys.GetKeyDown(Key::UI_Up)) next = sel->FindSelectableOnUp();
  if (keys.GetKeyDown(Key::UI_Left)) next = sel->FindSelectableOnLeft();
  if (keys.GetKeyDown(Key::UI_Down)) next = sel->FindSelectableOnDown();
  if (keys.GetKeyDown(Key::UI_Right)) next = sel->FindSelectableOnRight();
  // Navigation may lead to a selectable elsewhere in the interface; the parent test keeps the
  // selection within this panel.
  if (next && buttons && next->transform().IsChildOf(buttons->transform())) {
    m_selCur = next;
    sel = next;
    MoveHint(*next);
  }
  // Since sel was updated above, a move and a confirm in the same frame press the newly selected
  // button.
  if (keys.GetKeyDown(Key::UI_Confirm))
    if (auto* button = sel->GetComponent<engine::Button>()) button->onClick.Invoke();
}
