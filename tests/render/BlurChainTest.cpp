// The blur worked out on the processor gives exactly the pixels of the software renderer's own
// chain (each level reduced by a linear-filtered draw at half size, then stretched back and
// blended over the level above): for the game's render sizes and odd ones, every depth, full and
// partial levels, and a source with alpha of its own. Its kept result follows its source.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Resets.h"
#include "engine/render/RenderTargets.h"
#include "engine/render/Renderer.h"
#include "render/Blur.h"

using namespace engine;

namespace {

class BlurChain : public ::testing::Test {
 protected:
  void SetUp() override {
    renderer = Renderer::CreateOffscreen(64, 64);
    ASSERT_TRUE(renderer && renderer->isValid());
    pool = std::make_unique<RenderTexturePool>(*renderer);
    blurPool = std::make_unique<RenderTexturePool>(*renderer);
  }
  void TearDown() override {
    pool.reset();
    blurPool.reset();
    renderer.reset();
    Resets::RunAll();
  }

  // A render target of w x h holding noise (with alpha of its own when asked), with flat patches
  // and hard edges among it as in a drawn world.
  TexturePtr Noise(int w, int h, unsigned seed, bool alpha) {
    std::mt19937 noise(seed);
    std::vector<Pixel> px;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const unsigned v = noise();
        Pixel p{static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8), static_cast<unsigned char>(v >> 16),
                static_cast<unsigned char>(alpha ? v >> 24 : 255)};
        if ((x / 7 + y / 5) % 3 == 0) p = {250, 255, 0, 255};
        if (x % 17 == 0) p = {0, 0, 0, 255};
        px.push_back(p);
      }
    auto picture = Texture::FromPixels(w, h, px, "noise");
    auto target = renderer->CreateRenderTexture(w, h, "source");
    EXPECT_TRUE(picture && target);
    renderer->SetRenderTarget(target);
    renderer->DrawTexture(*picture, {}, {0, 0, float(w), float(h)}, render::kWhite, BlendMode::None);
    return target;
  }

  // The renderer's own chain, drawn step by step as the blur drew it before it worked it out on
  // the processor.
  static float Opacity(int k, int depth, float level) {
    static const float kX[] = {0.5f, 0.4f, 0.47826087f, 0.4893617f};
    float x = k < 4 ? kX[k] : 0.49473685f;
    if (k == depth) x *= level;
    return 2 * x;
  }
  void DrawBlended(Texture& source, const TexturePtr& target, float alpha) {
    const int w = target->width(), h = target->height();
    const Rect all{0, 0, float(w), float(h)};
    TexturePtr up = pool->Get(w, h, true);
    ASSERT_TRUE(up && renderer->SetRenderTarget(up));
    SetLinearFiltering(source, true);
    renderer->DrawTexture(source, {}, all, render::kWhite, BlendMode::None);
    ASSERT_TRUE(renderer->SetRenderTarget(target));
    SetLinearFiltering(*up, false);
    renderer->DrawTexture(*up, {}, all, Color{1, 1, 1, std::min(alpha, 1.0f)}, BlendMode::Blend);
    SetLinearFiltering(*up, true);
    pool->Release(up);
  }
  void DrawnStep(int k, int depth, float level, const TexturePtr& source, const TexturePtr& destination) {
    const int w = source->width() / 2, h = source->height() / 2;
    TexturePtr half = pool->Get(w, h);
    ASSERT_TRUE(half && renderer->SetRenderTarget(half));
    SetLinearFiltering(*source, true);
    renderer->DrawTexture(*source, {}, {0, 0, float(w), float(h)}, render::kWhite, BlendMode::None);
    if (k >= 1) DrawnStep(k - 1, depth, level, half, half);
    DrawBlended(*half, destination, Opacity(k, depth, level));
    pool->Release(half);
  }
  std::vector<std::uint32_t> Drawn(const TexturePtr& source, int depth, float level) {
    auto destination = renderer->CreateRenderTexture(source->width(), source->height(), "drawn");
    renderer->SetRenderTarget(destination);
    renderer->DrawTexture(*source, {}, {0, 0, float(source->width()), float(source->height())}, render::kWhite,
                          BlendMode::None);
    DrawnStep(depth, depth, level, source, destination);
    std::vector<std::uint32_t> out;
    EXPECT_TRUE(renderer->ReadTexturePixels(*destination, out));
    return out;
  }

  Blur* MakeBlur(int depth, float level) {
    auto* blur = GameObject::Create("blur")->AddComponent<Blur>();
    blur->blurIterations = depth;
    blur->fadeTime = 1;
    Blur::ResetCount();
    Blur::Push();
    blur->StepLevel(level);
    EXPECT_FLOAT_EQ(blur->level(), level);
    return blur;
  }
  std::vector<std::uint32_t> Blurred(Blur& blur, const TexturePtr& source, const TexturePtr& destination) {
    blur.Run(*renderer, *blurPool, source, destination);
    std::vector<std::uint32_t> out;
    EXPECT_TRUE(renderer->ReadTexturePixels(*destination, out));
    return out;
  }

  static int Differing(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b, std::string& first) {
    int n = 0;
    for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i)
      if (a[i] != b[i] && n++ == 0)
        first = "pixel " + std::to_string(i) + ": " + std::to_string(a[i]) + " against " + std::to_string(b[i]);
    return n + static_cast<int>(a.size() > b.size() ? a.size() - b.size() : b.size() - a.size());
  }

  std::unique_ptr<Renderer> renderer;
  std::unique_ptr<RenderTexturePool> pool;      // the drawn chain's temporaries
  std::unique_ptr<RenderTexturePool> blurPool;  // the blur's own
};

TEST_F(BlurChain, TheProcessorsChainGivesTheRenderersPixelsExactly) {
  struct Case {
    int w, h, depth;
    float level;
    bool alpha;
  };
  const Case cases[] = {
      {1920, 1080, 2, 1.0f, false}, {1920, 1080, 2, 0.37f, false}, {1280, 720, 2, 1.0f, false},
      {1280, 720, 2, 0.02f, true},  {333, 187, 1, 0.8f, false},    {256, 32, 3, 1.0f, false},
      {64, 32, 1, 0.5f, true},      {101, 77, 0, 0.6f, false},     {200, 120, 4, 1.0f, false},
      {97, 41, 2, 0.71f, true},
      // Split across the worker pool at every level, with odd sizes whose bands end mid-pair.
      {1366, 769, 3, 0.9f, true},  {1001, 999, 2, 1.0f, false},
  };
  unsigned seed = 3;
  for (const Case& c : cases) {
    const std::string what = std::to_string(c.w) + "x" + std::to_string(c.h) + " depth " + std::to_string(c.depth) +
                             " level " + std::to_string(c.level);
    TexturePtr source = Noise(c.w, c.h, ++seed, c.alpha);
    const std::vector<std::uint32_t> expected = Drawn(source, c.depth, c.level);
    Blur* blur = MakeBlur(c.depth, c.level);
    auto destination = renderer->CreateRenderTexture(c.w, c.h, "blurred");
    std::string first;
    EXPECT_EQ(Differing(Blurred(*blur, source, destination), expected, first), 0) << what << ", first " << first;
    engine::Destroy(&blur->gameObject());
  }
  // Worked out on the processor: the blur drew through no temporary target.
  EXPECT_EQ(blurPool->created(), 0);
}

// The kept result is shown again only while the source is as it was; a source drawn again (or
// another one, or another size) is blurred afresh in the same frame, and the kept picture is
// valid on the first frame it is shown.
TEST_F(BlurChain, TheKeptResultFollowsItsSource) {
  Blur* blur = MakeBlur(2, 1.0f);
  TexturePtr first = Noise(160, 90, 21, false), second = Noise(160, 90, 22, false), large = Noise(320, 180, 23, false);
  auto destination = renderer->CreateRenderTexture(160, 90, "blurred");
  auto largeDestination = renderer->CreateRenderTexture(320, 180, "blurred large");
  std::string why;
  const auto once = Blurred(*blur, first, destination);
  EXPECT_EQ(Differing(once, Drawn(first, 2, 1.0f), why), 0) << why;
  EXPECT_EQ(Differing(Blurred(*blur, first, destination), once, why), 0) << "kept: " << why;
  EXPECT_EQ(Differing(Blurred(*blur, second, destination), Drawn(second, 2, 1.0f), why), 0) << "another: " << why;
  EXPECT_EQ(Differing(Blurred(*blur, large, largeDestination), Drawn(large, 2, 1.0f), why), 0) << "larger: " << why;
  // The first source drawn again with the second's picture.
  renderer->SetRenderTarget(first);
  renderer->DrawTexture(*second, {}, {0, 0, 160, 90}, render::kWhite, BlendMode::None);
  EXPECT_EQ(Differing(Blurred(*blur, first, destination), Drawn(second, 2, 1.0f), why), 0) << "drawn again: " << why;
}

}  // namespace
