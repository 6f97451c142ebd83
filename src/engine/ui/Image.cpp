/*
 * Builds the meshes of sprite images, plain textures and free triangle lists. Image picks a
 * builder by its type: one quad, nine slices, repeated tiles or a partial fill; without a sprite
 * it falls back to the plain coloured quad. The builders share OuterUv for the sprite's place in
 * its texture, and the sliced and tiled ones use spritePixelsPerUnit to turn sprite pixels into
 * layout units. Rectangles have y running up while texture v runs down, so v0, at the bottom edge,
 * is normally the larger value.
 */
#include "engine/ui/Image.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Reflect.h"
#include "engine/ui/UIEnumJson.h"
#include "engine/render/RenderReflect.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

namespace engine {

namespace {
UIVertex V(float x, float y, Color c, float u, float v) { return {{x, y, 0}, c, {u, v}}; }
void Quad(VertexHelper& vh, float x0, float y0, float x1, float y1, float u0, float v0, float u1, float v1, Color c) {
  // v0 is the bottom edge's v (further down the texture), v1 the top's.
  UIVertex q[4] = {V(x0, y0, c, u0, v0), V(x0, y1, c, u0, v1), V(x1, y1, c, u1, v1), V(x1, y0, c, u1, v0)};
  vh.AddUIVertexQuad(q);
}
}  // namespace

// Layout is marked as well as the mesh, because the preferred size comes from the sprite.
void Image::SetSprite(std::shared_ptr<Sprite> sprite) {
  if (sprite == m_sprite) return;
  m_sprite = std::move(sprite);
  SetAllDirty();
}
void Image::SetOverrideSprite(std::shared_ptr<Sprite> sprite) {
  if (sprite == m_overrideSprite) return;
  m_overrideSprite = std::move(sprite);
  SetAllDirty();
}
void Image::SetType(Type t) {
  if (t == m_type) return;
  m_type = t;
  SetAllDirty();
}
// The fill changes the mesh but not the preferred size, so layout is left alone.
void Image::SetFillAmount(float f) {
  f = std::clamp(f, 0.0f, 1.0f);
  if (f == m_fillAmount) return;
  m_fillAmount = f;
  SetVerticesDirty();
}

std::shared_ptr<Texture> Image::mainTexture() {
  const auto& s = overrideSprite();
  return s ? s->texture() : nullptr;
}

bool Image::hasBorder() const {
  const auto& s = overrideSprite();
  if (!s) return false;
  Vec4 b = s->border();
  return b.x != 0 || b.y != 0 || b.z != 0 || b.w != 0;
}

// Sprite pixels per layout unit. A sprite of 200 pixels per unit on a canvas with a reference of
// 100 gives 2, so 64 sprite pixels span 32 units. A reference or multiplier of zero or less counts
// as a factor of 1, which avoids a division by zero.
float Image::spritePixelsPerUnit() const {
  const auto& s = overrideSprite();
  float spritePpu = s ? s->pixelsPerUnit() : 100.0f;
  Canvas* c = canvas();
  float ref = c ? c->referencePixelsPerUnit : 100.0f;
  return (ref > 0 ? spritePpu / ref : 1.0f) * (pixelsPerUnitMultiplier > 0 ? pixelsPerUnitMultiplier : 1.0f);
}

float Image::preferredWidth() {
  const auto& s = overrideSprite();
  if (!s) return 0;
  // Sliced and tiled images can stretch or repeat their middle, so they ask only for room for the
  // two borders.
  if (m_type == Type::Sliced || m_type == Type::Tiled) return (s->border().x + s->border().z) / spritePixelsPerUnit();
  return s->rect().width / spritePixelsPerUnit();
}
float Image::preferredHeight() {
  const auto& s = overrideSprite();
  if (!s) return 0;
  if (m_type == Type::Sliced || m_type == Type::Tiled) return (s->border().y + s->border().w) / spritePixelsPerUnit();
  return s->rect().height / spritePixelsPerUnit();
}

Image::Uv Image::OuterUv() const {
  const auto& s = overrideSprite();
  if (!s || !s->texture() || s->texture()->width() == 0 || s->texture()->height() == 0) return {0, 1, 1, 0};
  float tw = static_cast<float>(s->texture()->width()), th = static_cast<float>(s->texture()->height());
  Rect r = s->rect();  // pixels from the bottom-left
  // For a sprite at (0, 64) sized 64x64 in a 256x256 texture, u runs from 0 to 0.25 and v from
  // 0.75 at the bottom to 0.5 at the top.
  return {r.x / tw, 1.0f - r.y / th, r.xMax() / tw, 1.0f - r.yMax() / th};
}

void Image::OnPopulateMesh(VertexHelper& vh) {
  Rect r = GetPixelAdjustedRect();
  if (!overrideSprite()) {
    Graphic::OnPopulateMesh(vh);
    return;
  }
  switch (m_type) {
    case Type::Simple: Simple(vh, r); break;
    case Type::Sliced: hasBorder() ? Sliced(vh, r) : Simple(vh, r); break;
    case Type::Tiled: Tiled(vh, r); break;
    case Type::Filled: Filled(vh, r); break;
  }
}

void Image::Simple(VertexHelper& vh, Rect r) {
  const auto& s = overrideSprite();
  if (preserveAspect && s && s->rect().height > 0 && r.height > 0) {
    float spriteRatio = s->rect().width / s->rect().height;
    float rectRatio = r.width / r.height;
    Vec2 pivot = rectTransform() ? rectTransform()->pivot() : Vec2{0.5f, 0.5f};
    // The side that is too long is cut, and the pivot shares out the spare room. A 2:1 sprite in a
    // 100x100 rectangle becomes 50 high, and a pivot y of 0.5 raises it by 25.
    if (spriteRatio > rectRatio) {
      float h = r.width / spriteRatio;
      r.y += (r.height - h) * pivot.y;
      r.height = h;
    } else {
      float w = r.height * spriteRatio;
      r.x += (r.width - w) * pivot.x;
      r.width = w;
    }
  }
  Uv uv = OuterUv();
  Quad(vh, r.x, r.y, r.xMax(), r.yMax(), uv.u0, uv.v0, uv.u1, uv.v1, color());
}

void Image::Sliced(VertexHelper& vh, Rect r) {
  const auto& s = overrideSprite();
  Uv o = OuterUv();
  Vec4 b = s->border();
  float ppu = spritePixelsPerUnit();
  float bl = b.x / ppu, bb = b.y / ppu, br = b.z / ppu, bt = b.w / ppu;
  // Borders larger than the rectangle shrink in proportion.
  if (bl + br > r.width && bl + br > 0) {
    // Borders of 30 and 10 in a width of 20 are halved to 15 and 5, so the middle column vanishes
    // instead of turning inside out.
    float k = r.width / (bl + br);
    bl *= k, br *= k;
  }
  if (bb + bt > r.height && bb + bt > 0) {
    float k = r.height / (bb + bt);
    bb *= k, bt *= k;
  }
  float tw = static_cast<float>(s->texture()->width()), th = static_cast<float>(s->texture()->height());
  float xs[4] = {r.x, r.x + bl, r.xMax() - br, r.xMax()};
  float ys[4] = {r.y, r.y + bb, r.yMax() - bt, r.yMax()};
  // The texture cuts use the full borders even when the drawn ones have shrunk, so a small corner
  // shows its whole artwork scaled down.
  float us[4] = {o.u0, o.u0 + b.x / tw, o.u1 - b.z / tw, o.u1};
  float vs[4] = {o.v0, o.v0 - b.y / th, o.v1 + b.w / th, o.v1};
  for (int x = 0; x < 3; ++x)
    for (int y = 0; y < 3; ++y) {
      if (x == 1 && y == 1 && !fillCenter) continue;
      // A missing border or a squeezed-out middle leaves an empty strip, which needs no quad.
      if (xs[x + 1] - xs[x] <= 0 || ys[y + 1] - ys[y] <= 0) continue;
      Quad(vh, xs[x], ys[y], xs[x + 1], ys[y + 1], us[x], vs[y], us[x + 1], vs[y + 1], color());
    }
}

// Repeats the whole sprite, borders included, from the bottom-left corner. The last column and row
// are cut to fit along with their texture range: a width of 100 with tiles of 40 gives 40, 40 and
// 20, the last showing half the sprite.
void Image::Tiled(VertexHelper& vh, Rect r) {
  const auto& s = overrideSprite();
  Uv o = OuterUv();
  float ppu = spritePixelsPerUnit();
  float tw = s->rect().width / ppu, th = s->rect().height / ppu;
  if (tw <= 0 || th <= 0) return;
  // Enough tiles to cover, bounded so that a tiny sprite cannot make an enormous mesh.
  constexpr int kMaxTiles = 10000;
  // Past the bound, one stretched quad stands in for the tiles.
  if ((r.width / tw) * (r.height / th) > kMaxTiles) {
    Simple(vh, r);
    return;
  }
  // The small margin keeps rounding in the summed steps from adding a sliver of a tile at the far
  // edge.
  for (float y = r.y; y < r.yMax() - 1e-4f; y += th) {
    float y1 = std::min(y + th, r.yMax());
    float fy = (y1 - y) / th;
    for (float x = r.x; x < r.xMax() - 1e-4f; x += tw) {
      float x1 = std::min(x + tw, r.xMax());
      float fx = (x1 - x) / tw;
      Quad(vh, x, y, x1, y1, o.u0, o.v0, o.u0 + (o.u1 - o.u0) * fx, o.v0 + (o.v1 - o.v0) * fy, color());
    }
  }
}

void Image::Filled(VertexHelper& vh, Rect r) {
  Uv o = OuterUv();
  float f = m_fillAmount;
  if (f <= 0) return;
  // The rectangle and its texture range are cut by the same share, so the picture is uncovered,
  // not squashed. An origin of 1 fills from the right or the top, other values from the left or
  // the bottom.
  if (fillMethod == FillMethod::Horizontal || fillMethod == FillMethod::Vertical) {
    float x0 = r.x, x1 = r.xMax(), y0 = r.y, y1 = r.yMax();
    float u0 = o.u0, u1 = o.u1, v0 = o.v0, v1 = o.v1;
    if (fillMethod == FillMethod::Horizontal) {
      if (fillOrigin == 1) {
        x0 = x1 - r.width * f;
        u0 = u1 - (o.u1 - o.u0) * f;
      } else {
        x1 = x0 + r.width * f;
        u1 = u0 + (o.u1 - o.u0) * f;
      }
    } else if (fillOrigin == 1) {
      y0 = y1 - r.height * f;
      v0 = v1 - (o.v1 - o.v0) * f;
    } else {
      y1 = y0 + r.height * f;
      v1 = v0 + (o.v1 - o.v0) * f;
    }
    Quad(vh, x0, y0, x1, y1, u0, v0, u1, v1, color());
    return;
  }
  // Radial: a fan from the centre, starting at the top, through the fill's share of a turn.
  Vec2 c = r.center();
  // A full turn has 64 steps, so a quarter fill takes 16, and the smallest fill still gets one.
  int segments = std::max(1, static_cast<int>(std::ceil(64 * f)));
  auto point = [&](float angle, float& x, float& y) {
    // The ray from the centre meets the rectangle's edge.
    float dx = std::sin(angle), dy = std::cos(angle);
    // The nearer of the vertical and horizontal edges ends the ray. A ray parallel to an edge pair
    // would divide by zero, so that distance becomes huge and the other one wins.
    float sx = std::fabs(dx) > 1e-6f ? (r.width * 0.5f) / std::fabs(dx) : 1e30f;
    float sy = std::fabs(dy) > 1e-6f ? (r.height * 0.5f) / std::fabs(dy) : 1e30f;
    float t = std::min(sx, sy);
    x = c.x + dx * t;
    y = c.y + dy * t;
  };
  auto uvOf = [&](float x, float y, float& u, float& v) {
    u = o.u0 + (o.u1 - o.u0) * (x - r.x) / std::max(r.width, 1e-6f);
    v = o.v0 + (o.v1 - o.v0) * (y - r.y) / std::max(r.height, 1e-6f);
  };
  float cu, cv;
  uvOf(c.x, c.y, cu, cv);
  int centre = vh.currentVertCount();
  vh.AddVert(V(c.x, c.y, color(), cu, cv));
  // Angle 0 points up and positive angles run clockwise, so a negative turn fills the other way.
  float turn = 2.0f * 3.14159265f * f * (fillClockwise ? 1.0f : -1.0f);
  for (int i = 0; i <= segments; ++i) {
    float x, y, u, v;
    point(turn * static_cast<float>(i) / static_cast<float>(segments), x, y);
    uvOf(x, y, u, v);
    vh.AddVert(V(x, y, color(), u, v));
    // Rim point i sits at centre + 1 + i, so this joins the centre to the previous rim point and
    // the current one. The first point has no predecessor.
    if (i > 0) vh.AddTriangle(centre, centre + i, centre + i + 1);
  }
}

// The override sprite is not among the fields, so it is neither saved nor loaded here.
void Image::Reflect(Reflector& r) {
  Graphic::Reflect(r);
  r.Asset("sprite", m_sprite);
  r.Field("imageType", m_type);  // "type" names the component in files
  r.Field("fillAmount", m_fillAmount);
  r.Field("fillMethod", fillMethod);
  r.Field("fillOrigin", fillOrigin);
  r.Field("fillClockwise", fillClockwise);
  r.Field("fillCenter", fillCenter);
  r.Field("preserveAspect", preserveAspect);
  r.Field("pixelsPerUnitMultiplier", pixelsPerUnitMultiplier);
}

void RawImage::SetTexture(std::shared_ptr<Texture> t) {
  m_texture = std::move(t);
  SetVerticesDirty();
}
void RawImage::SetUvRect(Rect r) {
  m_uvRect = r;
  SetVerticesDirty();
}
// A uvRect of (0, 0, 1, 0.5) shows the lower half of the texture: v is 1 at the bottom edge and
// 0.5 at the top.
void RawImage::OnPopulateMesh(VertexHelper& vh) {
  Rect r = GetPixelAdjustedRect();
  // uvRect is measured from the texture's bottom-left; the renderer's v runs down.
  Quad(vh, r.x, r.y, r.xMax(), r.yMax(), m_uvRect.x, 1.0f - m_uvRect.y, m_uvRect.xMax(), 1.0f - m_uvRect.yMax(), color());
}
void RawImage::Reflect(Reflector& r) {
  Graphic::Reflect(r);
  r.Struct("uvRect", m_uvRect, [](Reflector& r, Rect& u) {
    r.Field("x", u.x);
    r.Field("y", u.y);
    r.Field("width", u.width);
    r.Field("height", u.height);
  });
}

// Vertices are taken as they are in local space, without fitting them to the rectangle. Missing
// colours fall back to the graphic's colour and missing uvs to zero. Indices count from 0, which
// relies on mesh() handing over an empty helper.
void MeshGraphic::OnPopulateMesh(VertexHelper& vh) {
  for (size_t i = 0; i < vertices.size(); ++i) {
    Color c = i < colors.size() ? render::Multiply(colors[i], color()) : color();
    vh.AddVert(vertices[i], c, i < uv.size() ? uv[i] : Vec2{});
  }
  int n = static_cast<int>(vertices.size());
  // An incomplete triple at the end is dropped, and a triangle with an index outside the vertices
  // is left out.
  for (size_t i = 0; i + 2 < triangles.size(); i += 3)
    if (triangles[i] < n && triangles[i + 1] < n && triangles[i + 2] < n && triangles[i] >= 0 && triangles[i + 1] >= 0 &&
        triangles[i + 2] >= 0)
      vh.AddTriangle(triangles[i], triangles[i + 1], triangles[i + 2]);
}

}  // namespace engine
