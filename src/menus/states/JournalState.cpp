#include "menus/states/JournalState.h"

#include "app/ClockState.h"
#include "app/states/GameStateFlags.h"
#include "menus/states/MenuScreen.h"
#include "render/RenderServices.h"

JournalState::JournalState() : MenuOverlayState(NAME, GameStateFlags::Default) {}

void JournalState::OnPush() {
  MenuScreen::ReportNotBuilt(NAME);
  ClockState::PushPause(ClockState::Clock::World);
  RenderServices::Instance().PushBlur();
}

void JournalState::OnPop() {
  RenderServices::Instance().PopBlur();
  ClockState::PopPause(ClockState::Clock::World);
}
