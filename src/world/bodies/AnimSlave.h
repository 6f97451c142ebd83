#pragma once
// Makes its object's animator follow another one: for the first pair whose name is the master's
// current state, it plays the paired state.

#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

class AnimSlave : public engine::Component {
 public:
  struct AnimPair {
    std::string name;  // the master's state
    std::string anim;  // the state to play
  };

  engine::Ref<engine::Animator> master;
  std::vector<AnimPair> animations;

  void Awake() override;
  void Update() override;
  // Template fields: "master" (an animator), "animations" ({"name", "anim"}).
  void Reflect(engine::Reflector& r) override;

 private:
  engine::Ref<engine::Animator> m_atorSelf;
};
