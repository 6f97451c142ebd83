#pragma once
// The component of the first scene: runs the start-up state on a stack of its own, then hands
// the game over to the main component and removes its own object.

#include <cstdint>
#include <memory>

#include "app/states/GameStateMachine.h"
#include "engine/core/Component.h"

class Bootstraps : public engine::Component {
 public:
  static constexpr const char* FIRST_SCENE = "scenes/Bootstrap";

  int32_t autoSaveIntervalSeconds = 300;

  // Registers the components that scenes place and creates the first scene from the built-in
  // resources; false (logged) when it is missing or broken.
  static bool LoadFirstScene();

  void Awake() override;
  void Update() override;
  void Reflect(engine::Reflector& r) override;

  GameStateMachine* statemachine() { return m_statemachine.get(); }

 private:
  void OnStartupComplete();

  std::unique_ptr<GameStateMachine> m_statemachine;
};
