/*
 * Drives the title through a small state value. OnPush makes the screen and the reticle and enters
 * Ready, which subscribes to shots and sign hits; OnPop destroys both objects and enters Popped,
 * which unsubscribes. Sign hits arrive as text in OnButton, which for most choices pushes the next
 * state wrapped in a delay. OnEnter compares the save count with the last one seen and raises the
 * request's uid when the title area has to load again.
 */
#include "app/states/TitleStateWaa.h"

#include <algorithm>
#include <memory>

#include "app/input/Controls.h"
#include "app/states/DelayState.h"
#include "app/states/GameStateMachine.h"
#include "app/Gulchward.h"
#include "app/states/LoadLastSavedState.h"
#include "app/states/LoadState.h"
#include "app/assets/PrefabLoader.h"
#include "app/states/CreateCharacterStateWaa.h"
#include "app/states/ScreenStates.h"
#include "app/sound/SoundPlayer.h"
#include "combat/CreatorServices.h"
#include "data/saves/SavedGame.h"
#include "engine/Log.h"
#include "engine/core/GameObject.h"
#include "render/RenderServices.h"
#include "ui/ScreenServices.h"
#include "world/WaaServices.h"

using F = GameStateFlags;

TitleStateWaa::TitleStateWaa()
    : GameState(NAME, F::AllowDebugOverlay | F::HideUIAtPush | F::RunApplicationInBackground | F::NewControlLegendGroup) {}

TitleStateWaa::~TitleStateWaa() {
  // A stack dropped without popping still lets go of the events.
  if (m_tokenShoot) CreatorServices::Instance().UnsubscribeShootAnything(m_tokenShoot);
  // A zero token means no subscription. SetState zeroes both on a pop, so after a normal pop the
  // destructor has nothing left to release.
  if (m_tokenSign) RenderServices::Instance().UnsubscribeSignHit(m_tokenSign);
}

bool TitleStateWaa::FTryGetWaareq(WaaRequest& waareq) {
  // The area id stays the same, so the uid is what makes a request after a changed save count
  // differ from the earlier one.
  waareq = WaaRequest(std::string(TITLE_WAA), WaaRequestFlags::FadeUI, m_uidWaareq);
  return true;
}

void TitleStateWaa::OnPush() {
  engine::Transform* root = ScreenServices::Instance().UIRoot();
  m_gobjUI = PrefabLoader::Instantiate(TITLE_SCREEN_TEMPLATE, root);
  m_gobjReticle = PrefabLoader::Instantiate("prefabs/ui/shootable_reticle", root);
  SetState(State::Ready);
}

void TitleStateWaa::SetState(State stateNew) {
  // The state never goes back to Nil, so the subscriptions are made a single time.
  if (m_state == State::Nil) {
    m_tokenShoot = CreatorServices::Instance().SubscribeShootAnything([this](const engine::Vec3&) { OnShootAnything(); });
    m_tokenSign = RenderServices::Instance().SubscribeSignHit([this](const std::string& text) { OnButton(text); });
  }
  m_state = stateNew;
  if (engine::GameObject* ui = m_gobjUI.get()) ui->SetActive(m_state == State::Ready);
  if (m_state == State::Popped) {
    CreatorServices::Instance().UnsubscribeShootAnything(m_tokenShoot);
    RenderServices::Instance().UnsubscribeSignHit(m_tokenSign);
    m_tokenShoot = m_tokenSign = 0;
  }
}

void TitleStateWaa::OnEnter() {
  // Counts above two are treated as two: going from 1 save to 2 raises the uid, going from 2 to 5
  // does not. As m_cSave starts at -1, a first entry with 0 saves already raises it to 1.
  int32_t cSave = std::min(SavedGame::saveCount(), 2);
  if (cSave != m_cSave) {
    m_cSave = cSave;
    ++m_uidWaareq;
  }
}

void TitleStateWaa::OnUpdate() {
  if (m_state != State::Ready || WaaServices::Instance().FIsLoadingOrGoingToLoad()) return;
  if (Controls::ui().GetKeycode(engine::KeyCode::C)) {
    Controls::SetNoController();
    TryContinue(0);
  } else {
    Gulchward::HandleMenuKeys();
  }
}

void TitleStateWaa::TryContinue(float dTDelay) {
  PushState(std::make_shared<DelayState>(std::make_shared<LoadLastSavedState>(), dTDelay, true));
}

void TitleStateWaa::OnButton(const std::string& text) {
  // A sign can be hit while another state is on top, such as the delay pushed by an earlier hit.
  // Reacting only as the current state keeps a second hit from pushing a second screen.
  if (!Gulchward::instance || Gulchward::instance->state_machine().state() != this) return;
  if (text == "new_game") {
    PushState(std::make_shared<DelayState>(std::make_shared<CreateCharacterStateWaa>(), SIGN_BUTTON_DELAY, false));
  } else if (text == "continue") {
    TryContinue(SIGN_BUTTON_DELAY);
  } else if (text == "load") {
    engine::GameObject* ui = m_gobjUI.get();
    // Read at the press, because the menu that depends on it is made only after the delay.
    bool fGamepad = ui && ScreenServices::Instance().FTitleActingOnGamepadPress(*ui);
    PushState(std::make_shared<DelayState>(std::make_shared<LoadState>(fGamepad), SIGN_BUTTON_DELAY, false));
  } else if (text == "options") {
    if (auto options = ScreenStates::Create("options"))
      PushState(std::make_shared<DelayState>(options, SIGN_BUTTON_DELAY, false));
  } else if (text == "quit") {
    Gulchward::instance->QuitGame();
  } else if (!text.empty()) {
    engine::Log::Info("TitleStateWaa: unhandled button [" + text + "]");
  }
}

void TitleStateWaa::OnShootAnything() { SoundPlayer::Ricochet(); }

void TitleStateWaa::OnPop() {
  if (engine::GameObject* ui = m_gobjUI.get()) engine::Destroy(*ui);
  if (engine::GameObject* reticle = m_gobjReticle.get()) engine::Destroy(*reticle);
  SetState(State::Popped);
}
