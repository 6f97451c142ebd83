#pragma once
// Two layout components for interface screens. TiledImage fills its rectangle with one strip of
// tiles cut from a sprite whose inner area holds several variants side by side (or stacked); each
// tile shows a variant chosen by a generator seeded with the object, so a rebuild shows the same
// sequence. Along the strip the tile size is adjusted so a whole number of tiles fits; the
// sprite's border frames the strip as a nine-sliced image does. AdaptiveGridLayoutGroup is a grid
// whose cell size adapts to the available space within a minimum and a maximum.

#include <memory>

#include "data/util/Rando.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/LayoutRebuilder.h"

class TiledImage : public engine::Graphic, public engine::ILayoutElement {
 public:
  const std::shared_ptr<engine::Sprite>& sprite() const { return m_Sprite; }
  void SetSprite(std::shared_ptr<engine::Sprite> s);
  const std::shared_ptr<engine::Sprite>& overrideSprite() const { return m_OverrideSprite ? m_OverrideSprite : m_Sprite; }
  void SetOverrideSprite(std::shared_ptr<engine::Sprite> s);
  bool horizontal() const { return m_Horizontal; }
  void SetHorizontal(bool v);
  bool vertical() const { return !m_Horizontal; }
  void SetVertical(bool v) { SetHorizontal(!v); }
  int tileCount() const { return m_TileCount; }
  void SetTileCount(int n);
  float eventAlphaThreshold() const { return m_EventAlphaThreshold; }
  void SetEventAlphaThreshold(float v) { m_EventAlphaThreshold = v; }
  bool hasBorder() const;
  float tilePixelsPerUnit() const;
  std::shared_ptr<engine::Texture> mainTexture() override;

  float minWidth() override { return 0; }
  float minHeight() override { return 0; }
  float preferredWidth() override;
  float preferredHeight() override;
  float flexibleWidth() override { return m_Horizontal ? 1.0f : -1.0f; }
  float flexibleHeight() override { return m_Horizontal ? -1.0f : 1.0f; }

  void Awake() override;
  void Reflect(engine::Reflector& r) override;

 protected:
  void OnPopulateMesh(engine::VertexHelper& vh) override;

 private:
  void GenerateTiledSprite(engine::VertexHelper& vh);
  std::shared_ptr<engine::Sprite> m_Sprite;
  std::shared_ptr<engine::Sprite> m_OverrideSprite;
  bool m_Horizontal = false;
  int m_TileCount = 1;
  float m_EventAlphaThreshold = 1;
  Rando m_Rando;
};

class AdaptiveGridLayoutGroup : public engine::GridLayoutGroup {
 public:
  engine::Vec2 minCellSize{10, 10};
  engine::Vec2 maxCellSize{20, 20};
  bool useFixedAspectRatio = false;
  float fixedAspectRatio = 1;

  // The cell size on one axis for the space s, the spacing sp and the limits.
  static float AdaptiveCell(float s, float sp, float minCell, float maxCell);

  void SetLayoutHorizontal() override;
  void SetLayoutVertical() override;
  void Reflect(engine::Reflector& r) override;
};
