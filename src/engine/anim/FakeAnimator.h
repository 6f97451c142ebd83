#pragma once
// A scripted animator for tests: it plays no clips and runs no behaviours. Tests declare its
// states and say which one plays, which one it fades to and at what normalised time; Play and
// CrossFade change that as a real animator would (Play switches, a cross-fade with a duration
// makes the state the next one until the test settles it), and every call is written to calls.

#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/Animator.h"

namespace engine {

class FakeAnimator : public Animator {
 public:
  // Declares a state on a layer (layers are added as needed).
  void AddState(const std::string& name, int layer = 0, float length = 1);
  void SetCurrentState(std::string_view name, float normalizedTime = 0, int layer = 0);
  // The state being faded to; an empty name ends the fade.
  void SetNextState(std::string_view name, float normalizedTime = 0, int layer = 0);
  // Ends a running fade: the next state becomes the current one.
  void FinishFade(int layer = 0);

  // "Evaluate <dt>", "Play <state> <time>", "CrossFade <state> <duration>", "Rebind".
  std::vector<std::string> calls;

  void Evaluate(float dt) override;
  void Play(int32_t stateHash, int layer = -1, float normalizedTime = -std::numeric_limits<float>::infinity()) override;
  void CrossFade(int32_t stateHash, float duration, int layer = -1, float normalizedOffset = 0) override;
  AnimatorStateInfo GetCurrentAnimatorStateInfo(int layer) const override;
  AnimatorStateInfo GetNextAnimatorStateInfo(int layer) const override;
  bool IsInTransition(int layer) const override;
  bool HasState(int layer, int32_t stateHash) const override;
  // Back to each layer's first state, parameters to their defaults.
  void Rebind() override;
  int layerCount() const override { return static_cast<int>(m_layers.size()); }
  using Animator::CrossFade;
  using Animator::Play;

 private:
  struct State {
    std::string name;
    int32_t hash = 0;
    float length = 1;
  };
  struct Layer {
    std::vector<State> states;
    int cur = -1;
    float curTime = 0;
    int next = -1;
    float nextTime = 0;
  };
  int Find(int layer, int32_t hash) const;
  AnimatorStateInfo InfoOf(int layer, int state, float time) const;
  std::vector<Layer> m_layers;
};

}  // namespace engine
