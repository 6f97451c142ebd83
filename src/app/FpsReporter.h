#pragma once
// Shows the frame rate averaged over the last frames of the Realtime clock, as "fps: " with two
// decimals. The text goes to displayText (set by whoever places the reporter next to a text).

#include <deque>
#include <functional>
#include <string>

#include "engine/core/Component.h"

class FpsReporter : public engine::Component {
 public:
  int history = 10;
  std::function<void(const std::string&)> displayText;

  void Update() override;
  void Reflect(engine::Reflector& r) override;

  const std::string& lastText() const { return m_strLast; }

 private:
  std::deque<float> m_aryDt;
  float m_dTSum = 0;
  std::string m_strLast;
};
