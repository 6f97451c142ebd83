#pragma once
// The key remapping screen: every logical key in groups by its name, its codes, removing a code
// or binding a new one by pressing it, conflicts within a key category in red. Only a working copy
// of the current mapping is edited; saving stores it as a customised mapping named after the one
// it started from with " - Custom" appended, and makes it current.

#include <functional>
#include <string>
#include <vector>

#include "app/options/KeyInfo.h"
#include "data/keys/KeyMapping.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Text.h"

class RemapKeys : public engine::Component {
 public:
  enum class State : int32_t { Nil = 0, Idle = 1, WaitForBinding = 2 };
  static constexpr const char* CUSTOMIZED_SUFFIX = " - Custom";
  // Key codes scanned for a new binding: every keyboard key, no mouse or controller button.
  static constexpr int MAX_SCANNED_KEYCODE = 322;

  engine::Ref<engine::GameObject> waitForBindingOverlay;
  engine::Ref<engine::Text> waitForBindingPrompt;
  std::string waitForBindingPromptFormat = "Press the new key for {0}";
  engine::Ref<engine::GameObject> keyListParent;
  // Template names of a row and of a group.
  std::string keyInfoPrefab, keyGroupPrefab;
  engine::Ref<engine::GameObject> mainWindow, shroud;

  std::function<void()> onClose;

  bool isWaitingForBinding() const { return m_state == State::WaitForBinding; }
  // A binding ended (by a key, Escape or the cancel button) in this frame: the menu keys of this
  // frame belong to it.
  bool fBindingEndedThisFrame() const;
  State state() const { return m_state; }
  const KeyMapping& workingMapping() const { return m_keymapCur; }
  bool fChangesPending() const { return m_fChangesPending; }
  bool fAnyConflicts() const { return m_fAnyConflicts; }
  const std::vector<engine::Ref<KeyInfo>>& rows() const { return m_aryKi; }
  // The row of a key, or none.
  KeyInfo* Row(Key key) const;

  void Start() override;
  void Update() override;
  void Reflect(engine::Reflector& r) override;

  // Handlers the template binds to its buttons.
  void OnSave();
  void OnClose();
  void OnCancelMapKey();
  // Connected to every row.
  void OnMapKey(KeyInfo& row);
  void OnUnmapKeycode(KeyInfo& row, engine::KeyCode code);

 private:
  void UpdateState();
  void SetState(State state);
  void BuildRows();
  void RefreshRows();
  void CheckConflicts();
  void SaveAndClose();
  void Close();
  void EndBinding();

  KeyMapping m_keymapCur;
  bool m_fChangesPending = false;
  bool m_fAnyConflicts = false;
  std::vector<engine::Ref<KeyInfo>> m_aryKi;
  State m_state = State::Nil;
  engine::Ref<KeyInfo> m_kiWaitForBinding;
  long long m_frameBindingEnded = -1;
};
