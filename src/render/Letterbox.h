#pragma once
// Two large curtain sprites that hide what lies beyond the left and right edges of an interior
// area: each covers 1024 x 1024 world units, the left one mirrored, on the top of the sorting
// layer "Letterbox".

#include <memory>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/render/SpriteRenderer.h"

class Letterbox : public engine::Component {
 public:
  std::shared_ptr<engine::Sprite> sprite;

  void SetEdges(float xLeft, float xRight);
  engine::SpriteRenderer* left() const { return m_sprendLeft.get(); }
  engine::SpriteRenderer* right() const { return m_sprendRight.get(); }

 private:
  engine::SpriteRenderer* MakeCurtain(const char* name, bool mirrored);

  engine::Ref<engine::SpriteRenderer> m_sprendLeft;
  engine::Ref<engine::SpriteRenderer> m_sprendRight;
};
