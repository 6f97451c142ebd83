#include "menus/states/StoreState.h"

#include "app/ClockState.h"
#include "app/states/GameStateFlags.h"
#include "menus/states/MenuScreen.h"
#include "render/RenderServices.h"

StoreState::StoreState() : MenuOverlayState(NAME, GameStateFlags::Default) {}

void StoreState::OnPush() {
  MenuScreen::ReportNotBuilt(NAME);
  ClockState::PushPause(ClockState::Clock::World);
  RenderServices::Instance().PushBlur();
  MenuScreen::Play(UISound::STOREOPEN);
}

void StoreState::OnPop() {
  MenuScreen::Play(UISound::STORECLOSE);
  RenderServices::Instance().PopBlur();
  ClockState::PopPause(ClockState::Clock::World);
}
