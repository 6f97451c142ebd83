// Multiplying what is drawn into by a picture of factors on the processor gives exactly the
// pixels of the software renderer's own modulate copy of that picture: into an opaque target, a
// target with alpha (which keeps its alpha) and the screen picture, with the factors at the
// picture's size and stretched from half of it. Reading a render texture back gives its pixels.
// Darkening a target on the processor gives exactly the renderer's blended black fill over it.

#include <gtest/gtest.h>

#include <cstdint>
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

class MultiplyTarget : public offscreen::OffscreenPictures {
 protected:
  MultiplyTarget() : OffscreenPictures(W, H) {}
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(OffscreenPictures::SetUp());
    std::mt19937 noise(11);
    scene = Texture::FromPixels(W, H, offscreen::NoisePixels(noise, W * H, true), "scene");
    ASSERT_NE(scene, nullptr);
  }

  // Factors of w x h, random, with the extremes 0 and 255 among them.
  static std::vector<std::uint32_t> Factors(int w, int h, unsigned seed) {
    std::mt19937 noise(seed);
    std::vector<std::uint32_t> out;
    for (int i = 0; i < w * h; ++i) {
      std::uint32_t f = noise() & 0x00ffffffu;
      if (i % 11 == 0) f = 0x00ffffffu;
      if (i % 13 == 0) f = 0;
      out.push_back(0xff000000u | f);
    }
    return out;
  }

  // The scene copied into the destination (none: the screen picture), then multiplied by the
  // factors either way, read back.
  std::vector<Pixel> Draw(const std::shared_ptr<Texture>& into, const std::vector<std::uint32_t>& factors, int w, int h,
                          bool byProcessor) {
    renderer->SetRenderTarget(into);
    renderer->Clear({0, 0, 0, 1});
    renderer->DrawTexture(*scene, {}, {0, 0, static_cast<float>(W), static_cast<float>(H)}, render::kWhite,
                          BlendMode::None);
    if (byProcessor) {
      EXPECT_TRUE(renderer->MultiplyTarget(factors.data(), w, h));
    } else {
      std::vector<Pixel> px;
      for (std::uint32_t f : factors)
        px.push_back({static_cast<unsigned char>(f >> 16), static_cast<unsigned char>(f >> 8),
                      static_cast<unsigned char>(f), 255});
      // Through a render texture, as the overlay's light texture is (stretched by nearest texel).
      auto picture = Texture::FromPixels(w, h, px, "factors");
      auto canvas = renderer->CreateRenderTexture(w, h, "factors drawn");
      std::shared_ptr<Texture> before = renderer->renderTarget();
      renderer->SetRenderTarget(canvas);
      renderer->DrawTexture(*picture, {}, {0, 0, static_cast<float>(w), static_cast<float>(h)}, render::kWhite,
                            BlendMode::None);
      renderer->SetRenderTarget(before);
      renderer->DrawTexture(*canvas, {}, {0, 0, static_cast<float>(W), static_cast<float>(H)}, render::kWhite,
                            BlendMode::Modulate);
    }
    return ReadBack();
  }

  std::shared_ptr<Texture> scene;
};

TEST_F(MultiplyTarget, GivesTheModulateCopysPixelsInEveryKindOfTarget) {
  auto opaque = renderer->CreateRenderTexture(W, H, "opaque", true);
  auto withAlpha = renderer->CreateRenderTexture(W, H, "with alpha", false);
  ASSERT_TRUE(opaque && withAlpha);
  struct Case {
    const char* what;
    std::shared_ptr<Texture> into;
    int w, h;
  } cases[] = {
      {"opaque target", opaque, W, H},          {"opaque target, stretched", opaque, W / 2, H / 2},
      {"target with alpha", withAlpha, W, H},   {"target with alpha, stretched", withAlpha, W / 2, H / 2},
      {"screen picture", nullptr, W, H},        {"screen picture, stretched", nullptr, W / 2, H / 2},
  };
  unsigned seed = 3;
  for (const Case& c : cases) {
    const std::vector<std::uint32_t> factors = Factors(c.w, c.h, ++seed);
    const std::vector<Pixel> expected = Draw(c.into, factors, c.w, c.h, false);
    const std::vector<Pixel> got = Draw(c.into, factors, c.w, c.h, true);
    EXPECT_EQ(Differences(expected, got, offscreen::Compare::ColourAndAlpha), "") << c.what;
  }
  // The scene's alpha survives in the target with alpha (a modulate copy leaves it).
  const std::vector<Pixel> kept = Draw(withAlpha, Factors(W, H, 1), W, H, true);
  int translucent = 0;
  for (const Pixel& p : kept) translucent += p.a < 255;
  EXPECT_GT(translucent, W * H / 2);
}

TEST_F(MultiplyTarget, ReadsARenderTextureBackAndRefusesWhatItCannotDo) {
  auto target = renderer->CreateRenderTexture(8, 4, "small", false);
  ASSERT_NE(target, nullptr);
  renderer->SetRenderTarget(target);
  renderer->Clear(render::FromBytes(10, 20, 30, 255));
  renderer->FillRect({2, 1, 3, 2}, render::FromBytes(200, 100, 50, 255), BlendMode::None);
  renderer->SetRenderTarget(nullptr);
  std::vector<std::uint32_t> pixels;
  ASSERT_TRUE(renderer->ReadTexturePixels(*target, pixels));
  ASSERT_EQ(pixels.size(), 32u);
  EXPECT_EQ(pixels[0], 0xff0a141eu);
  EXPECT_EQ(pixels[1 * 8 + 2], 0xffc86432u);
  EXPECT_EQ(pixels[2 * 8 + 4], 0xffc86432u);
  EXPECT_EQ(pixels[3 * 8 + 4], 0xff0a141eu);
  EXPECT_EQ(renderer->renderTarget(), nullptr) << "drawing goes back where it was";

  // A picture that is not a render texture cannot be read; no factors multiply nothing.
  EXPECT_FALSE(renderer->ReadTexturePixels(*scene, pixels));
  EXPECT_TRUE(pixels.empty());
  EXPECT_FALSE(renderer->MultiplyTarget(nullptr, 4, 4));
  const std::vector<std::uint32_t> one(16, 0xffffffffu);
  EXPECT_FALSE(renderer->MultiplyTarget(one.data(), 0, 4));
}

TEST_F(MultiplyTarget, DarkensAsTheRenderersBlendedBlackFillOverTheWholeTargetDoes) {
  // The reference: the renderer's own fill, over all but the last column of a target one pixel
  // wider (a rectangle that is not the whole target stays with the renderer's fill).
  auto wider = renderer->CreateRenderTexture(W + 1, H, "wider", false);
  auto target = renderer->CreateRenderTexture(W, H, "target", false);
  ASSERT_TRUE(wider && target);
  const Rect all{0, 0, static_cast<float>(W), static_cast<float>(H)};
  auto drawn = [&](const std::shared_ptr<Texture>& into, int alpha, int how) {
    renderer->SetRenderTarget(into);
    renderer->Clear({0, 0, 0, 0});
    renderer->DrawTexture(*scene, {}, all, render::kWhite, BlendMode::None);
    const Color black = render::FromBytes(0, 0, 0, static_cast<unsigned char>(alpha));
    if (how == 0) renderer->FillRect(all, black, BlendMode::Blend);
    if (how == 1) {
      EXPECT_TRUE(renderer->DarkenTarget(static_cast<std::uint8_t>(alpha)));
    }
    renderer->SetRenderTarget(nullptr);
    std::vector<std::uint32_t> px, out;
    EXPECT_TRUE(renderer->ReadTexturePixels(*into, px));
    const int w = into->width();
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x) out.push_back(px[static_cast<std::size_t>(y) * w + x]);
    return out;
  };
  int mismatched = 0;
  for (int alpha = 1; alpha < 255; ++alpha) {
    const std::vector<std::uint32_t> expected = drawn(wider, alpha, 0);
    // Straight, and as a full-target black rectangle drawn (a fading cover), which darkens.
    for (int how : {1, 0}) {
      const std::vector<std::uint32_t> got = drawn(target, alpha, how);
      if (got != expected && ++mismatched <= 3) {
        std::size_t i = 0;
        while (got[i] == expected[i]) ++i;
        ADD_FAILURE() << "alpha " << alpha << (how ? " darkened" : " filled") << ": pixel " << i << " "
                      << std::hex << got[i] << " against " << expected[i];
      }
    }
  }
  EXPECT_EQ(mismatched, 0);
  // Not for an opaque target or the screen picture, which keep the renderer's fill.
  auto opaque = renderer->CreateRenderTexture(W, H, "opaque", true);
  ASSERT_NE(opaque, nullptr);
  renderer->SetRenderTarget(opaque);
  EXPECT_FALSE(renderer->DarkenTarget(100));
  renderer->SetRenderTarget(nullptr);
  EXPECT_FALSE(renderer->DarkenTarget(100));
}

}  // namespace
