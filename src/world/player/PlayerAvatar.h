#pragma once
// The posed figure of the player in interface scenes. Here only the expression that an animation
// holds: while set it wins over every other face.

#include <optional>
#include <string>

#include "engine/core/Component.h"

class PlayerAvatar : public engine::Component {
 public:
  void SetAnimFace(const std::string& expression) { m_strExpressionAnim = expression; }
  void ClearAnimFace() { m_strExpressionAnim.reset(); }
  const std::optional<std::string>& expressionAnim() const { return m_strExpressionAnim; }

 private:
  std::optional<std::string> m_strExpressionAnim;
};
