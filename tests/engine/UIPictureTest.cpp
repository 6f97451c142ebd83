// A small screen (panel, text, button, a sliced frame and a faded group) drawn headless by the
// software renderer, with pixel probes.

#include <gtest/gtest.h>

#include <memory>

#include "engine/PixelChecks.h"
#include "engine/UITestScene.h"
#include "engine/render/Renderer.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

using namespace engine;

namespace {

bool Near(Pixel a, Pixel b, int tolerance = 10) { return pixelcheck::Near(a, b, tolerance); }
std::string Show(Pixel p) { return pixelcheck::Rgba(p); }

class UIPicture : public uitest::UIScene {
 protected:
  // Reads the picture at a canvas point (y up).
  Pixel At(Renderer& r, int x, int y) { return r.ReadPixel(x, H - 1 - y); }
};

TEST_F(UIPicture, PanelTextAndButton) {
  auto renderer = Renderer::CreateOffscreen(W, H);
  ASSERT_TRUE(renderer && renderer->isValid());
  Build(R"([{"name": "panel", "components": [{"type": "RectTransform", "sizeDelta": [300, 200]},
        {"type": "Image", "color": "#f0e6d2"}],
      "children": [
        {"name": "title", "components": [{"type": "RectTransform", "anchorMin": [0, 1], "anchorMax": [1, 1], "pivot": [0.5, 1],
           "sizeDelta": [-20, 40], "anchoredPosition": [0, -10]},
           {"type": "Text", "text": "HOWDY", "fontSize": 32, "color": "#000000", "alignment": 1}]},
        {"name": "button", "components": [{"type": "RectTransform", "anchorMin": [0.5, 0], "anchorMax": [0.5, 0], "pivot": [0.5, 0],
           "sizeDelta": [120, 40], "anchoredPosition": [0, 20]}, {"type": "Image", "color": "#c81e1e"}, {"type": "Button"}],
         "children": [{"name": "label", "components": [{"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1],
           "sizeDelta": [0, 0]}, {"type": "Text", "text": "OK", "fontSize": 20, "color": "#ffffff", "alignment": 4}]}]},
        {"name": "fade", "components": [{"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0],
           "sizeDelta": [30, 30], "anchoredPosition": [10, 10]}, {"type": "CanvasGroup", "alpha": 0.5}],
         "children": [{"name": "dark", "components": [{"type": "RectTransform"}, {"type": "Image", "color": "#000000"}]}]}]}])");
  Get<RectTransform>("panel/fade/dark")->SetAnchors({0, 0}, {1, 1});
  Get<RectTransform>("panel/fade/dark")->SetSizeDelta({0, 0});
  renderer->SetRenderTarget(nullptr);
  renderer->Clear({0, 0, 0, 1});
  UISystem::Render(*renderer);

  const Pixel paper{240, 230, 210, 255}, red{200, 30, 30, 255};
  EXPECT_TRUE(Near(At(*renderer, 300, 60), paper)) << Show(At(*renderer, 300, 60));        // panel corner area
  EXPECT_TRUE(Near(At(*renderer, 20, 20), {0, 0, 0, 255})) << "outside the panel";
  EXPECT_TRUE(Near(At(*renderer, 145, 80), red)) << Show(At(*renderer, 145, 80));        // button, left of its label
  // Half-faded black over the paper.
  Pixel faded = At(*renderer, 65, 65);
  EXPECT_TRUE(Near(faded, {120, 115, 105, 255}, 12)) << Show(faded);
  // The title's glyphs: dark pixels inside its line, none above it.
  int dark = 0, darkAbove = 0;
  for (int x = 60; x < 340; ++x) {
    for (int y = 200; y < 240; ++y)
      if (At(*renderer, x, y).r < 80) ++dark;
    for (int y = 242; y < 250; ++y)
      if (At(*renderer, x, y).r < 80) ++darkAbove;
  }
  EXPECT_GT(dark, 150);
  EXPECT_EQ(darkAbove, 0);
  // The label's white glyphs on the red button.
  int white = 0;
  for (int x = 170; x < 230; ++x)
    for (int y = 75; y < 105; ++y)
      if (At(*renderer, x, y).g > 200) ++white;
  EXPECT_GT(white, 20);
  EXPECT_GT(UISystem::lastStats().graphics, 4);
}

TEST_F(UIPicture, SlicedFrameKeepsItsCornersAndMaskClips) {
  auto renderer = Renderer::CreateOffscreen(W, H);
  ASSERT_TRUE(renderer && renderer->isValid());
  // A 6 x 6 picture: a green border two pixels wide around a blue middle.
  std::vector<Pixel> px(36);
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 6; ++x)
      px[static_cast<size_t>(y * 6 + x)] = (x < 2 || x > 3 || y < 2 || y > 3) ? Pixel{0, 200, 0, 255} : Pixel{0, 0, 200, 255};
  auto sprite = Sprite::Create(Texture::FromPixels(6, 6, px, "frame"), {0, 0, 6, 6}, {0.5f, 0.5f}, 100, SpriteMeshType::FullRect);
  ASSERT_NE(sprite, nullptr);
  sprite->setBorder({2, 2, 2, 2});
  Build(R"([{"name": "frame", "components": [{"type": "RectTransform", "sizeDelta": [100, 60]}, {"type": "Image", "imageType": 1, "pixelsPerUnitMultiplier": 0.5}]},
            {"name": "mask", "components": [{"type": "RectTransform", "anchoredPosition": [0, 100], "sizeDelta": [40, 40]},
               {"type": "RectMask2D"}],
             "children": [{"name": "big", "components": [{"type": "RectTransform", "sizeDelta": [200, 200]},
               {"type": "Image", "color": "#ffff00"}]}]}])");
  Get<Image>("frame")->SetSprite(sprite);
  renderer->Clear({0, 0, 0, 1});
  UISystem::Render(*renderer);
  // The frame spans x 150..250, y 120..180: the border, doubled by the
  // pixels-per-unit multiplier, stays four pixels wide while the middle stretches.
  EXPECT_TRUE(Near(At(*renderer, 150, 120), {0, 200, 0, 255})) << Show(At(*renderer, 150, 120));
  EXPECT_TRUE(Near(At(*renderer, 200, 121), {0, 200, 0, 255})) << Show(At(*renderer, 200, 121));
  EXPECT_TRUE(Near(At(*renderer, 200, 150), {0, 0, 200, 255})) << Show(At(*renderer, 200, 150));
  EXPECT_TRUE(Near(At(*renderer, 151, 150), {0, 200, 0, 255})) << Show(At(*renderer, 151, 150));
  EXPECT_TRUE(Near(At(*renderer, 156, 150), {0, 0, 200, 255})) << Show(At(*renderer, 156, 150));
  // The big yellow square shows only inside its 40 x 40 mask (x 180..220, y 230..270).
  EXPECT_TRUE(Near(At(*renderer, 200, 250), {255, 255, 0, 255}));
  EXPECT_TRUE(Near(At(*renderer, 175, 250), {0, 0, 0, 255})) << Show(At(*renderer, 175, 250));
  EXPECT_TRUE(Near(At(*renderer, 200, 275), {0, 0, 0, 255})) << Show(At(*renderer, 200, 275));
}

// A graphic nothing of which would show is not drawn at all, whichever of its tree opacity, its
// tint or its colour makes it clear; it still catches the pointer.
TEST_F(UIPicture, ClearGraphicsAreNotDrawnButStillCatchThePointer) {
  auto renderer = Renderer::CreateOffscreen(W, H);
  ASSERT_TRUE(renderer && renderer->isValid());
  struct Case {
    const char* what;
    const char* color;
    float tintAlpha, groupAlpha;
    int drawn;
  };
  const Case cases[] = {
      {"seen", "#ff0000ff", 1, 1, 1},
      {"clear colour", "#ff000000", 1, 1, 0},
      {"clear tint", "#ff0000ff", 0, 1, 0},
      {"clear group", "#ff0000ff", 1, 0, 0},
  };
  for (const Case& c : cases) {
    TearDown();
    SetUp();
    Build(std::string(R"([{"name": "catcher", "components": [{"type": "RectTransform", "sizeDelta": [200, 100]},
        {"type": "CanvasGroup", "alpha": )") + std::to_string(c.groupAlpha) + R"(, "blocksRaycasts": true},
        {"type": "Image", "color": ")" + c.color + R"("}]}])");
    Get<Image>("catcher")->SetTint({1, 1, 1, c.tintAlpha});
    renderer->Clear({0, 0, 0, 1});
    UISystem::Render(*renderer);
    EXPECT_EQ(UISystem::lastStats().graphics, c.drawn) << c.what;
    EXPECT_EQ(UISystem::lastStats().triangles, 2 * c.drawn) << c.what;
    if (c.groupAlpha > 0) {
      EXPECT_EQ(EventSystem::Raycast({W / 2.0f, H / 2.0f}), Get<Image>("catcher")) << c.what;
    }
  }
}

}  // namespace
