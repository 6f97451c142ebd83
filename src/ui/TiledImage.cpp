/*
 * Builds the mesh of a strip of randomly varied tiles with an optional border frame, and sizes the
 * cells of an adaptive grid. For the strip, the setters mark the graphic dirty, and the later
 * rebuild reaches GenerateTiledSprite, which works in three stages: texture ranges from the
 * sprite, tile sizes from the rectangle, then quads for the strip, edges and corners. The sprite's
 * pixel sizes become layout units through tilePixelsPerUnit in both the mesh and the preferred
 * sizes. The grid picks its cell size just before handing each layout pass to its base class,
 * width first.
 */
#include "ui/TiledImage.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/render/RenderReflect.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

using namespace engine;

void TiledImage::SetSprite(std::shared_ptr<Sprite> s) {
  if (s == m_Sprite) return;
  m_Sprite = std::move(s);
  // A new sprite can change the texture and preferred size as well as the vertices, so everything
  // is marked dirty, unlike in SetTileCount. Setting the same sprite again costs no rebuild.
  SetAllDirty();
}
void TiledImage::SetOverrideSprite(std::shared_ptr<Sprite> s) {
  if (s == m_OverrideSprite) return;
  m_OverrideSprite = std::move(s);
  SetAllDirty();
}
void TiledImage::SetHorizontal(bool v) {
  if (v == m_Horizontal) return;
  m_Horizontal = v;
  SetVerticesDirty();
}
void TiledImage::SetTileCount(int n) {
  if (n == m_TileCount) return;
  m_TileCount = n;
  SetVerticesDirty();
}

bool TiledImage::hasBorder() const {
  const auto& s = overrideSprite();
  if (!s) return false;
  Vec4 b = s->border();
  return b.x != 0 || b.y != 0 || b.z != 0 || b.w != 0;
}

// Gives sprite pixels per layout unit: a sprite at 200 on a canvas whose reference is 100 gives 2,
// so 64 pixels take 32 units. Both values default to 100 without a sprite or canvas, and a
// reference of zero or less is replaced by 100 to avoid a bad division.
float TiledImage::tilePixelsPerUnit() const {
  const auto& s = overrideSprite();
  float spritePpu = s ? s->pixelsPerUnit() : 100.0f;
  Canvas* c = canvas();
  float ref = c ? c->referencePixelsPerUnit : 100.0f;
  return ref > 0 ? spritePpu / ref : spritePpu / 100.0f;
}

std::shared_ptr<Texture> TiledImage::mainTexture() {
  const auto& s = overrideSprite();
  return s ? s->texture() : nullptr;
}

float TiledImage::preferredWidth() {
  const auto& s = overrideSprite();
  if (!s) return 0;
  // Along the strip there is no preferred size, hence -1; the flexible size of 1 on that axis lets
  // it grow. Only the thickness comes from the sprite.
  if (m_Horizontal) return -1;
  return (s->textureRectOffset().x + s->textureRect().width) / tilePixelsPerUnit();
}
float TiledImage::preferredHeight() {
  const auto& s = overrideSprite();
  if (!s) return 0;
  if (!m_Horizontal) return -1;
  return (s->textureRectOffset().y + s->textureRect().height) / tilePixelsPerUnit();
}

void TiledImage::Awake() {
  Graphic::Awake();
  if (m_TileCount <= 0) m_TileCount = 1;
}

void TiledImage::OnPopulateMesh(VertexHelper& vh) {
  vh.Clear();
  GenerateTiledSprite(vh);
}

void TiledImage::GenerateTiledSprite(VertexHelper& vh) {
  // Seeding must come before the first NRand call. One number is drawn per tile, in order, so a
  // strip that gains tiles at its end keeps the variants of the earlier ones.
  m_Rando.Seed(static_cast<uint32_t>(gameObject().GetInstanceID()));
  // Clamped again although Awake does so, because SetTileCount accepts zero and negative counts
  // and n is a divisor below.
  int n = std::max(1, m_TileCount);
  const auto& sp = overrideSprite();
  // Texture ranges (v runs down the texture, so bottom values are the larger ones).
  float s0 = 0, s1 = 0, s2 = 0, s3 = 0, t0 = 0, t1 = 0, t2 = 0, t3 = 0;
  Vec4 border{};
  // Without a usable texture, the tile counts as 100 by 100 pixels with no border, and all texture
  // coordinates stay zero.
  float W = 100, H = 100;
  if (sp && sp->texture() && sp->texture()->width() > 0 && sp->texture()->height() > 0) {
    float tw = static_cast<float>(sp->texture()->width()), th = static_cast<float>(sp->texture()->height());
    Rect r = sp->rect();
    border = sp->border();
    W = r.width, H = r.height;
    s0 = r.x / tw, s1 = (r.x + border.x) / tw, s2 = (r.xMax() - border.z) / tw, s3 = r.xMax() / tw;
    // The sprite's y runs upwards, hence the subtraction from 1. In a texture 256 high, a sprite
    // at y 64, 128 high, with a bottom border of 16 gives t0 = 0.75, t1 = 0.6875 and t3 = 0.25.
    t0 = 1 - r.y / th, t1 = 1 - (r.y + border.y) / th, t2 = 1 - (r.yMax() - border.w) / th, t3 = 1 - r.yMax() / th;
  }
  float ppu = tilePixelsPerUnit();
  Rect R = GetPixelAdjustedRect();
  float left = border.x / ppu, bottom = border.y / ppu, right = border.z / ppu, top = border.w / ppu;
  // Borders too wide for the rectangle shrink in proportion so they never overlap: 30 and 10 in a
  // width of 20 become 15 and 5, leaving no inner area.
  if (left + right != 0 && left + right > R.width) {
    float k = R.width / (left + right);
    left *= k, right *= k;
  }
  if (bottom + top != 0 && bottom + top > R.height) {
    float k = R.height / (bottom + top);
    bottom *= k, top *= k;
  }
  float X2 = R.width - right, Y2 = R.height - top;
  float tileW = (W - border.x - border.z) / ppu, tileH = (H - border.y - border.w) / ppu;
  float ds, dt, s2c, t2c;
  if (m_Horizontal) {
    // The inner area holds n variants, so one tile is an nth of it: 200 pixels with 4 variants at
    // one pixel per unit gives 50. s2c ends the first variant, and the frame below samples its
    // edges from that variant only.
    tileW /= static_cast<float>(n);
    ds = (s2 - s1) / static_cast<float>(n), s2c = s1 + ds;
    dt = t2 - t1, t2c = t2;
  } else {
    tileH /= static_cast<float>(n);
    dt = (t2 - t1) / static_cast<float>(n), t2c = t1 + dt;
    ds = s2 - s1, s2c = s2;
  }
  float innerW = X2 - left, innerH = Y2 - bottom;
  // Stretches or squeezes the tile so a whole number fits: 230 over a natural 50 is 4.6, so 5
  // tiles of 46. Below one tile the single tile shrinks to the space. Under the default rounding
  // mode ties go to the even count, so 125 over 50 gives 2 tiles of 62.5.
  auto fit = [](float inner, float natural) {
    float ratio = inner / natural;
    float k = ratio < 1 ? 1.0f : std::nearbyint(ratio);
    return inner / std::max(1.0f, k);
  };
  // Only the strip's own axis is fitted; the other keeps its natural size. A sprite with no inner
  // area on an axis takes the whole inner space, which also keeps zero out of fit's division.
  float w = tileW == 0 ? innerW : m_Horizontal ? fit(innerW, tileW) : tileW;
  float h = tileH == 0 ? innerH : !m_Horizontal ? fit(innerH, tileH) : tileH;
  Color col = color();
  auto quad = [&](float x0, float y0, float x1, float y1, float u0, float v0, float u1, float v1) {
    UIVertex q[4] = {{{R.x + x0, R.y + y0, 0}, col, {u0, v0}},
                     {{R.x + x0, R.y + y1, 0}, col, {u0, v1}},
                     {{R.x + x1, R.y + y1, 0}, col, {u1, v1}},
                     {{R.x + x1, R.y + y0, 0}, col, {u1, v0}}};
    vh.AddUIVertexQuad(q);
  };
  // A step of zero or less (or an absurd count) would never end: such a rectangle draws no strip.
  constexpr int kMaxPieces = 4096;
  if (w > 0 && h > 0 && innerW > 0 && innerH > 0) {
    if (m_Horizontal) {
      // There is a single row, cut at the top border. The texture is cut by the same fraction, so
      // a tile 40 high in a space of 30 shows 0.75 of its range instead of being squashed.
      float y1 = std::min(bottom + h, Y2), fy = (y1 - bottom) / h;
      int count = 0;
      for (float x = left; x < X2 && count < kMaxPieces; x += w, ++count) {
        float x1 = std::min(x + w, X2), fx = (x1 - x) / w;
        // The draw selects a variant by its offset: with ds = 0.125, a draw of 2 starts at s1 +
        // 0.25. Adding ds * fx trims the texture when the last tile is cut at X2.
        float su = s1 + ds * static_cast<float>(m_Rando.NRand(n));
        quad(x, bottom, x1, y1, su, t1, su + ds * fx, t1 + dt * fy);
      }
    } else {
      float x1 = std::min(left + w, X2), fx = (x1 - left) / w;
      int count = 0;
      for (float y = bottom; y < Y2 && count < kMaxPieces; y += h, ++count) {
        float y1 = std::min(y + h, Y2), fy = (y1 - y) / h;
        float tv = t1 + dt * static_cast<float>(m_Rando.NRand(n));
        quad(left, y, x1, y1, s1, tv, s1 + ds * fx, tv + dt * fy);
      }
    }
  }
  if (!hasBorder()) return;
  if (h > 0) {
    int count = 0;
    // The side edges repeat at the tile step h, so on a vertical strip their seams line up with
    // the tiles.
    for (float y = bottom; y < Y2 && count < kMaxPieces; y += h, ++count) {
      float y1 = std::min(y + h, Y2), fy = (y1 - y) / h;
      float tv = t1 + (t2c - t1) * fy;
      quad(0, y, left, y1, s0, t1, s1, tv);
      quad(X2, y, R.width, y1, s2c, t1, s3, tv);
    }
  }
  if (w > 0) {
    int count = 0;
    for (float x = left; x < X2 && count < kMaxPieces; x += w, ++count) {
      float x1 = std::min(x + w, X2), fx = (x1 - x) / w;
      float su = s1 + (s2c - s1) * fx;
      quad(x, 0, x1, bottom, s1, t0, su, t1);
      quad(x, Y2, x1, R.height, s1, t2c, su, t3);
    }
  }
  // Corners are drawn once each at the scaled border size and aren't repeated.
  quad(0, 0, left, bottom, s0, t0, s1, t1);
  quad(X2, 0, R.width, bottom, s2c, t0, s3, t1);
  quad(0, Y2, left, R.height, s0, t2c, s1, t3);
  quad(X2, Y2, R.width, R.height, s2c, t2c, s3, t3);
}

void TiledImage::Reflect(Reflector& r) {
  Graphic::Reflect(r);
  r.Asset("m_Sprite", m_Sprite);
  r.Asset("m_OverrideSprite", m_OverrideSprite);
  r.Field("m_Horizontal", m_Horizontal);
  r.Field("m_TileCount", m_TileCount);
  r.Field("m_EventAlphaThreshold", m_EventAlphaThreshold);
}

// ---- AdaptiveGridLayoutGroup ----

float AdaptiveGridLayoutGroup::AdaptiveCell(float s, float sp, float minCell, float maxCell) {
  // Orders the limits first, because std::clamp is undefined when its lower bound exceeds the
  // upper.
  float mn = std::max(minCell, 1.0f), mx = std::max(maxCell, mn);
  // Two candidates compete, one from each limit. With s = 100, sp = 5 and limits 10 and 20, the
  // first has 7 cells of 10 and the second 4 of 21; 10 is 0 from its limit and 21 is 1 from its
  // own, so 10 wins. A tie takes the second, and the clamp brings an outlying size back within the
  // limits.
  float countA = std::max(1.0f, std::floor((s - mn) / (mn + sp)) + 1);
  float cellA = std::floor((s - sp * (countA - 1)) / countA);
  float countB = std::max(1.0f, std::ceil((s - mx) / (mx + sp)));
  float cellB = std::floor((s - sp * (countB - 1)) / countB);
  float cell = std::abs(cellA - mn) < std::abs(cellB - mx) ? cellA : cellB;
  return std::clamp(cell, mn, mx);
}

void AdaptiveGridLayoutGroup::SetLayoutHorizontal() {
  // The size must be set before the base call, which lays out the cells with it.
  m_cellSize.x = AdaptiveCell(rectTransform().rect().width, m_spacing.x, minCellSize.x, maxCellSize.x);
  GridLayoutGroup::SetLayoutHorizontal();
}

void AdaptiveGridLayoutGroup::SetLayoutVertical() {
  if (useFixedAspectRatio) {
    float mn = std::max(minCellSize.y, 1.0f);
    // Uses the width chosen in the horizontal pass, so that pass must have run first. With width
    // 16, ratio 1.5 and the default limits, 24 is cut to 20.
    m_cellSize.y = std::clamp(m_cellSize.x * fixedAspectRatio, mn, std::max(maxCellSize.y, mn));
  } else {
    m_cellSize.y = AdaptiveCell(rectTransform().rect().height, m_spacing.y, minCellSize.y, maxCellSize.y);
  }
  GridLayoutGroup::SetLayoutVertical();
}

void AdaptiveGridLayoutGroup::Reflect(Reflector& r) {
  GridLayoutGroup::Reflect(r);
  r.Field("minCellSize", minCellSize);
  r.Field("maxCellSize", maxCellSize);
  r.Field("useFixedAspectRatio", useFixedAspectRatio);
  r.Field("fixedAspectRatio", fixedAspectRatio);
}
