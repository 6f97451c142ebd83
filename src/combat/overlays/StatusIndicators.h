#pragma once
// The rows of status-effect icons over a combatant: one icon per effect of the status-effect
// table that the record counts above 0, with its count as a text, two to a row, rows growing
// upward from the origin. Icons are made when an effect starts and destroyed when it ends; the
// layout is recomputed every frame.

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class GameObject;
class SpriteRenderer;
class TextMesh;
class Transform;
}  // namespace engine
class MActor;
struct StatusEffectInfo;

class StatusIndicators : public engine::Component {
 public:
  struct Icon {
    std::string effectid;
    engine::Ref<engine::Transform> xfm;
    engine::Ref<engine::SpriteRenderer> sprend;
    engine::Ref<engine::TextMesh> text;
  };

  // Template fields.
  std::string iconPrefab;  // template name of one icon (a sprite renderer and a text mesh)
  float iconGap = 5;
  float rowGap = 5;
  engine::Ref<engine::Component> m_dse;  // a depth-sorting element to keep enabled, if any

  MActor* actor = nullptr;

  void EnsureIcon(const StatusEffectInfo& sei, int n);
  void RemoveIcon(const StatusEffectInfo& sei);
  const std::vector<Icon>& icons() const { return m_aryIcon; }

  void Update() override;
  // Template fields: "iconPrefab", "iconGap", "rowGap", "depthSorting".
  void Reflect(engine::Reflector& r) override;

 private:
  void Layout();
  std::vector<Icon> m_aryIcon;
};
