#pragma once
// A condition text: true when its expression evaluates to anything but 0.

#include <string>

#include "script/MExpression.h"

class MCondition {
 public:
  std::string original;
  bool fParsedCorrectly = true;

  explicit MCondition(std::string text) : original(std::move(text)) {}
  bool Evaluate() const { return MExpression::Evaluate(original) != 0; }
  std::string ToString() const { return "(" + original + ")"; }
};
