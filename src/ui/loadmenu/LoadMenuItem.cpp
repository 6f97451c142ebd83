/*
 * Presents one saved game and guards its deletion. SetSave loads the save and runs a script on the
 * player, whose spoken lines, gathered by HandleSaveFile, become the slot's text. Deletion takes
 * three steps: the toggle enables the button, the button opens a question, and a yes calls
 * onDelete, which the owner sets.
 */
#include "ui/loadmenu/LoadMenuItem.h"

#include "app/Gulchward.h"
#include "app/sound/SoundPlayer.h"
#include "app/sound/UISound.h"
#include "app/states/GameStateMachine.h"
#include "data/player/MPlayer.h"
#include "data/saves/SavedGame.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "script/MCommand.h"
#include "script/ScriptContext.h"
#include "ui/DialogServices.h"

namespace {

void PlayUISound(UISound sound) {
  if (SoundPlayer* player = SoundPlayer::instance()) player->PlayUISound(sound);
}

}  // namespace

void LoadMenuItem::Reflect(engine::Reflector& r) {
  r.Ref("selectButton", selectButton);
  r.Ref("deleteToggle", deleteToggle);
  r.Ref("deleteButton", deleteButton);
  r.Ref("textText", textText);
  r.Ref("selectedIndicator", selectedIndicator);
  r.Handler("OnDelete", &LoadMenuItem::OnDelete);
  r.Handler("OnToggleDelete", &LoadMenuItem::OnToggleDelete);
}

// The template binds the toggle to OnToggleDelete and the delete button to OnDelete.
void LoadMenuItem::Awake() {
  if (engine::Button* del = deleteButton.get()) del->interactable = deleteToggle && deleteToggle->isOn();
}

std::string LoadMenuItem::text() const {
  engine::Text* t = textText.get();
  return t ? t->text() : std::string();
}

void LoadMenuItem::SetText(const std::string& text) {
  if (engine::Text* t = textText.get()) t->SetText(text);
}

void LoadMenuItem::SetSelected(bool fSelected) {
  if (engine::GameObject* go = selectedIndicator.get()) go->SetActive(fSelected);
}

void LoadMenuItem::SetSave(const std::string& strFile) {
  const bool fLoaded = SavedGame::LoadFileNoTeleport(strFile);
  // The id is kept even when loading fails, so the slot can still be matched and deleted.
  m_saveFile = strFile;
  if (!fLoaded) {
    SetText("Failed to load:\n" + strFile);
    return;
  }
  MPlayer& player = MPlayer::instance();
  // Empty means no line was said, and then the player's name is shown instead. It is cleared
  // before the run and after it, so lines do not carry over to another call.
  m_strb.reset();
  {
    ScriptContext ctx(DESCRIBE_SAVE_FILE_SCRIPT, &player, nullptr, nullptr, false);
    ctx.handleCommand([this](MEvalContext& ectx, MCommand& cmd) { return HandleSaveFile(ectx, cmd); });
    ctx.Run();
  }
  const std::string name = player.GetString("name", std::string()).value_or(std::string());
  SetText(m_strb ? *m_strb : name);
  m_strb.reset();
  gameObject().SetName(name);
}

// Claims SAY commands and returns false for the others. Lines join with a line break: Amy, then
// Level 3, make two lines.
bool LoadMenuItem::HandleSaveFile(MEvalContext&, MCommand& cmd) {
  if (cmd.op != MCommand::SAY) return false;
  std::string line = cmd.StrArgSay();
  m_strb = m_strb ? *m_strb + "\n" + line : line;
  return true;
}

void LoadMenuItem::OnToggleDelete(bool f) {
  // Silent while OnConfirmDelete switches the toggle back, since the cancel sound has already been
  // requested.
  if (!m_fCancellingDelete) PlayUISound(f ? UISound::DELETECHARCHECK : UISound::DELETECHARUNCHECK);
  if (engine::Button* del = deleteButton.get()) del->interactable = f;
}

void LoadMenuItem::OnDelete() {
  if (Gulchward::instance && Gulchward::instance->state_machine().HasState("confirm")) return;
  PlayUISound(UISound::DELETECHARBUTTON);
  // The answer may come after the slot is gone; the Ref then yields null and nothing happens.
  engine::Ref<LoadMenuItem> self(this);
  DialogServices::Instance().PushConfirm(
      "Delete this saved game?", "This character, " + name() + ", will be GONE! You can't undo this!", "Yes", "No",
      [self](bool f) {
        if (LoadMenuItem* item = self.get()) item->OnConfirmDelete(f);
      });
}

void LoadMenuItem::OnConfirmDelete(bool f) {
  if (f) {
    PlayUISound(UISound::DELETECHARCONFIRM);
    if (onDelete) onDelete(*this);
    // The owner may destroy this slot inside onDelete, so none of its members are used afterwards.
    return;
  }
  PlayUISound(UISound::DELETECHARCANCEL);
  m_fCancellingDelete = true;
  if (engine::Toggle* toggle = deleteToggle.get()) toggle->SetIsOn(false);
  m_fCancellingDelete = false;
}
