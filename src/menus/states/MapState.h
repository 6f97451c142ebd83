#pragma once
// The travel map's game state: pauses the world, and fades it for a scrolling map or blurs it for
// a fixed one. It always answers the state machine's area request (none until a journey starts,
// so no load), closes through the interface fade for a scrolling map, and clears the player's
// new map locations when popped. A state without a map closes at its first update. A scrolling
// map's travel machine runs from the state's step; while it travels, the state asks for the
// map's travel area (no title card), so that encounters run there, and reads no close key.

#include <memory>

#include "app/states/MenuOverlayState.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "menus/map/MapScroll.h"
#include "world/WaaServices.h"

class MapState : public MenuOverlayState {
 public:
  static constexpr const char* NAME = "map";
  static constexpr const char* KEY_MAP = "map";

  MapState();

  // An area is loaded, it does not suppress the map, and the player's "map" string is not empty.
  static bool isMapAvailable();
  bool fadeUIFirst() const { return m_fFadeUIFirst; }

  [[nodiscard]] bool FTryGetWaareq(WaaRequest& waareq) override;
  void OnPush() override;
  void OnEnter() override;
  void OnUpdate() override;
  void OnExit() override;
  void OnPop() override;
  void OnClose() override { m_fReadyToPop = true; }

  bool readyToPop() const { return m_fReadyToPop; }
  MapScroll* mapScroll() const { return m_mapscroll.get(); }
  engine::GameObject* mapObject() const { return m_gobjMap.get(); }

  static constexpr const char* PREFAB_SCROLLING = "prefabs/ui/map_scrolling";
  static constexpr const char* PREFAB_SCROLLING_SWITCH = "prefabs/ui/map_scrolling_switch";
  static constexpr const char* PREFAB_FIXED = "prefabs/ui/map_switch";

 private:
  void GetPopped();

  engine::Ref<engine::GameObject> m_gobjMap;
  engine::Ref<MapScroll> m_mapscroll;
  int m_closeToken = 0;
  bool m_fReadyToPop = false;
  WaaRequest m_waareq = WaaRequest::None;
  bool m_fFadeUIFirst = false;
};
