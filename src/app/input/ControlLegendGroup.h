#pragma once
// A marker that gives the legends placed under it a group (the active group at its creation).

#include "engine/core/Component.h"

class ControlLegendGroup : public engine::Component {
 public:
  int group = 0;
  void SetGroup(int id) { group = id; }
  void Awake() override;
  void Reflect(engine::Reflector& r) override;
};
