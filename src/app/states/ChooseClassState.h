#pragma once
// The class chooser: shows the class-choice screen and closes once a class has been chosen.

#include "app/states/GameState.h"
#include "engine/core/Ref.h"

namespace engine {
class GameObject;
}

class ChooseClassState : public GameState {
 public:
  static constexpr const char* NAME = "choose_class";

  ChooseClassState();

  void OnPush() override;
  void OnPop() override;
  void OnChose() { PopSelf(); }

 private:
  engine::Ref<engine::GameObject> m_cc;
};
