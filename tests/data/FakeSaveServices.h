#pragma once
// The area and application services that the save system and the script runner ask, for tests:
// each answers as the null service does unless the test sets its field; the area counts its
// element updates. Installed for their lifetime.

#include <functional>
#include <optional>
#include <string>

#include "app/AppServices.h"
#include "world/WaaServices.h"

class FakeSaveWaa final : public WaaServices {
 public:
  std::string waaid;
  std::optional<std::pair<float, float>> playerPosition;
  std::function<void(const std::string&)> teleportToSavedWaa;
  int updatesAfterScript = 0;

  // m_previous is declared last, so the other fields are already initialised when Set publishes
  // this object.
  FakeSaveWaa() : m_previous(Set(this)) {}
  ~FakeSaveWaa() override { Set(m_previous); }
  FakeSaveWaa(const FakeSaveWaa&) = delete;
  FakeSaveWaa& operator=(const FakeSaveWaa&) = delete;

  // Existence follows from the id: with waaid "cinder_flats" the area exists, and with the default
  // empty id it doesn't.
  bool FExists() override { return !waaid.empty(); }
  engine::GameObject* AreaObject() override { return nullptr; }
  bool FIsLoadingOrGoingToLoad() override { return false; }
  bool FHidePlayer() override { return false; }
  std::string Waaid() override { return waaid; }
  WaaRequest WaareqTeleport() override { return Null().WaareqTeleport(); }
  void SetWaareqTeleport(const WaaRequest& waareq) override { Null().SetWaareqTeleport(waareq); }
  void FadeUINextTeleport() override {}
  void TeleportWithPoint(const std::string&, const engine::Vec3&, bool) override {}
  // Without a position it returns false and leaves x and z as the caller had them.
  bool FTryGetPlayerPosition(float& x, float& z) override {
    if (!playerPosition) return false;
    x = playerPosition->first;
    z = playerPosition->second;
    return true;
  }
  void TeleportToSavedWaa(const std::string& waaText) override {
    // Calling an empty std::function throws, so an unset callback is skipped and the teleport does
    // nothing.
    if (teleportToSavedWaa) teleportToSavedWaa(waaText);
  }
  void UpdateElementsAfterScript() override { ++updatesAfterScript; }

 private:
  WaaServices* m_previous;
};

class FakeSaveApp final : public AppServices {
 public:
  std::optional<std::string> gameplayWaa;
  int platformConstants = 0;

  FakeSaveApp() : m_previous(Set(this)) {}
  ~FakeSaveApp() override { Set(m_previous); }
  FakeSaveApp(const FakeSaveApp&) = delete;
  FakeSaveApp& operator=(const FakeSaveApp&) = delete;

  void PushStateByName(const std::string&) override {}
  std::optional<std::string> GameplayWaa() override { return gameplayWaa; }
  void SetPlatformConstantsOnPlayer() override { ++platformConstants; }
  double TWorld() override { return 0; }
  void GiveAchievement(const std::string&) override {}
  bool FHasAchievement(const std::string&) override { return false; }
  void Track(const std::string&, int) override {}

 private:
  AppServices* m_previous;
};
