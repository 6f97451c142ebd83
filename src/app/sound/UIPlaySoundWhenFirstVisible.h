#pragma once
// Plays a sound once an interface element can be seen: armed with a sound and a Dialog-clock time,
// it waits while its enclosing canvas group is at or below the visibility threshold, then plays
// the sound once that time has come and switches itself off. Dialogs use it for the sounds of
// content that fades in.

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class CanvasGroup;
}

class UIPlaySoundWhenFirstVisible : public engine::Component {
 public:
  float visibilityThreshold = 0.5f;

  // Arms the component: finds the enclosing canvas group, remembers the sound and the time.
  void SetSound(const std::string& name, double dialogTime);
  // The armed sound and the Dialog-clock time it waits for.
  const std::string& sound() const { return m_strSound; }
  double playTime() const { return m_tPlayMin; }

  void Awake() override;
  void Update() override;
  void Reflect(engine::Reflector& r) override;

 private:
  engine::Ref<engine::CanvasGroup> m_cgroup;
  std::string m_strSound;
  double m_tPlayMin = 0;
};
