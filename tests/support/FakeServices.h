/*
 * Two fakes that install themselves: the constructor passes the object to Set and keeps what Set
 * returned, and the destructor hands that back. Declaring one in a test is therefore enough, and
 * nested ones must end in reverse order of creation. Test fields drive some answers, while the
 * remaining calls do nothing or give fixed values.
 */
#pragma once
// The area and application services, for tests: each answers as the null service does unless
// the test sets its field; the area counts its element updates. Installed for their lifetime.

#include <functional>
#include <optional>
#include <string>

#include "app/AppServices.h"
#include "world/WaaServices.h"

class FakeWaaServices final : public WaaServices {
 public:
  std::string waaid;
  std::optional<engine::Vec3> playerPosition;
  std::string mixerSnapshot;
  // Optional hook that receives the text given to TeleportToSavedWaa, letting a test watch or act
  // on the teleport.
  std::function<void(const std::string&)> teleportToSavedWaa;
  int updatesAfterScript = 0;

  FakeWaaServices() : m_previous(Set(this)) {}
  ~FakeWaaServices() override { Set(m_previous); }
  // A copy would carry the same m_previous and its destructor would restore it a second time, so
  // copying is ruled out.
  FakeWaaServices(const FakeWaaServices&) = delete;
  FakeWaaServices& operator=(const FakeWaaServices&) = delete;

  // Tied to waaid, so naming an area is what makes it exist; AreaObject still gives null even
  // then.
  bool FExists() override { return !waaid.empty(); }
  engine::GameObject* AreaObject() override { return nullptr; }
  bool FIsLoadingOrGoingToLoad() override { return false; }
  bool FHidePlayer() override { return false; }
  std::string Waaid() override { return waaid; }
  // Teleport requests go to the null service in both directions, so this fake stores none of its
  // own.
  WaaRequest WaareqTeleport() override { return Null().WaareqTeleport(); }
  void SetWaareqTeleport(const WaaRequest& waareq) override { Null().SetWaareqTeleport(waareq); }
  void FadeUINextTeleport() override {}
  void TeleportWithPoint(const std::string&, const engine::Vec3&, bool) override {}
  std::optional<engine::Vec3> PlayerPosition() override { return playerPosition; }
  std::string MixerSnapshot() override { return mixerSnapshot; }
  void TeleportToSavedWaa(const std::string& waaText) override {
    // Calling an empty std::function throws, hence the check for tests that leave the hook unset.
    if (teleportToSavedWaa) teleportToSavedWaa(waaText);
  }
  void UpdateElementsAfterScript() override { ++updatesAfterScript; }
  bool FIsWorldPointerDragging() override { return false; }
  engine::Vec2 WorldPointerPosition() override { return {0, 0}; }

 private:
  WaaServices* m_previous;
};

class FakeAppServices final : public AppServices {
 public:
  // Left empty, it reports that there is no gameplay area.
  std::optional<std::string> gameplayWaa;
  int platformConstants = 0;

  // Same install and restore scheme as FakeWaaServices, on the application slot.
  FakeAppServices() : m_previous(Set(this)) {}
  ~FakeAppServices() override { Set(m_previous); }
  FakeAppServices(const FakeAppServices&) = delete;
  FakeAppServices& operator=(const FakeAppServices&) = delete;

  void PushStateByName(const std::string&) override {}
  std::optional<std::string> GameplayWaa() override { return gameplayWaa; }
  // Counts the calls so that a test can tell whether, and how often, the constants were applied.
  void SetPlatformConstantsOnPlayer() override { ++platformConstants; }
  double TWorld() override { return 0; }
  void GiveAchievement(const std::string&) override {}
  bool FHasAchievement(const std::string&) override { return false; }
  void Track(const std::string&, int) override {}

 private:
  AppServices* m_previous;
};
