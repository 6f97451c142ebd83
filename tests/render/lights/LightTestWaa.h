/*
 * Takes the place of the current area services for as long as a DarkWaa lives, and puts the former
 * ones back when it is destroyed. Tests choose the darkness through Set and change the public
 * fields directly, and the overrides read them afresh at each call. Most other members give fixed,
 * inert answers.
 */
#pragma once
// A stand-in area for light and shadow tests: whether it exists, its record's "dark" and
// "darkness", and the area camera's tilt.

#include <memory>
#include <optional>
#include <string>

#include "data/records/MWaa.h"
#include "world/WaaServices.h"

namespace lighttest {

class DarkWaa final : public WaaServices {
 public:
  DarkWaa() : m_previous(WaaServices::Set(this)) {}
  // Nested instances must be destroyed in reverse order, or a stale pointer is put back.
  ~DarkWaa() override { WaaServices::Set(m_previous); }
  DarkWaa(const DarkWaa&) = delete;
  DarkWaa& operator=(const DarkWaa&) = delete;

  // Each call replaces the record, so a pointer taken earlier from LoadedWaa dangles. Before the
  // first call LoadedWaa returns null even while exists is true.
  void Set(bool dark, float darkness) {
    record = std::make_unique<MWaa>("dark_test", StringMap{});
    record->SetBool("dark", dark);
    record->SetFloat("darkness", darkness);
  }
  // When false, the id is empty, the tilt 0 and the loaded record null; the record itself is kept.
  bool exists = true;
  float tilt = 12;
  std::unique_ptr<MWaa> record;

  bool FExists() override { return exists; }
  engine::GameObject* AreaObject() override { return nullptr; }
  bool FIsLoadingOrGoingToLoad() override { return false; }
  bool FHidePlayer() override { return false; }
  std::string Waaid() override { return exists ? "dark_test" : ""; }
  WaaRequest WaareqTeleport() override { return Null().WaareqTeleport(); }
  void SetWaareqTeleport(const WaaRequest& waareq) override { Null().SetWaareqTeleport(waareq); }
  void FadeUINextTeleport() override {}
  void TeleportWithPoint(const std::string&, const engine::Vec3&, bool) override {}
  std::optional<engine::Vec3> PlayerPosition() override { return std::nullopt; }
  std::string MixerSnapshot() override { return ""; }
  void TeleportToSavedWaa(const std::string&) override {}
  float CameraTilt() override { return exists ? tilt : 0; }
  void UpdateElementsAfterScript() override {}
  bool FIsWorldPointerDragging() override { return false; }
  engine::Vec2 WorldPointerPosition() override { return {0, 0}; }
  MWaa* LoadedWaa() override { return exists ? record.get() : nullptr; }

 private:
  WaaServices* m_previous;
};

}  // namespace lighttest
