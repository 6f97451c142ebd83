/*
 * Creates the video options screen when the state is pushed, handles menu keys while no mode test
 * runs, and destroys the screen on pop. The screen's onClose callback leads back to PopSelf, so
 * OnPop clears it before closing the screen, or the state would pop itself again.
 */
#include "app/options/VideoOptionsState.h"

#include "app/Gulchward.h"
#include "app/assets/PrefabLoader.h"
#include "app/options/VideoOptions.h"
#include "engine/core/GameObject.h"
#include "ui/ScreenServices.h"

void VideoOptionsState::OnPush() {
  if (engine::GameObject* go = PrefabLoader::Instantiate(PREFAB, ScreenServices::Instance().UIRoot())) {
    m_goScreen = go;
    m_vidopt = go->GetComponentInChildren<VideoOptions>(true);
    if (!m_vidopt.get()) engine::Destroy(go);
  }
  if (VideoOptions* screen = m_vidopt.get()) screen->onClose = [this] { PopSelf(); };
}

void VideoOptionsState::OnUpdate() {
  VideoOptions* screen = m_vidopt.get();
  if (screen && screen->isTesting()) return;
  Gulchward::HandleMenuKeys();
}

void VideoOptionsState::OnPop() {
  if (VideoOptions* screen = m_vidopt.get()) {
    // The screen hides its lists; its close action finds the state already leaving.
    screen->onClose = nullptr;
    screen->OnClose();
  }
  if (engine::GameObject* go = m_goScreen.get()) engine::Destroy(go);
  m_vidopt = nullptr;
}
