#pragma once
// Interface pictures. Image shows a sprite (or plain colour without one): simple (stretched over
// the rectangle, optionally keeping its aspect), sliced (nine-slice by the sprite's border),
// tiled (repeated at its natural size, the last tiles cut) or filled (a part of it by the fill
// amount, horizontally, vertically or radially). RawImage shows a texture region; MeshGraphic
// draws a mesh given in code, with texture coordinates and colours.

#include <memory>
#include <vector>

#include "engine/render/Sprite.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/LayoutRebuilder.h"

namespace engine {

class Image : public Graphic, public ILayoutElement {
 public:
  enum class Type { Simple, Sliced, Tiled, Filled };
  enum class FillMethod { Horizontal, Vertical, Radial360 };

  const std::shared_ptr<Sprite>& sprite() const { return m_sprite; }
  void SetSprite(std::shared_ptr<Sprite> sprite);
  const std::shared_ptr<Sprite>& overrideSprite() const { return m_overrideSprite ? m_overrideSprite : m_sprite; }
  void SetOverrideSprite(std::shared_ptr<Sprite> sprite);
  Type type() const { return m_type; }
  void SetType(Type t);
  float fillAmount() const { return m_fillAmount; }
  void SetFillAmount(float f);
  FillMethod fillMethod = FillMethod::Horizontal;
  int fillOrigin = 0;  // horizontal: 0 left, 1 right; vertical: 0 bottom, 1 top; radial: 0 top
  bool fillClockwise = true;
  bool fillCenter = true;
  bool preserveAspect = false;
  float pixelsPerUnitMultiplier = 1;

  std::shared_ptr<Texture> mainTexture() override;
  bool hasBorder() const;
  // Sprite pixels per layout unit: the sprite's pixels per unit over the canvas's reference.
  float spritePixelsPerUnit() const;

  float minWidth() override { return 0; }
  float minHeight() override { return 0; }
  float preferredWidth() override;
  float preferredHeight() override;
  float flexibleWidth() override { return -1; }
  float flexibleHeight() override { return -1; }

  void Reflect(Reflector& r) override;

 protected:
  void OnPopulateMesh(VertexHelper& vh) override;

 private:
  struct Uv {
    float u0, v0, u1, v1;  // outer: left, bottom, right, top (v measured down the texture)
  };
  Uv OuterUv() const;
  void Simple(VertexHelper& vh, Rect r);
  void Sliced(VertexHelper& vh, Rect r);
  void Tiled(VertexHelper& vh, Rect r);
  void Filled(VertexHelper& vh, Rect r);

  std::shared_ptr<Sprite> m_sprite;
  std::shared_ptr<Sprite> m_overrideSprite;
  Type m_type = Type::Simple;
  float m_fillAmount = 1;
};

class RawImage : public Graphic {
 public:
  std::shared_ptr<Texture> texture() const { return m_texture; }
  void SetTexture(std::shared_ptr<Texture> t);
  Rect uvRect() const { return m_uvRect; }
  void SetUvRect(Rect r);
  std::shared_ptr<Texture> mainTexture() override { return m_texture; }
  void Reflect(Reflector& r) override;

 protected:
  void OnPopulateMesh(VertexHelper& vh) override;

 private:
  std::shared_ptr<Texture> m_texture;
  Rect m_uvRect{0, 0, 1, 1};
};

class MeshGraphic : public Graphic {
 public:
  // Positions in the rectangle's local space; one uv and colour per vertex (or none: 0 and white,
  // each colour multiplied by the graphic's).
  std::vector<Vec3> vertices;
  std::vector<Vec2> uv;
  std::vector<Color> colors;
  std::vector<int> triangles;
  std::shared_ptr<Texture> texture;
  std::shared_ptr<Texture> mainTexture() override { return texture; }

 protected:
  void OnPopulateMesh(VertexHelper& vh) override;
};

}  // namespace engine
