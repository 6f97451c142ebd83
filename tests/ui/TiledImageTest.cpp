// The tiled strip (tile counts, variants, borders) and the adaptive grid's cell sizes.

#include <set>

#include "InterfaceTestScene.h"
#include "engine/render/Texture.h"
#include "engine/ui/LayoutRebuilder.h"
#include "ui/TiledImage.h"

namespace uitest {
namespace {

// Builds one strip of a chosen size and reads the tiles back from its mesh. A quad is four
// vertices in a row, and vertices 0 and 2 are taken as opposite corners, so their difference gives
// a tile's width or uv span.
class Tiles : public InterfaceScene {
 protected:
  TiledImage* Make(Vec2 size, std::shared_ptr<Sprite> sprite, int tiles, bool horizontal = true) {
    Build(R"([{"name": "strip", "components": [{"type": "RectTransform", "sizeDelta": [)" + std::to_string(size.x) + ", " +
          std::to_string(size.y) + R"(]}]}])");
    GameObject* go = Find("strip");
    // The object is off while the component is added and set, so it is switched on with its
    // sprite, count and direction in place.
    go->SetActive(false);
    auto* t = go->AddComponent<TiledImage>();
    t->SetSprite(std::move(sprite));
    t->SetTileCount(tiles);
    t->SetHorizontal(horizontal);
    go->SetActive(true);
    return t;
  }
  static std::shared_ptr<Sprite> SpriteOf(int w, int h, Vec4 border = {}) {
    std::vector<Pixel> px(static_cast<size_t>(w * h), Pixel{200, 150, 90, 255});
    auto s = Sprite::Create(Texture::FromPixels(w, h, px, "tiles"), {0, 0, static_cast<float>(w), static_cast<float>(h)},
                            {0.5f, 0.5f}, 100, SpriteMeshType::FullRect);
    s->setBorder(border);
    return s;
  }
  static std::vector<float> Widths(TiledImage* t) {
    std::vector<float> out;
    const auto& v = t->mesh().verts();
    for (size_t i = 0; i + 3 < v.size(); i += 4) out.push_back(v[i + 2].position.x - v[i].position.x);
    return out;
  }
};

TEST_F(Tiles, AWholeNumberOfTilesFitsAlongTheStrip) {
  struct Case {
    float width;
    std::vector<float> tiles;
  };
  // 250 / 100 = 2.5 wants two tiles and 350 / 100 = 3.5 wants four, so a half goes to the even
  // count; 60 still wants one tile, squeezed to fit.
  for (const Case& c : {Case{250, {125, 125}}, Case{350, {87.5f, 87.5f, 87.5f, 87.5f}}, Case{60, {60}}, Case{100, {100}}}) {
    TiledImage* t = Make({c.width, 50}, SpriteOf(100, 50), 1);
    EXPECT_EQ(Widths(t), c.tiles) << c.width;
    SceneGraph::Reset();
  }
  // Without a sprite the whole rectangle is one tile; the layout asks for nothing along the strip.
  TiledImage* t = Make({80, 40}, nullptr, 1);
  EXPECT_EQ(Widths(t), std::vector<float>{80});
  t->SetSprite(SpriteOf(100, 50));
  // The -1 stands along the strip, the sprite's own size across it; turning the strip swaps the
  // two axes.
  EXPECT_EQ(t->preferredWidth(), -1);
  EXPECT_EQ(t->preferredHeight(), 50);
  EXPECT_EQ(t->flexibleWidth(), 1);
  t->SetHorizontal(false);
  EXPECT_EQ(t->preferredWidth(), 100);
  EXPECT_EQ(t->preferredHeight(), -1);
}

TEST_F(Tiles, VariantsAreThirdsChosenTheSameWayOnEveryRebuild) {
  // A third of the 300 wide sprite is 100, so the 1000 long strip holds ten tiles.
  TiledImage* t = Make({1000, 50}, SpriteOf(300, 50), 3);
  auto us = [&] {
    std::vector<float> out;
    const auto& v = t->mesh().verts();
    for (size_t i = 0; i + 3 < v.size(); i += 4) {
      EXPECT_NEAR(v[i + 2].uv.x - v[i].uv.x, 1.0f / 3.0f, 1e-5);
      out.push_back(v[i].uv.x);
    }
    return out;
  };
  std::vector<float> first = us();
  ASSERT_EQ(first.size(), 10u);
  std::set<int> variants;
  // Rounding matters: 2/3 as a float times 3 may land just under 2, and a plain cast would cut
  // that to 1.
  for (float u : first) variants.insert(static_cast<int>(std::lround(u * 3)));
  EXPECT_GT(variants.size(), 1u) << "chosen at random";
  EXPECT_LE(*variants.rbegin(), 2);
  t->SetVerticesDirty();
  EXPECT_EQ(us(), first);
}

TEST_F(Tiles, ANarrowRectangleScalesTheBorderDown) {
  TiledImage* t = Make({15, 20}, SpriteOf(60, 20, {10, 0, 10, 0}), 1);
  float minX = 1e9f, maxX = -1e9f, leftPieceRight = 0;
  const auto& v = t->mesh().verts();
  for (size_t i = 0; i + 3 < v.size(); i += 4) {
    minX = std::min(minX, v[i].position.x);
    maxX = std::max(maxX, v[i + 2].position.x);
    // A quad whose uv starts at 0 shows the sprite's left edge. If none does, the value stays 0
    // and the last check fails.
    if (v[i].uv.x == 0.0f) leftPieceRight = v[i + 2].position.x - v[0].position.x;
  }
  EXPECT_NEAR(maxX - minX, 15, 1e-4) << "the frame stays inside the rectangle";
  EXPECT_NEAR(leftPieceRight, 7.5f, 1e-4) << "10 + 10 scaled to 15";
}

TEST(AdaptiveGrid, CellsFitBetweenTheLimits) {
  struct Case {
    float s, spacing, mn, mx, cell;
  };
  // The wanted sizes match the largest number of minimum cells that fits: 55 with spacing 5 holds
  // four, as 4 * 10 + 3 * 5 = 55, and 100 / 30 gives three cells of 33. A space of 5 still gets
  // the minimum, 10.
  for (const Case& c : {Case{100, 0, 10, 20, 10}, Case{55, 5, 10, 20, 10}, Case{100, 0, 30, 40, 33}, Case{16, 0, 10, 20, 16},
                        Case{5, 0, 10, 20, 10}, Case{100, 0, 0, 0, 1}})
    EXPECT_EQ(AdaptiveGridLayoutGroup::AdaptiveCell(c.s, c.spacing, c.mn, c.mx), c.cell) << c.s << " " << c.mn << "-" << c.mx;
}

TEST_F(Tiles, TheGridKeepsAFixedAspectWithinItsMaximum) {
  Build(R"([{"name": "grid", "components": [{"type": "RectTransform", "sizeDelta": [16, 100]},
      {"type": "AdaptiveGridLayoutGroup", "useFixedAspectRatio": true, "fixedAspectRatio": 1.5}],
    "children": [{"name": "a", "components": [{"type": "RectTransform"}]}]}])");
  LayoutRebuilder::ForceRebuildLayoutImmediate(*Get<RectTransform>("grid"));
  // 16 * 1.5 would be 24, but 20 is wanted. The template sets no limits, so this rests on the
  // component's defaults.
  EXPECT_EQ(Get<AdaptiveGridLayoutGroup>("grid")->cellSize(), (Vec2{16, 20}));
  EXPECT_EQ(Get<RectTransform>("grid/a")->size(), (Vec2{16, 20}));
}

}  // namespace
}  // namespace uitest
