#pragma once
// The screens that Gulchward::PushStateByName opens by name, and how to make each one. The
// subsystems that own a screen register its constructor here (combat, the menus, the options
// screen); until they do, a plain state with the screen's name and flags stands in, so that the
// stack behaves as it will with the real screen.

#include <functional>
#include <memory>
#include <string>

#include "app/states/GameState.h"

class ScreenStates {
 public:
  struct Entry {
    std::function<std::shared_ptr<GameState>()> create;
    // For a map state: whether the interface fades out before it is pushed (a scrolling map).
    std::function<bool(const GameState&)> fadeUIFirst;
  };

  // Whether PushStateByName knows the name.
  static bool FKnows(const std::string& name);
  // A new state for the name, or none for a name it does not know.
  static std::shared_ptr<GameState> Create(const std::string& name);
  static bool FFadeUIFirst(const std::string& name, const GameState& state);

  // Replaces the maker of a known name.
  static void Register(const std::string& name, Entry entry);
  // Back to the stand-ins (tests).
  static void Reset();
};
