#include "world/WaaServices.h"

namespace {

class NullWaaServices final : public WaaServices {
 public:
  bool FExists() override { return false; }
  engine::GameObject* AreaObject() override { return nullptr; }
  bool FIsLoadingOrGoingToLoad() override { return false; }
  bool FHidePlayer() override { return false; }
  std::string Waaid() override { return {}; }
  WaaRequest WaareqTeleport() override { return m_teleport; }
  void SetWaareqTeleport(const WaaRequest& waareq) override { m_teleport = waareq; }
  void FadeUINextTeleport() override { m_teleport.flags = m_teleport.flags | WaaRequestFlags::FadeUI; }
  void TeleportWithPoint(const std::string& waaid, const engine::Vec3& pos, bool fSave) override {
    WaaRequestFlags flags = WaaRequestFlags::PlayerPosition;
    if (fSave) flags = flags | WaaRequestFlags::Save;
    m_teleport = WaaRequest(waaid, flags, m_teleport.uid + 1);
    m_teleport.pos = pos;
  }

 private:
  WaaRequest m_teleport;
};

NullWaaServices& Null() {
  static NullWaaServices s_null;
  return s_null;
}

}  // namespace

WaaServices& WaaServices::Instance() { return s_services ? *s_services : Null(); }

WaaServices* WaaServices::Set(WaaServices* services) {
  WaaServices* previous = s_services;
  s_services = services;
  return previous;
}
