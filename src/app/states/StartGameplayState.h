#pragma once
// The passage into gameplay: on its first frame the main component empties the stack and pushes
// gameplay for the save.

#include <string>

#include "app/states/GameState.h"

class StartGameplayState : public GameState {
 public:
  static constexpr const char* NAME = "start_gameplay";

  explicit StartGameplayState(std::string strGame) : GameState(NAME, GameStateFlags::Default), m_strGame(std::move(strGame)) {}

  void OnUpdate() override;
  const std::string& strGame() const { return m_strGame; }

 private:
  std::string m_strGame;
};
