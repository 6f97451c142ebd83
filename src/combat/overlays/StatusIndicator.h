#pragma once
// One status icon with a number, driven by its properties (a template or the editor): the
// effect's sprite and the value as a text in the world.

#include <cstdint>
#include <optional>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class SpriteRenderer;
class TextMesh;
}  // namespace engine

class StatusIndicator : public engine::Component {
 public:
  engine::Ref<engine::SpriteRenderer> iconRenderer;
  engine::Ref<engine::TextMesh> valueText;

  const std::string& statusEffect() const { return m_strEffect; }
  // A different id (ignoring case) is stored and shows its effect's sprite when the effect is known.
  void statusEffect(const std::string& effect);
  int32_t statusValue() const { return m_nValue; }
  void statusValue(int32_t n);

  // A template's effect and value are shown when the component starts.
  void Start() override;
  // Template fields: "iconRenderer", "valueText", "statusEffect" (an effect id), "statusValue".
  void Reflect(engine::Reflector& r) override;

 private:
  std::string m_strEffect;
  int32_t m_nValue = 0;
  std::string m_strEffectTemplate;
  std::optional<int32_t> m_nValueTemplate;
};
