// Meshes of the interface graphics, without pixels: filled and tiled images, a raw image's
// texture region, a mesh given in code (bad indices dropped) and the rebuild when the rectangle
// changes size.

#include <gtest/gtest.h>

#include "engine/UITestScene.h"
#include "engine/ui/Image.h"

using namespace engine;

namespace {

// Checks vertex positions, texture coordinates and index counts that graphics produce, with
// nothing rendered. Each test builds a canvas from template text, fetches a component by path,
// changes it and reads mesh() again, so a setter that failed to refresh the mesh would show up as
// old numbers. Positions are local to the rectangle, whose centre pivot puts x = 0 in the middle.
class UIGraphics : public uitest::UIScene {
 protected:
  // The sprite is opaque white and covers its whole texture, and FullRect keeps its mesh a plain
  // rectangle, so vertex counts depend on the image type alone.
  std::shared_ptr<Sprite> Square(int px) {
    auto tex = Texture::FromPixels(px, px, std::vector<Pixel>(static_cast<size_t>(px * px), Pixel{255, 255, 255, 255}), "sq");
    return Sprite::Create(tex, {0, 0, static_cast<float>(px), static_cast<float>(px)}, {0.5f, 0.5f}, 100,
                          SpriteMeshType::FullRect);
  }
  static float MaxX(const VertexHelper& vh) {
    // An empty mesh returns this floor, which fails the comparisons below instead of passing as 0.
    float m = -1e9f;
    for (const auto& v : vh.verts()) m = std::max(m, v.position.x);
    return m;
  }
};

TEST_F(UIGraphics, FilledAndTiledImages) {
  Build(R"([{"name": "bar", "components": [{"type": "RectTransform", "sizeDelta": [200, 20]},
              {"type": "Image", "imageType": 3, "fillAmount": 0.25}]},
            {"name": "tiles", "components": [{"type": "RectTransform", "sizeDelta": [250, 100]}, {"type": "Image", "imageType": 2}]},
            {"name": "dial", "components": [{"type": "RectTransform", "sizeDelta": [100, 100]},
              {"type": "Image", "imageType": 3, "fillMethod": 2, "fillAmount": 0.5}]}])");
  auto* bar = Get<Image>("bar");
  bar->SetSprite(Square(4));
  EXPECT_EQ(bar->mesh().currentVertCount(), 4);
  EXPECT_FLOAT_EQ(MaxX(bar->mesh()), -100 + 50);  // a quarter of 200 from the left edge
  bar->SetFillAmount(1.5f);                       // clamped
  EXPECT_FLOAT_EQ(bar->fillAmount(), 1.0f);
  EXPECT_FLOAT_EQ(MaxX(bar->mesh()), 100);
  auto* tiles = Get<Image>("tiles");
  tiles->SetSprite(Square(100));  // 100 pixels at 100 per unit over a reference of 100: 100 units
  const VertexHelper& t = tiles->mesh();
  EXPECT_EQ(t.currentVertCount(), 3 * 4) << "two whole tiles and a half one";
  // The rectangle runs from -125 to 125, so tiles start at -125, -25 and 75. The third has 50 of
  // its 100 units left. With four vertices a tile, its quad begins at vertex 8, and vertex 10 is
  // the opposite corner.
  EXPECT_FLOAT_EQ(t.verts()[8].position.x, 75);
  EXPECT_FLOAT_EQ(t.verts()[10].position.x, 125);
  EXPECT_FLOAT_EQ(t.verts()[10].uv.x, 0.5f) << "the cut tile shows half the picture";
  auto* dial = Get<Image>("dial");
  dial->SetSprite(Square(4));
  const VertexHelper& d = dial->mesh();
  // Without this check an empty dial would pass the loop below, which would have nothing to look
  // at.
  ASSERT_GT(d.currentIndexCount(), 0);
  for (const auto& v : d.verts()) EXPECT_GE(v.position.x, -1e-3f) << "half a turn clockwise from the top stays right";
}

TEST_F(UIGraphics, RawImageMeshGraphicAndRebuildOnResize) {
  Build(R"([{"name": "raw", "components": [{"type": "RectTransform", "sizeDelta": [40, 40]},
              {"type": "RawImage", "uvRect": {"x": 0.5, "y": 0, "width": 0.5, "height": 0.5}}]},
            {"name": "mesh", "components": [{"type": "RectTransform"}]}])");
  auto* raw = Get<RawImage>("raw");
  const VertexHelper& r = raw->mesh();
  ASSERT_EQ(r.currentVertCount(), 4);
  EXPECT_FLOAT_EQ(r.verts()[0].uv.x, 0.5f);
  EXPECT_FLOAT_EQ(r.verts()[0].uv.y, 1.0f);  // the bottom of the region is the bottom of the texture
  // Vertex 2 is the top right corner. Texture v runs downwards here, so the region's top at 0.5
  // becomes 1 - 0.5.
  EXPECT_FLOAT_EQ(r.verts()[2].uv.y, 0.5f);
  Get<RectTransform>("raw")->SetSizeDelta({80, 40});
  EXPECT_FLOAT_EQ(raw->mesh().verts()[2].position.x, 40) << "rebuilt for the new size";
  auto* m = Find("mesh")->AddComponent<MeshGraphic>();
  m->vertices = {{0, 0, 0}, {10, 0, 0}, {0, 10, 0}};
  // One colour for three vertices: vertex 0 is red times the tint, and the vertices past the end
  // of the list take the tint alone.
  m->colors = {{1, 0, 0, 1}};
  // Index 7 is past the three vertices, so the second triangle goes as a whole and three indices
  // remain.
  m->triangles = {0, 1, 2, 0, 1, 7};
  m->SetColor({1, 1, 1, 0.5f});
  const VertexHelper& g = m->mesh();
  EXPECT_EQ(g.currentIndexCount(), 3) << "the triangle with a bad index is dropped";
  EXPECT_EQ(g.verts()[0].color, (Color{1, 0, 0, 0.5f}));
  EXPECT_EQ(g.verts()[1].color, (Color{1, 1, 1, 0.5f}));
}

}  // namespace
