#pragma once
// Hides its object when it is created, by a truth value of the player record.

#include <string>

#include "engine/core/Component.h"

class FlagConditionHider : public engine::Component {
 public:
  std::string flag;
  bool hideIfTrue = true;

  void Awake() override;
  void Reflect(engine::Reflector& r) override;
};
