/*
 * Hosts either the scrolling or the fixed map and turns its events into state changes. The
 * player's map id decides the form, first in the constructor for the flags and again at the push
 * for the prefab. Each update steps the scrolling map, passes its travel area on as the area
 * request, and otherwise watches for close keys. Closing is deferred: the map's event only sets a
 * flag, which a later update acts on.
 */
#include "menus/states/MapState.h"

#include "app/ClockState.h"
#include "app/Gulchward.h"
#include "app/input/Controls.h"
#include "app/states/DelayState.h"
#include "app/states/GameStateFlags.h"
#include "data/records/MMap.h"
#include "data/player/MPlayer.h"
#include "data/records/MWaa.h"
#include "menus/map/Map.h"
#include "menus/map/MapScroll.h"
#include "menus/states/MenuScreen.h"
#include "ui/DialogServices.h"
#include "ui/ScreenServices.h"
#include "engine/core/Transform.h"
#include "world/WaaServices.h"

using F = GameStateFlags;

namespace {
// Null when the player has no map id; a null result from the lookup is treated by callers as a
// fixed map.
std::shared_ptr<MMap> CurrentMap() {
  std::string id = MPlayer::instance().GetStr(MapState::KEY_MAP, "");
  return id.empty() ? nullptr : MMap::MapFind(id);
}
}  // namespace

MapState::MapState() : MenuOverlayState(NAME, F::AllowDebugOverlay | F::PauseWorld | F::NewControlLegendGroup) {
  std::shared_ptr<MMap> map = CurrentMap();
  if (map && map->isScrolling) {
    AddFlags(F::FadeWorld);
    // Chosen together with the flags and not changed afterwards; it later decides both who reads
    // the close keys and how the state pops.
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
  std::string mapId = MPlayer::instance().GetStr(KEY_MAP, "");
  if (!mapId.empty()) {
    std::shared_ptr<MMap> map = MMap::MapFind(mapId);
    if (map && map->isScrolling) {
      const char* prefab = Gulchward::lastMenuKeyWasFromGamepad ? PREFAB_SCROLLING_SWITCH : PREFAB_SCROLLING;
      if (engine::GameObject* go = MenuScreen::Make(prefab)) {
        m_gobjMap = go;
        m_mapscroll = go->GetComponentInChildren<MapScroll>(true);
        if (MapScroll* scroll = m_mapscroll.get()) {
          // The id must be in place before the map's first frame, so it is set straight after the
          // screen is made.
          scroll->mapId(mapId);
          m_closeToken = scroll->onClose.Subscribe([this] { OnClose(); });
        }
      }
    } else if (engine::GameObject* go = MenuScreen::Make(PREFAB_FIXED)) {
      m_gobjMap = go;
      if (Map* fixed = go->GetComponentInChildren<Map>(true)) {
        fixed->mapId(mapId);
        m_closeToken = fixed->onClose.Subscribe([this] { OnClose(); });
      }
    }
  }
  // The encounters' conversations show over the map: it goes just below the dialog windows.
  if (engine::GameObject* go = m_gobjMap.get())
    if (engine::Transform* dialogs = ScreenServices::Instance().DialogParent(); dialogs && dialogs->parent() == go->transform().parent())
      go->transform().SetSiblingIndex(dialogs->GetSiblingIndex());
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
  // The map is only hidden here, so entering again shows the same object with its state kept;
  // OnPop destroys it.
  if (engine::GameObject* go = m_gobjMap.get()) go->SetActive(false);
}

void MapState::OnUpdate() {
  // An open main dialog holds back everything below, including a close already asked for.
  if (DialogServices::Instance().FIsTriggered(DialogServices::Window::Main)) return;
  if (m_fReadyToPop) {
    GetPopped();
    return;
  }
  // This stands after the close check, so a paused dialog clock stops travel and keys but not a
  // pending close.
  if (ClockState::IsPaused(ClockState::Clock::Dialog)) return;
  if (MapScroll* scroll = m_mapscroll.get()) {
    scroll->UpdateState();
    if (scroll->isTravelling()) {
      // The request is stored for FTryGetWaareq and stays set once travel ends. Returning here
      // keeps the close keys unread during a journey.
      m_waareq = WaaRequest(scroll->waaidTravel(), WaaRequestFlags::SuppressTitleCard, scroll->GetInstanceID());
      return;
    }
  }
  if (!m_fFadeUIFirst) {
    Gulchward::HandleMenuKeys();
    return;
  }
  // A scrolling map reads its close keys here instead of through the shared handler, so that they
  // take the delayed route in GetPopped.
  const auto& ui = Controls::ui();
  if (ui.GetKeyDown(Key::Menus_Map) || ui.GetKeyDown(Key::Menus_CloseMenu) || ui.GetKeycodeDown(engine::KeyCode::Escape))
    GetPopped();
}

void MapState::GetPopped() {
  if (!m_fFadeUIFirst) {
    PopSelf();
    return;
  }
  // The callback holds a bare pointer to this state, so the state must outlive the delay state
  // that runs it.
  PushState(std::make_shared<DelayState>([this] { PopSelf(); }, 0.0f, true));
}

void MapState::OnPop() {
  MenuScreen::Play(UISound::MAPCLOSE);
  if (engine::GameObject* go = m_gobjMap.get()) {
    // The scrolling map is looked for first; the fixed one has no stored reference and is found
    // again through the object. Either way the handler, which captures this state, is removed
    // before the object is destroyed.
    if (MapScroll* scroll = m_mapscroll.get()) {
      scroll->onClose.Unsubscribe(m_closeToken);
      scroll->OnClose();
    } else if (Map* fixed = go->GetComponentInChildren<Map>(true)) {
      fixed->onClose.Unsubscribe(m_closeToken);
    }
    engine::Destroy(go);
  }
  m_mapscroll = nullptr;
  m_gobjMap = nullptr;
  MPlayer::instance().ClearNewMapLocations();
}
