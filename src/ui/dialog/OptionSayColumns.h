#pragma once
// A paragraph of a dialog page in two columns: the text before the first "/" goes left, the
// rest right.

#include <optional>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class GameObject;
class Text;
}  // namespace engine

class OptionSayColumns : public engine::Component {
 public:
  engine::Ref<engine::Text> textLeft;
  engine::Ref<engine::Text> textRight;
  engine::Ref<engine::GameObject> addFirst;
  engine::Ref<engine::GameObject> addNotFirst;

  void SetIsFirst(bool fFirst);
  void SetText(const std::optional<std::string>& strText);
  void Reflect(engine::Reflector& r) override;
};
