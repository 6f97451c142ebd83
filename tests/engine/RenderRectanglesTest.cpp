// Upright textured quads go through the renderer's rectangle copy: whatever the order of their
// vertices, tinted or faded, they draw the picture the triangles would (mirrored ones stay
// triangles), and the triangles around them keep their order.

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/PixelChecks.h"
#include "engine/render/Renderer.h"

using namespace engine;

namespace {

constexpr int W = 64;
constexpr int H = 64;

const Pixel kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255}, kBlue{0, 0, 255, 255}, kWhite{255, 255, 255, 255};

bool Near(Pixel a, Pixel b, int tolerance = 8) { return pixelcheck::Near(a, b, tolerance); }

std::string Show(Pixel p) { return pixelcheck::Rgb(p); }

// Corners of the screen rectangle (8, 8)-(56, 56) with the texture coordinates of an upright
// picture, or of a mirrored one.
struct Corner {
  float x, y, u, v;
};
std::vector<Corner> Corners(bool mirrored) {
  float l = mirrored ? 1.0f : 0.0f, r = mirrored ? 0.0f : 1.0f;
  return {{8, 8, l, 0}, {56, 8, r, 0}, {56, 56, r, 1}, {8, 56, l, 1}};
}

ScreenVertex V(const Corner& c, Color tint) { return {c.x, c.y, tint, c.u, c.v}; }

class RenderRectangles : public ::testing::Test {
 protected:
  void SetUp() override {
    renderer = Renderer::CreateOffscreen(W, H);
    ASSERT_TRUE(renderer->isValid());
    // Four quadrants of 8 x 8 texels: red, green over blue, white.
    std::vector<Pixel> px;
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x) px.push_back(y < 8 ? (x < 8 ? kRed : kGreen) : (x < 8 ? kBlue : kWhite));
    picture = Texture::FromPixels(16, 16, px, "quadrants");
  }
  void Clear() { renderer->Clear(render::FromBytes(0, 0, 0)); }
  // A colour inside each quadrant of the rectangle, away from the diagonals of the reference.
  std::vector<Pixel> Quadrants() {
    return {renderer->ReadPixel(14, 20), renderer->ReadPixel(50, 20), renderer->ReadPixel(14, 44),
            renderer->ReadPixel(50, 44)};
  }
  // The reference: the rectangle as four triangles around its centre, which is no rectangle copy.
  std::vector<Pixel> ThroughTriangles(bool mirrored, Color tint) {
    Clear();
    std::vector<Corner> c = Corners(mirrored);
    Corner mid{32, 32, 0.5f, 0.5f};
    std::vector<ScreenVertex> fan;
    for (int k = 0; k < 4; ++k) {
      fan.push_back(V(c[static_cast<size_t>(k)], tint));
      fan.push_back(V(c[static_cast<size_t>((k + 1) % 4)], tint));
      fan.push_back(V(mid, tint));
    }
    renderer->DrawTriangles(picture.get(), fan);
    return Quadrants();
  }

  std::unique_ptr<Renderer> renderer;
  std::shared_ptr<Texture> picture;
};

TEST_F(RenderRectangles, AnyVertexOrderMirroredOrTintedDrawsWhatTheTrianglesDraw) {
  // Triangle pairs that make the rectangle: the sprite order, SDL's own, and others.
  const int orders[][6] = {{0, 1, 2, 0, 2, 3}, {0, 1, 3, 1, 2, 3}, {3, 2, 1, 1, 0, 3}, {2, 3, 0, 0, 1, 2}};
  const Color tints[] = {render::kWhite, {1, 1, 1, 0.5f}, {0.5f, 1, 1, 1}};
  for (bool mirrored : {false, true}) {
    for (const Color& tint : tints) {
      std::vector<Pixel> expected = ThroughTriangles(mirrored, tint);
      std::vector<Corner> c = Corners(mirrored);
      for (const auto& order : orders) {
        Clear();
        std::vector<ScreenVertex> six;
        for (int k : order) six.push_back(V(c[static_cast<size_t>(k)], tint));
        renderer->DrawTriangles(picture.get(), six);
        std::vector<Pixel> got = Quadrants();
        for (size_t q = 0; q < 4; ++q)
          EXPECT_TRUE(Near(got[q], expected[q])) << "mirrored " << mirrored << " quadrant " << q << " order "
                                                 << order[0] << order[1] << order[2] << ": " << Show(got[q])
                                                 << " not " << Show(expected[q]);
      }
      // The same through indices.
      Clear();
      std::vector<ScreenVertex> four;
      for (const Corner& k : c) four.push_back(V(k, tint));
      renderer->DrawGeometry(picture.get(), four, {0, 1, 2, 0, 2, 3});
      std::vector<Pixel> got = Quadrants();
      for (size_t q = 0; q < 4; ++q) EXPECT_TRUE(Near(got[q], expected[q])) << "indexed, quadrant " << q;
    }
  }
  // Untinted, the corners of the picture land where they belong.
  std::vector<Pixel> plain = ThroughTriangles(false, render::kWhite);
  EXPECT_TRUE(Near(plain[0], kRed) && Near(plain[1], kGreen) && Near(plain[2], kBlue) && Near(plain[3], kWhite));
}

TEST_F(RenderRectangles, TrianglesAroundARectangleKeepTheirOrder) {
  auto white = Texture::FromPixels(1, 1, {kWhite}, "white");
  Clear();
  // One call: a green triangle at the top left, the red rectangle over it, then a blue triangle
  // over the rectangle's bottom right.
  const Color green{0, 1, 0, 1}, red{1, 0, 0, 1}, blue{0, 0, 1, 1};
  std::vector<ScreenVertex> list{{0, 0, green, 0, 0}, {40, 0, green, 0, 0}, {0, 40, green, 0, 0}};
  std::vector<Corner> c = Corners(false);
  for (int k : {0, 1, 2, 0, 2, 3}) list.push_back(V(c[static_cast<size_t>(k)], red));
  list.push_back({64, 64, blue, 0, 0});
  list.push_back({24, 64, blue, 0, 0});
  list.push_back({64, 24, blue, 0, 0});
  renderer->DrawTriangles(white.get(), list);
  EXPECT_TRUE(Near(renderer->ReadPixel(4, 4), kGreen)) << Show(renderer->ReadPixel(4, 4));     // the first alone
  EXPECT_TRUE(Near(renderer->ReadPixel(12, 12), kRed)) << Show(renderer->ReadPixel(12, 12));   // the rectangle over it
  EXPECT_TRUE(Near(renderer->ReadPixel(30, 30), kRed)) << Show(renderer->ReadPixel(30, 30));   // the rectangle alone
  EXPECT_TRUE(Near(renderer->ReadPixel(52, 52), kBlue)) << Show(renderer->ReadPixel(52, 52));  // the last over it
}

// Rectangles of one colour (no picture) are filled by the renderer itself: every pixel is the one
// the copy of a white picture gives, opaque or see-through, into the screen, an opaque target and a
// target with alpha, at fractional corners, partly or wholly off the target, and less than a pixel
// across.
TEST_F(RenderRectangles, OneColourRectanglesGiveTheWhitePicturesCopyPixelForPixel) {
  auto white = Texture::FromPixels(1, 1, {kWhite}, "white picture");
  auto opaque = renderer->CreateRenderTexture(W, H, "opaque", true);
  auto withAlpha = renderer->CreateRenderTexture(W, H, "with alpha", false);
  ASSERT_TRUE(white && opaque && withAlpha);
  std::mt19937 random(17);
  std::uniform_real_distribution<float> at(-30.0f, W + 10.0f), size(0.2f, 50.0f);
  std::uniform_int_distribution<int> byte(0, 255);
  auto draw = [&](Texture* texture, const std::vector<ScreenVertex>& quads, BlendMode blend, int into) {
    renderer->SetRenderTarget(into == 0 ? nullptr : into == 1 ? opaque : withAlpha);
    renderer->Clear(into == 2 ? render::FromBytes(30, 200, 90, 120) : render::FromBytes(30, 200, 90));
    for (std::size_t i = 0; i + 3 < quads.size(); i += 4)
      renderer->DrawGeometry(texture, {quads.begin() + static_cast<std::ptrdiff_t>(i),
                                       quads.begin() + static_cast<std::ptrdiff_t>(i) + 4},
                             {0, 1, 2, 0, 2, 3}, blend);
    std::vector<Pixel> out;
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x) out.push_back(renderer->ReadPixel(x, y));
    renderer->SetRenderTarget(nullptr);
    return out;
  };
  for (int round = 0; round < 24; ++round) {
    std::vector<ScreenVertex> quads;
    for (int n = 0; n < 6; ++n) {
      const float x = at(random), y = at(random), w = size(random), h = n == 5 ? 0.6f : size(random);
      const int alpha = n % 3 == 0 ? 255 : n % 3 == 1 ? 0 : byte(random);
      const Color c = render::FromBytes(static_cast<unsigned char>(byte(random)),
                                        static_cast<unsigned char>(byte(random)),
                                        static_cast<unsigned char>(byte(random)), static_cast<unsigned char>(alpha));
      for (const Corner& k : std::vector<Corner>{{x, y, 0, 0}, {x + w, y, 1, 0}, {x + w, y + h, 1, 1}, {x, y + h, 0, 1}})
        quads.push_back(V(k, c));
    }
    const BlendMode blend = round % 2 ? BlendMode::Blend : BlendMode::None;
    const int into = round % 3;
    std::vector<Pixel> theirs = draw(white.get(), quads, blend, into), ours = draw(nullptr, quads, blend, into);
    int differ = 0;
    for (std::size_t i = 0; i < theirs.size(); ++i)
      differ += theirs[i].r != ours[i].r || theirs[i].g != ours[i].g || theirs[i].b != ours[i].b ||
                (into == 2 && theirs[i].a != ours[i].a);
    EXPECT_EQ(differ, 0) << "round " << round;
  }
}

}  // namespace
