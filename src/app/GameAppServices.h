#pragma once
// The application's side of AppServices, on the main component, the clocks, achievements and
// tracking. The composition root installs one at start-up.

#include "app/AppServices.h"

class GameAppServices : public AppServices {
 public:
  void PushStateByName(const std::string& name) override;
  std::optional<std::string> GameplayWaa() override;
  void SetPlatformConstantsOnPlayer() override;
  double TWorld() override;
  void GiveAchievement(const std::string& name) override;
  bool FHasAchievement(const std::string& name) override;
  void Track(const std::string& flag, int value) override;
  void PlayCommandSound(int op, bool fPauseWithWorld) override;
};
