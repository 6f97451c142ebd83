#pragma once
// What the data layer and the script language ask of the application: opening a game state by
// name, the area of the gameplay state, the platform flags on the player record, the world
// clock, achievements and play tracking. GameAppServices implements every method on the main
// component (Gulchward), ClockState, Achievements and Tracking; until the composition root
// installs it, the null service answers as if no application were running (noted per method).

#include <optional>
#include <string>

#include "engine/core/ServiceSlot.h"

class AppServices : public engine::ServiceSlot<AppServices> {
 public:
  virtual ~AppServices() = default;

  // Gulchward::PushStateByName on the main component, when there is one. Null: nothing.
  virtual void PushStateByName(const std::string& name) = 0;
  // The area id of the last area request while a gameplay state is on the main component's
  // stack (GameStateMachine::FTryGetWaareq). Null: none.
  virtual std::optional<std::string> GameplayWaa() = 0;
  // Gulchward::SetPlatformConstantsOnPlayer. Null: nothing.
  virtual void SetPlatformConstantsOnPlayer() = 0;

  // ClockState::T of the world clock, in seconds. Null: 0.
  virtual double TWorld() = 0;

  // Achievements::GiveAchievement and Achievements::HasAchievement (1: held). Null: nothing,
  // and no achievement is held.
  virtual void GiveAchievement(const std::string& name) = 0;
  virtual bool FHasAchievement(const std::string& name) = 0;
  // Tracking::Log. Null: nothing.
  virtual void Track(const std::string& flag, int value) = 0;
  // SoundPlayer::PlayCommandSound: the sound the bucket "commandsounds" gives the op (its number,
  // MCommand::Op), pausing with the world clock when asked. Null: nothing.
  virtual void PlayCommandSound(int op, bool fPauseWithWorld) {
    (void)op;
    (void)fPauseWithWorld;
  }

  // The service in force until one is installed.
  static AppServices& Null();
};
