#pragma once
// The journal's game state: holds a world pause and the world blur from push to pop, makes the
// journal screen under the interface root when pushed and destroys it when popped; closes by the
// screen's close button, the menu keys or a "close:" request.

#include "app/states/MenuOverlayState.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"

class Journal;

class JournalState : public MenuOverlayState {
 public:
  static constexpr const char* NAME = "journal";
  static constexpr const char* PREFAB = "prefabs/ui/journal";

  JournalState();
  void OnPush() override;
  void OnPop() override;
  void OnClose() override { PopSelf(); }

  Journal* journal() const { return m_journal.get(); }

 private:
  engine::Ref<engine::GameObject> m_goScreen;
  engine::Ref<Journal> m_journal;
  int m_closeToken = 0;
};
