/*
 * Edits a private copy of the current key mapping through a small state machine driven by Start
 * and Update. Nil copies the mapping and builds the rows, Idle waits for a row's callback, and
 * WaitForBinding scans for a pressed key and maps it in the copy. Entering Idle refreshes the rows
 * from the copy and recomputes the conflicts, so the copy is authoritative and the rows only
 * display it. The stored mappings stay untouched until SaveAndClose writes the copy; Close alone
 * drops the edits.
 */
#include "app/options/RemapKeys.h"

#include "app/assets/PrefabLoader.h"
#include "app/input/Controls.h"
#include "app/options/KeyInfo.h"
#include "data/keys/KeyExtensions.h"
#include "data/keys/MKeyMapping.h"
#include "data/saves/SavedGame.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/ui/Text.h"
#include "ui/DialogServices.h"

namespace {

bool FEndsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

engine::Transform* FindChildNamed(engine::Transform& parent, const std::string& name) {
  for (engine::Transform* child : parent.children())
    if (child->gameObject().name() == name && !child->gameObject().isMarkedForDestroy()) return child;
  return nullptr;
}

}  // namespace

// Comparing frame numbers needs no flag to be reset: the answer turns false by itself once the
// next frame begins.
bool RemapKeys::fBindingEndedThisFrame() const { return m_frameBindingEnded == engine::Time::frameCount(); }

KeyInfo* RemapKeys::Row(Key key) const {
  for (const auto& ref : m_aryKi)
    if (KeyInfo* ki = ref.get(); ki && ki->key == key) return ki;
  return nullptr;
}

void RemapKeys::Start() { UpdateState(); }

void RemapKeys::Update() { UpdateState(); }

void RemapKeys::UpdateState() {
  switch (m_state) {
    case State::Nil:
      m_keymapCur = KeyMapping::current;
      if (!m_keymapCur.keys) m_keymapCur.keys.emplace();
      // The suffix is added only once: "Mine" becomes "Mine - Custom", while a name that already
      // ends so stays as it is.
      if (!FEndsWith(m_keymapCur.name, CUSTOMIZED_SUFFIX)) m_keymapCur.name += CUSTOMIZED_SUFFIX;
      BuildRows();
      if (engine::GameObject* overlay = waitForBindingOverlay.get()) overlay->SetActive(false);
      // Entering Idle refreshes the rows and checks conflicts, so BuildRows has to come before it.
      SetState(State::Idle);
      break;
    case State::Idle:
      break;
    case State::WaitForBinding: {
      const Controls::InputProxy& ui = Controls::ui();
      // Escape is tested ahead of the scan, so it ends the wait without ever being mapped here.
      if (ui.GetKeycodeDown(engine::KeyCode::Escape)) {
        EndBinding();
        break;
      }
      // The lowest code wins when several keys go down in one frame: with 97 and 98 both new, 97
      // is tried and the loop ends. A reserved code is skipped and the wait goes on.
      for (int c = 1; c <= MAX_SCANNED_KEYCODE; ++c) {
        auto code = static_cast<engine::KeyCode>(c);
        if (Controls::FIsReservedKeycode(code) || !ui.GetKeycodeDown(code)) continue;
        KeyInfo* row = m_kiWaitForBinding.get();
        // The wait ends even if the row is gone or FMapKey returns false; only a true result
        // counts as a change to save.
        if (row && m_keymapCur.FMapKey(row->key, code)) m_fChangesPending = true;
        EndBinding();
        break;
      }
      break;
    }
  }
}

void RemapKeys::EndBinding() {
  // The frame is recorded so that RemapKeysState can keep the press that ended the binding from
  // also acting as a menu key.
  m_frameBindingEnded = engine::Time::frameCount();
  SetState(State::Idle);
}

void RemapKeys::SetState(State state) {
  State old = m_state;
  m_state = state;
  if (old == State::WaitForBinding && state != State::WaitForBinding)
    if (engine::GameObject* overlay = waitForBindingOverlay.get()) overlay->SetActive(false);
  if (state == State::Idle) {
    // The shroud moves to the front of the sibling list here and the main window does so while
    // waiting, so under a common parent the two swap their order.
    if (engine::GameObject* s = shroud.get()) s->transform().SetAsFirstSibling();
    RefreshRows();
  } else if (state == State::WaitForBinding) {
    if (engine::GameObject* w = mainWindow.get()) w->transform().SetAsFirstSibling();
    if (engine::GameObject* overlay = waitForBindingOverlay.get()) overlay->SetActive(true);
    KeyInfo* row = m_kiWaitForBinding.get();
    if (engine::Text* prompt = waitForBindingPrompt.get()) {
      std::string text = waitForBindingPromptFormat;
      // Only the first "{0}" is replaced, 3 being its length; a format without it is shown
      // unchanged.
      size_t at = text.find("{0}");
      if (at != std::string::npos) text.replace(at, 3, row ? KeyExtensions::Str(row->key) : std::string());
      prompt->SetText(text);
    }
  }
}

void RemapKeys::BuildRows() {
  engine::Transform* list = keyListParent.get() ? &keyListParent->transform() : &transform();
  // The range relies on the order of the Key enum: a key placed outside these two ends gets no
  // row, and rows are made in enum order.
  for (int k = static_cast<int>(Key::Movement_Up); k <= static_cast<int>(Key::Dialog_ScrollDown); ++k) {
    Key key = static_cast<Key>(k);
    std::vector<std::string> parts;
    if (!KeyExtensions::FTrySplitMenus(key, parts) || parts.empty()) continue;
    engine::Transform* parent = list;
    // Every part but the last names a group. Parts A, B, C give group A, group B inside it and a
    // row for C; a single part puts the row straight into the list.
    for (size_t i = 0; i + 1 < parts.size(); ++i) {
      engine::Transform* group = FindChildNamed(*parent, parts[i]);
      if (!group) {
        engine::GameObject* go = keyGroupPrefab.empty() ? nullptr : PrefabLoader::Instantiate(keyGroupPrefab, parent);
        if (!go) go = engine::GameObject::Create(parts[i], parent);
        // FindChildNamed searches by this name, so the next key with the same part reuses the
        // group instead of making a second one.
        go->SetName(parts[i]);
        if (engine::Text* text = go->GetComponentInChildren<engine::Text>(true)) text->SetText(parts[i]);
        group = &go->transform();
      }
      parent = group;
    }
    engine::GameObject* go = keyInfoPrefab.empty() ? nullptr : PrefabLoader::Instantiate(keyInfoPrefab, parent);
    KeyInfo* row = go ? go->GetComponentInChildren<KeyInfo>(true) : nullptr;
    // When no KeyInfo comes from the template, a bare object with one takes its place, so the key
    // still has a row to hold its codes and take part in the conflict check.
    if (!row) {
      if (go) engine::Destroy(go);
      go = engine::GameObject::Create("row " + parts.back(), parent);
      row = go->AddComponent<KeyInfo>();
    }
    row->SetKey(key);
    row->SetKeycode1(m_keymapCur.KeycodeForKey(key, 0));
    row->SetKeycode2(m_keymapCur.KeycodeForKey(key, 1));
    row->SetKeycode3(m_keymapCur.KeycodeForKey(key, 2));
    row->keycat = KeyInfo::CategoryFromPart(parts.front());
    row->onMapKey = [this](KeyInfo& ki) { OnMapKey(ki); };
    row->onUnmapKeycode = [this](KeyInfo& ki, engine::KeyCode code) { OnUnmapKeycode(ki, code); };
    m_aryKi.emplace_back(row);
  }
}

void RemapKeys::RefreshRows() {
  for (const auto& ref : m_aryKi) {
    KeyInfo* row = ref.get();
    if (!row) continue;
    row->SetKeycode1(m_keymapCur.KeycodeForKey(row->key, 0));
    row->SetKeycode2(m_keymapCur.KeycodeForKey(row->key, 1));
    row->SetKeycode3(m_keymapCur.KeycodeForKey(row->key, 2));
  }
  CheckConflicts();
}

// Visits each pair of rows once, earlier before later, and compares their three slots crosswise if
// the categories match. If row 2 has a code in slot 0 and row 5 the same code in slot 1, then i is
// 1 and j is 0, and slot 0 of row 2 and slot 1 of row 5 are flagged. Slots within one row are not
// compared.
void RemapKeys::CheckConflicts() {
  m_fAnyConflicts = false;
  for (size_t later = 0; later < m_aryKi.size(); ++later) {
    KeyInfo* b = m_aryKi[later].get();
    if (!b) continue;
    for (size_t earlier = 0; earlier < later; ++earlier) {
      KeyInfo* a = m_aryKi[earlier].get();
      if (!a || a->keycat != b->keycat) continue;
      for (int i = 0; i < 3; ++i) {
        engine::KeyCode code = b->Keycode(i);
        // Without this, the empty slots of two rows would match each other and count as conflicts.
        if (code == engine::KeyCode::None) continue;
        for (int j = 0; j < 3; ++j) {
          if (a->Keycode(j) != code) continue;
          a->FlagConflict(j);
          b->FlagConflict(i);
          m_fAnyConflicts = true;
        }
      }
    }
  }
}

void RemapKeys::OnMapKey(KeyInfo& row) {
  // A request during a wait is ignored, so the awaited row cannot change under a binding in
  // progress.
  if (m_state != State::Idle) return;
  m_kiWaitForBinding.reset(&row);
  SetState(State::WaitForBinding);
}

void RemapKeys::OnCancelMapKey() {
  if (m_state == State::WaitForBinding) EndBinding();
}

void RemapKeys::OnUnmapKeycode(KeyInfo& row, engine::KeyCode code) {
  // The copy has to change before RefreshRows, which reads every row's codes back from it.
  m_keymapCur.UnmapKey(row.key, code);
  row.RemoveKeycode(code);
  RefreshRows();
  m_fChangesPending = true;
}

void RemapKeys::OnSave() {
  if (!m_fAnyConflicts) {
    SaveAndClose();
    return;
  }
  // The answer may come after the screen is gone, so the callback holds a Ref and checks it
  // instead of capturing this.
  engine::Ref<RemapKeys> self(this);
  DialogServices::Instance().PushConfirm(
      "Save with conflicts?", "It looks like some keys will be used for two purposes at the same time.", "That's fine",
      "Let me fix it", [self](bool fYes) {
        if (fYes && self.get()) self->SaveAndClose();
      });
}

void RemapKeys::SaveAndClose() {
  if (m_fChangesPending) {
    // The mapping is stored before SetKeyMapping, which is given only its name, and the permanent
    // flags are saved after both.
    MKeyMapping::AddOrUpdateMapping(m_keymapCur.name, m_keymapCur.keys);
    Controls::SetKeyMapping(m_keymapCur.name);
    (void)SavedGame::SavePermaflags();
    m_fChangesPending = false;
  }
  Close();
}

void RemapKeys::OnClose() {
  if (!m_fChangesPending) {
    Close();
    return;
  }
  engine::Ref<RemapKeys> self(this);
  DialogServices::Instance().PushConfirm(
      "Discard your changes?",
      "You've changed some keys. Do you want to discard those changes and stop mapping keys?", "Yes", "No",
      [self](bool fYes) {
        if (fYes && self.get()) self->Close();
      });
}

void RemapKeys::Close() {
  if (onClose) onClose();
}

void RemapKeys::Reflect(engine::Reflector& r) {
  Component::Reflect(r);
  r.Ref("waitForBindingOverlay", waitForBindingOverlay);
  r.Ref("waitForBindingPrompt", waitForBindingPrompt);
  r.Field("waitForBindingPromptFormat", waitForBindingPromptFormat);
  r.Ref("keyListParent", keyListParent);
  r.Field("keyInfoPrefab", keyInfoPrefab);
  r.Field("keyGroupPrefab", keyGroupPrefab);
  r.Ref("mainWindow", mainWindow);
  r.Ref("shroud", shroud);
  r.Handler("OnSave", &RemapKeys::OnSave);
  r.Handler("OnClose", &RemapKeys::OnClose);
  r.Handler("OnCancelMapKey", &RemapKeys::OnCancelMapKey);
}
