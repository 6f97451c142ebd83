/*
 * Shows the journal over a paused, blurred world. The push takes the pause and the blur directly
 * rather than through state flags, so they last until the pop even while another state covers this
 * one.
 */
#include "menus/states/JournalState.h"

#include "app/ClockState.h"
#include "app/states/GameStateFlags.h"
#include "menus/journal/Journal.h"
#include "menus/states/MenuScreen.h"
#include "render/RenderServices.h"

JournalState::JournalState() : MenuOverlayState(NAME, GameStateFlags::Default) {}

void JournalState::OnPush() {
  ClockState::PushPause(ClockState::Clock::World);
  RenderServices::Instance().PushBlur();
  if (engine::GameObject* go = MenuScreen::Make(PREFAB)) {
    m_goScreen = go;
    m_journal = go->GetComponentInChildren<Journal>(true);
  }
  if (Journal* screen = m_journal.get()) m_closeToken = screen->onClose.Subscribe([this] { OnClose(); });
}

void JournalState::OnPop() {
  if (Journal* screen = m_journal.get()) screen->onClose.Unsubscribe(m_closeToken);
  if (engine::GameObject* go = m_goScreen.get()) engine::Destroy(go);
  m_journal = nullptr;
  m_goScreen = nullptr;
  // Each pop matches one push in OnPush; leaving either out would keep the world blurred or paused
  // after the journal closes.
  RenderServices::Instance().PopBlur();
  ClockState::PopPause(ClockState::Clock::World);
}
