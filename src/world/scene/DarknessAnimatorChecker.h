#pragma once
// Sets an animator bool by the area's darkness (dark and without "nolantern"), when created and,
// when asked, after each area load.

#include <string>

#include "engine/core/Component.h"

class Waa;

class DarknessAnimatorChecker : public engine::Component {
 public:
  std::string flagName;
  bool trueIfDark = true;
  bool updateInEachWaa = false;

  void Awake() override;
  void OnDestroy() override;
  void Reflect(engine::Reflector& r) override;
  void Check();

 private:
  int m_token = 0;
};
