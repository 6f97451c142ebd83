#include "menus/states/MapState.h"

#include "app/ClockState.h"
#include "app/Gulchward.h"
#include "app/input/Controls.h"
#include "app/states/DelayState.h"
#include "app/states/GameStateFlags.h"
#include "data/records/MMap.h"
#include "data/player/MPlayer.h"
#include "data/records/MWaa.h"
#include "menus/states/MenuScreen.h"
#include "ui/DialogServices.h"
#include "world/WaaServices.h"

using F = GameStateFlags;

namespace {
std::shared_ptr<MMap> CurrentMap() {
  std::string id = MPlayer::instance().GetStr(MapState::KEY_MAP, "");
  return id.empty() ? nullptr : MMap::MapFind(id);
}
}  // namespace

MapState::MapState() : MenuOverlayState(NAME, F::AllowDebugOverlay | F::PauseWorld | F::NewControlLegendGroup) {
  std::shared_ptr<MMap> map = CurrentMap();
  if (map && map->isScrolling) {
    AddFlags(F::FadeWorld);
    m_fFadeUIFirst = true;
  } else {
    AddFlags(F::BlurWorld);
  }
}

bool MapState::isMapAvailable() {
  WaaServices& waa = WaaServices::Instance();
  if (!waa.FExists()) return false;
  if (MWaa* record = waa.LoadedWaa(); record && record->GetBool("nomap")) return false;
  return !MPlayer::instance().GetStr(KEY_MAP, "").empty();
}

bool MapState::FTryGetWaareq(WaaRequest& waareq) {
  waareq = m_waareq;
  return true;
}

void MapState::OnPush() {
  DialogServices::Instance().ForceUntrigger(DialogServices::Window::Popup);
  if (!MPlayer::instance().GetStr(KEY_MAP, "").empty()) MenuScreen::ReportNotBuilt(NAME);
  MenuScreen::Play(UISound::MAPOPEN);
}

void MapState::OnEnter() {
  if (engine::GameObject* go = m_gobjMap.get())
    go->SetActive(true);
  else
    m_fReadyToPop = true;
  WaaServices::Instance().RunPostTransitionScript();
}

void MapState::OnExit() {
  if (engine::GameObject* go = m_gobjMap.get()) go->SetActive(false);
}

void MapState::OnUpdate() {
  if (DialogServices::Instance().FIsTriggered(DialogServices::Window::Main)) return;
  if (m_fReadyToPop) {
    GetPopped();
    return;
  }
  if (ClockState::IsPaused(ClockState::Clock::Dialog)) return;
  if (!m_fFadeUIFirst) {
    Gulchward::HandleMenuKeys();
    return;
  }
  const auto& ui = Controls::ui();
  if (ui.GetKeyDown(Key::Menus_Map) || ui.GetKeyDown(Key::Menus_CloseMenu) || ui.GetKeycodeDown(engine::KeyCode::Escape))
    GetPopped();
}

void MapState::GetPopped() {
  if (!m_fFadeUIFirst) {
    PopSelf();
    return;
  }
  PushState(std::make_shared<DelayState>([this] { PopSelf(); }, 0.0f, true));
}

void MapState::OnPop() {
  MenuScreen::Play(UISound::MAPCLOSE);
  if (engine::GameObject* go = m_gobjMap.get()) engine::Destroy(go);
  m_gobjMap = nullptr;
  MPlayer::instance().ClearNewMapLocations();
}
