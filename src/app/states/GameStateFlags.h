#pragma once
// What having a game state on the stack does to the rest of the game (see GameStateMachine).

#include <cstdint>

#include "engine/core/BitFlags.h"

enum class GameStateFlags : int32_t {
  None = 0,
  AllowDebugOverlay = 1,
  BlurWorld = 2,
  FadeWorld = 4,
  FadeUI = 8,
  HideWorldAtPush = 16,
  HideUIAtPush = 32,
  PauseWorld = 64,
  PauseDialog = 128,
  IsTransition = 256,
  DisableUIInput = 512,
  RunApplicationInBackground = 1024,
  NewControlLegendGroup = 2048,
  Default = 2049,
  DefaultTransition = 256,
};

constexpr bool FBitFlags(GameStateFlags) { return true; }
