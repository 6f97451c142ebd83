// Triangles of one colour drawn into a render target on the processor give exactly the pixels
// SDL's software renderer gives the same triangles, opaque ones and ones blended by their texels'
// alpha, untinted and tinted, into opaque targets and targets of full alpha: random triangles of every size and slant, partly or far off the picture, both windings,
// texture coordinates to the very edges, one at a time and as one batch in which later triangles
// cover earlier ones.

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/render/Renderer.h"
#include "support/OffscreenPictures.h"

using namespace engine;

namespace {

constexpr int W = 90;
constexpr int H = 70;
// The processor's spans are compared with SDL's by colour.
constexpr offscreen::Compare kColour = offscreen::Compare::Colour;

class RenderSpans : public offscreen::OffscreenPictures {
 protected:
  RenderSpans() : OffscreenPictures(W, H) {}
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(OffscreenPictures::SetUp());
    target = renderer->CreateRenderTexture(W, H, "spans", true);
    withAlpha = renderer->CreateRenderTexture(W, H, "spans with alpha", false);
    ASSERT_TRUE(target && withAlpha);
    std::mt19937 noise(7);
    std::vector<Pixel> px = offscreen::NoisePixels(noise, 37 * 23, false);
    picture = Texture::FromPixels(37, 23, px, "noise");
    ASSERT_TRUE(picture && picture->isOpaque());
    // Every kind of alpha: none, full, and between.
    for (std::size_t i = 0; i < px.size(); ++i)
      px[i].a = i % 7 == 0 ? 0 : i % 7 == 1 ? 255 : static_cast<unsigned char>(noise());
    seeThrough = Texture::FromPixels(37, 23, px, "noise with alpha");
    ASSERT_TRUE(seeThrough && !seeThrough->isOpaque());
  }

  // The triangles drawn into the screen picture (SDL draws them) or into the opaque target
  // (drawn on the processor), read back.
  std::vector<Pixel> Draw(std::vector<ScreenVertex> triangles, bool intoTarget, bool blended = false, int variant = 0) {
    // Variants: tinted (1), into the target with alpha, cleared opaque (2), both (3).
    if (variant & 1)
      for (ScreenVertex& v : triangles) v.color = render::FromBytes(85, 170, 230, blended ? 200 : 255);
    renderer->SetRenderTarget(intoTarget ? (variant & 2 ? withAlpha : target) : nullptr);
    renderer->Clear(render::FromBytes(10, 120, 230));
    if (blended)
      renderer->DrawTriangles(seeThrough.get(), triangles, BlendMode::Blend);
    else
      renderer->DrawTriangles(picture.get(), triangles, BlendMode::None);
    return ReadBack();
  }

  std::shared_ptr<Texture> target, withAlpha;
  std::shared_ptr<Texture> picture;
  std::shared_ptr<Texture> seeThrough;
};

std::vector<ScreenVertex> RandomTriangles(std::mt19937& random, int count) {
  std::uniform_real_distribution<float> x(-40.0f, W + 40.0f), y(-40.0f, H + 40.0f), small(-6.0f, 6.0f);
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  std::vector<ScreenVertex> out;
  for (int i = 0; i < count; ++i) {
    // Large, small and sliver triangles; some texture coordinates exactly on the edges.
    const float cx = x(random), cy = y(random);
    const bool tiny = i % 3 == 1, sliver = i % 5 == 2;
    for (int k = 0; k < 3; ++k) {
      ScreenVertex v;
      v.x = tiny ? cx + small(random) : x(random);
      v.y = tiny ? cy + small(random) : (sliver && k == 2 ? out.back().y + 0.7f : y(random));
      v.u = i % 4 == 0 ? static_cast<float>(k == 1) : unit(random);
      v.v = i % 4 == 0 ? static_cast<float>(k == 2) : unit(random);
      // Some reach far beyond the picture, as a backdrop does.
      if (i % 7 == 3 && k == 1) v.x = i % 2 ? 6000.0f : -5500.0f;
      out.push_back(v);
    }
  }
  return out;
}

TEST_F(RenderSpans, EachTriangleGivesTheRenderersOwnPixels) {
  std::mt19937 random(11);
  for (int i = 0; i < 200; ++i) {
    std::vector<ScreenVertex> tri = RandomTriangles(random, 1);
    const std::size_t before = renderer->spanTriangles();
    std::vector<Pixel> theirs = Draw(tri, false, false, i % 4);
    std::vector<Pixel> ours = Draw(tri, true, false, i % 4);
    ASSERT_EQ(renderer->spanTriangles(), before + 1) << "triangle " << i << " was not drawn on the processor";
    EXPECT_EQ(Differences(theirs, ours, kColour), "") << "triangle " << i << ": (" << tri[0].x << "," << tri[0].y << ") ("
                                             << tri[1].x << "," << tri[1].y << ") (" << tri[2].x << "," << tri[2].y
                                             << ")";
  }
}

TEST_F(RenderSpans, EachBlendedTriangleGivesTheRenderersOwnPixels) {
  std::mt19937 random(13);
  for (int i = 0; i < 200; ++i) {
    std::vector<ScreenVertex> tri = RandomTriangles(random, 1);
    const std::size_t before = renderer->spanTriangles();
    std::vector<Pixel> theirs = Draw(tri, false, true, i % 4);
    std::vector<Pixel> ours = Draw(tri, true, true, i % 4);
    ASSERT_EQ(renderer->spanTriangles(), before + 1) << "triangle " << i << " was not drawn on the processor";
    EXPECT_EQ(Differences(theirs, ours, kColour), "") << "triangle " << i;
  }
}

// Floors seen level and upright pictures: trapezoids with level top and bottom edges, whose rows
// each stay on one texel row, opaque and blended, large and small, stretched and shrunk.
TEST_F(RenderSpans, LevelRowsGiveTheRenderersOwnPixels) {
  std::mt19937 random(19);
  std::uniform_real_distribution<float> x(-30.0f, W + 30.0f), y(-20.0f, H + 20.0f), unit(0.0f, 1.0f);
  int drawn = 0;
  for (int i = 0; i < 120; ++i) {
    float top = y(random), bottom = y(random);
    if (top > bottom) std::swap(top, bottom);
    const float a = x(random), b = x(random), c = x(random), d = x(random);
    const float u0 = unit(random) * 0.5f, u1 = 0.5f + unit(random) * 0.5f, v0 = unit(random) * 0.5f,
                v1 = 0.5f + unit(random) * 0.5f;
    const ScreenVertex tl{std::min(a, b), top, render::kWhite, u0, v0}, tr{std::max(a, b), top, render::kWhite, u1, v0},
        br{std::max(c, d), bottom, render::kWhite, u1, v1}, bl{std::min(c, d), bottom, render::kWhite, u0, v1};
    // Both diagonals, and one triangle alone.
    std::vector<ScreenVertex> tris = i % 3 == 0   ? std::vector<ScreenVertex>{tl, tr, br, tl, br, bl}
                                     : i % 3 == 1 ? std::vector<ScreenVertex>{tl, tr, bl, tr, br, bl}
                                                  : std::vector<ScreenVertex>{tl, tr, br};
    const bool blended = i % 2 == 1;
    const std::size_t before = renderer->spanTriangles();
    std::vector<Pixel> theirs = Draw(tris, false, blended, (i / 2) % 4);
    std::vector<Pixel> ours = Draw(tris, true, blended, (i / 2) % 4);
    EXPECT_EQ(Differences(theirs, ours, kColour), "") << "shape " << i;
    drawn += renderer->spanTriangles() > before;
  }
  // Only upright rectangles go to the renderer's rectangle copy.
  EXPECT_GT(drawn, 100);
}

TEST_F(RenderSpans, ABatchKeepsItsOrderAndLaterDrawsLeaveNoTrace) {
  std::mt19937 random(5);
  for (int variant = 0; variant < 8; ++variant) {
    const bool blended = variant & 4;
    SCOPED_TRACE("variant " + std::to_string(variant));
    std::vector<ScreenVertex> batch = RandomTriangles(random, 40);
    EXPECT_EQ(Differences(Draw(batch, false, blended, variant & 3), Draw(batch, true, blended, variant & 3), kColour), "");
    // A second, smaller batch after it: nothing of the first stays in the layers it is drawn through.
    std::vector<ScreenVertex> next = RandomTriangles(random, 2);
    EXPECT_EQ(Differences(Draw(next, false, blended, variant & 3), Draw(next, true, blended, variant & 3), kColour), "");
  }
}

TEST_F(RenderSpans, ShadedAddedAndRectangleTrianglesAndSeeThroughTargetsStayWithTheRenderer) {
  std::mt19937 random(3);
  std::vector<ScreenVertex> tri = RandomTriangles(random, 1);
  std::vector<ScreenVertex> shaded = tri;
  shaded[1].color = render::FromBytes(200, 255, 255);
  // Two halves of an upright rectangle in a row, which the renderer may copy as a rectangle.
  std::vector<ScreenVertex> rectangle{{10, 10, render::kWhite, 0, 0},  {50, 10, render::kWhite, 0.5f, 0},
                                      {50, 40, render::kWhite, 0.5f, 0.7f}, {10, 10, render::kWhite, 0, 0},
                                      {50, 40, render::kWhite, 0.5f, 0.7f}, {10, 40, render::kWhite, 0, 0.7f}};
  const std::size_t before = renderer->spanTriangles();
  renderer->SetRenderTarget(target);
  renderer->DrawTriangles(picture.get(), shaded, BlendMode::None);
  renderer->DrawTriangles(picture.get(), tri, BlendMode::Add);
  renderer->DrawTriangles(picture.get(), rectangle, BlendMode::None);
  renderer->SetRenderTarget(nullptr);
  renderer->DrawTriangles(picture.get(), tri, BlendMode::None);
  // A target with alpha blends by what alpha it holds: only one cleared opaque, and kept so, is
  // drawn into on the processor.
  renderer->SetRenderTarget(withAlpha);
  renderer->Clear(render::FromBytes(0, 0, 0, 0));
  renderer->DrawTriangles(seeThrough.get(), tri, BlendMode::Blend);
  renderer->Clear(render::FromBytes(0, 0, 0));
  renderer->DrawTriangles(seeThrough.get(), tri, BlendMode::None);
  renderer->DrawTriangles(seeThrough.get(), tri, BlendMode::Blend);
  renderer->SetRenderTarget(nullptr);
  EXPECT_EQ(renderer->spanTriangles(), before);
}

// The world drawn as one pass, where the processor's picture of the target stays in use from
// batch to batch: blended and opaque triangles, with SDL's own drawing (rectangle copies, shaded
// triangles, added ones) over and under them, give the picture SDL draws alone.
TEST_F(RenderSpans, AWorldOfSpansAndTheRenderersOwnDrawingInOnePassGivesItsPixels) {
  CameraView camera;
  camera.projection = CameraView::Projection::Orthographic;
  camera.orthographicSize = H / 2.0f;
  camera.SetPose({W / 2.0f, H / 2.0f, -10.0f}, {0, 0, 0});
  camera.SetPixelSize(W, H);
  std::mt19937 random(17);
  // World points for picture points (x right, y down from the top-left corner).
  auto world = [](const std::vector<ScreenVertex>& tris) {
    std::vector<WorldVertex> out;
    for (const ScreenVertex& v : tris) out.push_back({{v.x, H - v.y, 0}, {v.u, v.v}, v.color});
    return out;
  };
  auto submit = [&](std::vector<WorldVertex> vertices, std::shared_ptr<Texture> texture, BlendMode blend, int order) {
    Renderer::WorldItem item;
    item.texture = std::move(texture);
    item.blend = blend;
    item.sortingOrder = order;
    item.vertices = std::move(vertices);
    for (int i = 0; i < static_cast<int>(item.vertices.size()); ++i) item.indices.push_back(i);
    renderer->Submit(std::move(item));
  };
  struct Step {
    std::vector<WorldVertex> vertices;
    bool opaque;
    BlendMode blend;
  };
  std::vector<Step> steps;
  for (int i = 0; i < 24; ++i) {
    std::vector<ScreenVertex> tris = RandomTriangles(random, i % 3 == 0 ? 12 : 4);
    switch (i % 4) {
      case 0: steps.push_back({world(tris), false, BlendMode::Blend}); break;
      case 1: steps.push_back({world(tris), true, BlendMode::Blend}); break;
      case 2: {
        // An upright rectangle on whole texels, which SDL copies, and shaded triangles.
        const float x0 = static_cast<float>(random() % 60), y0 = static_cast<float>(random() % 50);
        std::vector<ScreenVertex> rect{{x0, y0, render::kWhite, 0, 0},
                                       {x0 + 20, y0, render::kWhite, 10.0f / 37, 0},
                                       {x0 + 20, y0 + 15, render::kWhite, 10.0f / 37, 10.0f / 23},
                                       {x0, y0, render::kWhite, 0, 0},
                                       {x0 + 20, y0 + 15, render::kWhite, 10.0f / 37, 10.0f / 23},
                                       {x0, y0 + 15, render::kWhite, 0, 10.0f / 23}};
        steps.push_back({world(rect), false, BlendMode::Blend});
        tris[1].color = render::FromBytes(200, 255, 90, 180);
        steps.push_back({world(tris), false, BlendMode::Blend});
        break;
      }
      default: steps.push_back({world(tris), true, BlendMode::Add}); break;
    }
  }
  auto draw = [&](bool intoTarget) {
    renderer->SetRenderTarget(intoTarget ? target : nullptr);
    renderer->Clear(render::FromBytes(10, 120, 230));
    for (std::size_t i = 0; i < steps.size(); ++i)
      submit(steps[i].vertices, steps[i].opaque ? picture : seeThrough, steps[i].blend, static_cast<int>(i));
    renderer->RenderWorld(camera);
    return ReadBack();
  };
  const std::size_t before = renderer->spanTriangles();
  std::vector<Pixel> theirs = draw(false);
  ASSERT_EQ(renderer->spanTriangles(), before);
  std::vector<Pixel> ours = draw(true);
  EXPECT_GT(renderer->spanTriangles(), before + 40);
  EXPECT_EQ(Differences(theirs, ours, kColour), "");
}

}  // namespace
