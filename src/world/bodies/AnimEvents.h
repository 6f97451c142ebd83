#pragma once
// Player facial expressions timed to an animation: at set times of the state's clip (every loop
// again) the player avatar on the animator's object sets or clears its animated face.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/anim/StateMachineBehaviour.h"
#include "engine/core/Ref.h"

class PlayerAvatar;

class AnimEvents : public engine::StateMachineBehaviour {
 public:
  enum class EventType : int32_t { SetExpression = 0, ClearExpression = 1 };
  struct AnimEvent {
    float time = 0;  // seconds into the clip
    EventType type = EventType::SetExpression;
    std::string stringParameter;
    int32_t intParemeter = 0;
  };

  std::vector<AnimEvent> events;
  bool clearAtEnd = true;

  void Configure(const nlohmann::json& fields) override;
  void OnStateEnter(engine::Animator& animator, const engine::AnimatorStateInfo& state, int layer) override;
  void OnStateUpdate(engine::Animator& animator, const engine::AnimatorStateInfo& state, int layer) override;
  void OnStateExit(engine::Animator& animator, const engine::AnimatorStateInfo& state, int layer) override;

 private:
  void Run(const AnimEvent& ev);
  float m_tPrev = -1;
  engine::Ref<PlayerAvatar> m_avatar;
};
