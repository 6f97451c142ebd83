#pragma once
// What the application states ask of the loaded area: whether it is loading, hides the player,
// which area it is, the object it lives on, and the pending teleport request with the calls
// that change it. The area subsystem implements it and installs itself; until then the null
// service has no area and keeps the pending teleport request itself.

#include <string>

#include "engine/core/Math.h"
#include "world/WaaRequest.h"

namespace engine {
class GameObject;
}

class WaaServices {
 public:
  virtual ~WaaServices() = default;

  // Waa::instance exists.
  virtual bool FExists() = 0;
  // The object of the area (Waa::instance's object), or none.
  virtual engine::GameObject* AreaObject() = 0;
  virtual bool FIsLoadingOrGoingToLoad() = 0;
  virtual bool FHidePlayer() = 0;
  // The loaded area's id, empty without one.
  virtual std::string Waaid() = 0;

  // Waa::s_waareqTeleport: a copy, and its replacement.
  virtual WaaRequest WaareqTeleport() = 0;
  virtual void SetWaareqTeleport(const WaaRequest& waareq) = 0;
  // Lets the next teleport fade the interface too.
  virtual void FadeUINextTeleport() = 0;
  // A teleport to that area with the player at a world position; fSave saves when it ends.
  virtual void TeleportWithPoint(const std::string& waaid, const engine::Vec3& pos, bool fSave) = 0;

  static WaaServices& Instance();
  // Installs a service (none restores the null one); returns the previous one.
  static WaaServices* Set(WaaServices* services);

 private:
  static inline WaaServices* s_services = nullptr;
};
