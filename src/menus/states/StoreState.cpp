#include "menus/states/StoreState.h"

#include "app/ClockState.h"
#include "app/states/GameStateFlags.h"
#include "menus/states/MenuScreen.h"
#include "menus/store/NpcStore.h"
#include "render/RenderServices.h"

StoreState::StoreState() : MenuOverlayState(NAME, GameStateFlags::Default) {}

void StoreState::OnPush() {
  if (engine::GameObject* go = MenuScreen::Make(PREFAB_NAME)) {
    m_goScreen = go;
    m_npcstore = go->GetComponentInChildren<NpcStore>(true);
  }
  if (NpcStore* screen = m_npcstore.get()) m_closeToken = screen->onClose.Subscribe([this] { OnCloseUI(); });
  ClockState::PushPause(ClockState::Clock::World);
  RenderServices::Instance().PushBlur();
  MenuScreen::Play(UISound::STOREOPEN);
}

void StoreState::OnPop() {
  MenuScreen::Play(UISound::STORECLOSE);
  RenderServices::Instance().PopBlur();
  ClockState::PopPause(ClockState::Clock::World);
  if (NpcStore* screen = m_npcstore.get()) {
    screen->onClose.Unsubscribe(m_closeToken);
    // Leaving by the menu keys skips the screen's own close: what was sold goes here too, so it
    // cannot be bought back whichever way the player left.
    screen->CleanUpStock();
  }
  if (engine::GameObject* go = m_goScreen.get()) engine::Destroy(go);
  m_npcstore = nullptr;
  m_goScreen = nullptr;
}
