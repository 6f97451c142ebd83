#pragma once
// Gives a shape an id and turns its shot into onHit(id).

#include <string>

#include "combat/shooting/Shootable.h"
#include "engine/core/Ref.h"

// Gives a shape an id and turns its shot into onHit(id).
class NamedShootable : public engine::Component {
 public:
  std::string id;
  engine::Event<const std::string&> onHit;
  // The shape listened to; none: the one on this object.
  engine::Ref<Shootable> shootable;

  ~NamedShootable() override;
  void Awake() override;
  void Reflect(engine::Reflector& r) override;

 private:
  int m_token = 0;
  engine::Ref<Shootable> m_shootableBound;
};
