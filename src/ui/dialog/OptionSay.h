#pragma once
// A paragraph line of a dialog page, with the spacing objects shown when it is, or is not, the
// first line of its group.

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class GameObject;
class Text;
}  // namespace engine

class OptionSay : public engine::Component {
 public:
  engine::Ref<engine::Text> text;
  engine::Ref<engine::GameObject> addFirst;
  engine::Ref<engine::GameObject> addNotFirst;

  void SetIsFirst(bool fFirst);
  void Reflect(engine::Reflector& r) override;
};
