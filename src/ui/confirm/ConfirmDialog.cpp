/*
 * Runs the yes/no box: Init fills it, Update turns key presses into a highlight move or an answer,
 * and Confirm hands the answer to the listeners. The highlight is the shared state, deciding both
 * where the hint sits and what the confirm key answers. SetState or a state name has to match the
 * top state before keys are read.
 */
#include "ui/confirm/ConfirmDialog.h"

#include "app/ClockState.h"
#include "app/Gulchward.h"
#include "app/input/Controls.h"
#include "app/states/GameStateMachine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Reflect.h"
#include "engine/ui/Text.h"

namespace {

// The vector scaled to length 1; zero when it is too short to have a direction.
engine::Vec3 Normalised(engine::Vec3 v) {
  float len = v.Length();
  // Avoids dividing by almost zero; the zero vector gives a dot product of 0, so buttons at the
  // same place never switch the highlight.
  if (len <= 0.00001f) return {0, 0, 0};
  return {v.x / len, v.y / len, v.z / len};
}

void SetText(engine::Ref<engine::Text>& ref, const std::string& text) {
  if (engine::Text* t = ref.get()) t->SetText(text);
}

}  // namespace

void ConfirmDialog::Init(const std::string& strTitle, const std::string& strMessage, const std::string& strYes,
                         const std::string& strNo) {
  SetText(titleText, strTitle);
  SetText(messageText, strMessage);
  SetText(yesText, strYes);
  SetText(noText, strNo);
  if (engine::GameObject* no = noButton.get()) no->SetActive(!strNo.empty());
  // Also undoes a highlight left by an earlier question, which could point at a no button that is
  // now hidden.
  SetHighlight(true);
}

void ConfirmDialog::SetHighlight(bool fYes) {
  m_fHighlightYes = fYes;
  engine::GameObject* target = fYes ? yesButton.get() : noButton.get();
  if (engine::Transform* hint = contextControls.get(); hint && target) hint->SetParent(&target->transform(), false);
}

void ConfirmDialog::Confirm(bool f) { onConfirm.Invoke(f); }

void ConfirmDialog::SetState(std::weak_ptr<GameState> state) {
  m_state = std::move(state);
  // Kept apart from the handle, since an expired or empty weak pointer looks like one never set.
  // Once set, the box does not fall back to comparing names; with the state gone it reads no keys.
  m_fHasState = true;
}

bool ConfirmDialog::FOwnStateOnTop() const {
  if (!Gulchward::instance) return false;
  GameState* top = Gulchward::instance->state_machine().state();
  if (!top) return false;
  if (m_fHasState) return top == m_state.lock().get();
  return top->name == m_stateName;
}

void ConfirmDialog::Update() {
  // These tests hold for m_alwaysGetInput too, which changes only where the keys are read from.
  if (ClockState::IsPaused(ClockState::Clock::Dialog) || !FOwnStateOnTop()) return;
  const Controls::InputProxy& input = m_alwaysGetInput ? Controls::actual() : Controls::dialog();

  engine::Vec3 d{0, 0, 0};
  if (input.GetKeyDown(Key::UI_Up)) d.y += 1;
  if (input.GetKeyDown(Key::UI_Down)) d.y -= 1;
  if (input.GetKeyDown(Key::UI_Left)) d.x -= 1;
  if (input.GetKeyDown(Key::UI_Right)) d.x += 1;

  engine::GameObject* yes = yesButton.get();
  engine::GameObject* no = noButton.get();
  // With a hidden no button the highlight stays where it is, so a one-button notice keeps
  // answering yes.
  if ((d.x != 0 || d.y != 0) && yes && no && no->activeSelf()) {
    // Switch only when the keys point at the other button, within about 45 degrees.
    engine::Vec3 from = (m_fHighlightYes ? yes : no)->transform().position();
    engine::Vec3 to = (m_fHighlightYes ? no : yes)->transform().position();
    engine::Vec3 e = Normalised({to.x - from.x, to.y - from.y, to.z - from.z});
    // With no to the right of yes, Right gives 1 and switches, Up gives 0 and does not, and Up
    // with Right gives about 0.7071, which just passes.
    if (engine::Vec3::Dot(e, Normalised(d)) > 0.707f) SetHighlight(!m_fHighlightYes);
  }

  // Comes after the highlight move, so when both keys go down in one frame the newly highlighted
  // button is the answer.
  if (input.GetKeyDown(Key::UI_Confirm)) Confirm(m_fHighlightYes);
}

void ConfirmDialog::Reflect(engine::Reflector& r) {
  r.Ref("titleText", titleText);
  r.Ref("messageText", messageText);
  r.Ref("yesText", yesText);
  r.Ref("noText", noText);
  r.Ref("yesButton", yesButton);
  r.Ref("noButton", noButton);
  r.Ref("contextControls", contextControls);
  r.Event("onConfirm", onConfirm);
  r.Field("stateName", m_stateName);
  r.Field("alwaysGetInput", m_alwaysGetInput);
  r.Handler("Confirm", &ConfirmDialog::Confirm);
}
