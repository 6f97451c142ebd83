/*
 * Forwards to statics and singletons and keeps no state of its own. PushStateByName and
 * PlayCommandSound are silently dropped when the main component or the sound player does not
 * exist.
 */
#include "app/GameAppServices.h"

#include "app/Achievements.h"
#include "app/ClockState.h"
#include "app/states/GameplayState.h"
#include "app/Gulchward.h"
#include "app/Tracking.h"
#include "app/sound/SoundPlayer.h"
#include "world/WaaServices.h"
#include "engine/core/GameObject.h"

void GameAppServices::PushStateByName(const std::string& name) {
  if (Gulchward::instance) Gulchward::instance->PushStateByName(name);
}

std::optional<std::string> GameAppServices::GameplayWaa() {
  Gulchward* main = Gulchward::instance;
  // The id is given only while gameplay is on the stack, and then only for a request that is not
  // none.
  if (!main || !main->state_machine().HasState(GameplayState::NAME)) return std::nullopt;
  WaaRequest waareq;
  if (!main->state_machine().FTryGetWaareq(waareq) || waareq.isNone()) return std::nullopt;
  return waareq.waaid;
}

void GameAppServices::SetPlatformConstantsOnPlayer() { Gulchward::SetPlatformConstantsOnPlayer(); }

double GameAppServices::TWorld() { return ClockState::T(ClockState::Clock::World); }

void GameAppServices::GiveAchievement(const std::string& name) { Achievements::GiveAchievement(name); }

// A result other than 1 counts as not having the achievement.
bool GameAppServices::FHasAchievement(const std::string& name) { return Achievements::HasAchievement(name) == 1; }

void GameAppServices::Track(const std::string& flag, int value) { Tracking::Log(flag, value); }

void GameAppServices::PlayCommandSound(int op, bool fPauseWithWorld) {
  // The cast is unchecked: op must be a value of MCommand::Op.
  if (SoundPlayer* sp = SoundPlayer::instance()) sp->PlayCommandSound(static_cast<MCommand::Op>(op), fPauseWithWorld);
}
