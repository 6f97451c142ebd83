#pragma once
// The travel map's game state: pauses the world, and fades it for a scrolling map or blurs it for
// a fixed one. It always answers the state machine's area request (none until a journey starts,
// so no load), closes through the interface fade for a scrolling map, and clears the player's
// new map locations when popped. A state without a map closes at its first update. The map
// screens are not built yet, so no map object is made and the state closes at once.

#include <memory>

#include "app/states/MenuOverlayState.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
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

 private:
  void GetPopped();

  engine::Ref<engine::GameObject> m_gobjMap;
  bool m_fReadyToPop = false;
  WaaRequest m_waareq = WaaRequest::None;
  bool m_fFadeUIFirst = false;
};
