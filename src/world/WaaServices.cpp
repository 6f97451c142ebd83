/*
 * Stands in for the area services while no world is installed, answering questions about the area
 * with false, null, zero or empty values. Teleport requests are still stored, so a caller can set
 * one and read it back. Null() hands out one shared instance, so its callers see the same pending
 * request.
 */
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
    // The number rises by one even for the same area, which makes the request count as new.
    m_teleport = WaaRequest(waaid, flags, m_teleport.uid + 1);
    m_teleport.pos = pos;
  }
  std::optional<engine::Vec3> PlayerPosition() override { return std::nullopt; }
  std::string MixerSnapshot() override { return {}; }
  // Keeps the request for the area the text names.
  void TeleportToSavedWaa(const std::string& waaText) override {
    // Without a comma, find gives npos and substr keeps the whole text; "town,120,40" gives
    // "town".
    m_teleport = WaaRequest(waaText.substr(0, waaText.find(',')), WaaRequestFlags::None, m_teleport.uid + 1);
  }
  void UpdateElementsAfterScript() override {}
  bool FIsWorldPointerDragging() override { return false; }
  engine::Vec2 WorldPointerPosition() override { return {0, 0}; }

 private:
  WaaRequest m_teleport;
};

}  // namespace

WaaServices& WaaServices::Null() {
  static NullWaaServices s_null;
  return s_null;
}
