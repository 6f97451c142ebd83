// Canvases placed in the world: a camera draws them in perspective, sorted with the world's
// sprites; the screen pass of the interface leaves them out (drawing or hit-testing them in
// screen pixels puts them in the wrong place).

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/PixelChecks.h"
#include "engine/Layers.h"
#include "engine/UITestScene.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/render/SortingLayer.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Image.h"

using namespace engine;

namespace {

bool Near(Pixel a, Pixel b, int tolerance = 10) { return pixelcheck::Near(a, b, tolerance); }
std::string Show(Pixel p) { return pixelcheck::Rgb(p); }

const Pixel kBlack{0, 0, 0, 255}, kRed{200, 30, 30, 255}, kBlue{30, 30, 200, 255}, kGreen{0, 255, 0, 255};

class UIWorldCanvas : public uitest::UIScene {
 protected:
  void SetUp() override {
    UIScene::SetUp();
    renderer = Renderer::CreateOffscreen(W, H);
    ASSERT_TRUE(renderer && renderer->isValid());
    // Ten units back from z = 0, looking along +z.
    camObject = GameObject::Create("camera");
    camObject->transform().SetPosition({0, 0, -10});
    camera = camObject->AddComponent<Camera>();
    camera->backgroundColor = {0, 0, 0, 1};
  }

  // A world-space canvas of a 2 x 2 unit square image, its centre at (x, y, z).
  GameObject* WorldSquare(const std::string& name, const std::string& colour, Vec3 at, int order = 0,
                          const std::string& layer = "Default") {
    std::string text = "{\"name\": \"" + name + "\", \"position\": [" + std::to_string(at.x) + "," +
                       std::to_string(at.y) + "," + std::to_string(at.z) + "], " +
                       R"("components": [{"type": "RectTransform", "sizeDelta": [2, 2]},
        {"type": "Canvas", "renderMode": "WorldSpace", "sortingOrder": )" + std::to_string(order) + R"(}],
        "children": [{"name": "img", "components": [{"type": "RectTransform", "anchorMin": [0, 0],
        "anchorMax": [1, 1], "sizeDelta": [0, 0]}, {"type": "Image", "color": ")" + colour + R"("}]}]})";
    auto tmpl = Template::Parse(text, name);
    EXPECT_NE(tmpl, nullptr);
    if (!tmpl) return nullptr;
    GameObject* go = Instantiate(*tmpl);
    go->GetComponent<Canvas>()->SetSortingLayerName(layer);
    return go;
  }

  // The camera's view at the renderer's pixel size, as it draws.
  CameraView View() {
    CameraView v = camera->view();
    v.SetPixelSize(W, H);
    return v;
  }
  Pixel AtWorld(Vec3 world) {
    Vec3 s = View().WorldToScreenPoint(world);
    return renderer->ReadPixel(static_cast<int>(s.x), static_cast<int>(H - s.y));
  }

  void Draw() {
    Canvas::ForceUpdateCanvases();
    camera->Render(*renderer);
  }

  std::unique_ptr<Renderer> renderer;
  GameObject* camObject = nullptr;
  Camera* camera = nullptr;
};

TEST_F(UIWorldCanvas, CameraDrawsItInPerspectiveAndTheScreenPassLeavesItOut) {
  WorldSquare("sign", "#c81e1e", {3, 1, 0});
  Draw();
  // Where the camera projects the square's centre, not at the canvas's coordinates as pixels.
  EXPECT_TRUE(Near(AtWorld({3, 1, 0}), kRed)) << Show(AtWorld({3, 1, 0}));
  EXPECT_TRUE(Near(AtWorld({3, 2.6f, 0}), kBlack)) << "only two units tall";
  EXPECT_TRUE(Near(AtWorld({0, 0, 0}), kBlack));
  // Its edges land where the camera projects them.
  EXPECT_TRUE(Near(AtWorld({2.1f, 1, 0}), kRed));
  EXPECT_TRUE(Near(AtWorld({3.9f, 1, 0}), kRed));
  EXPECT_TRUE(Near(AtWorld({4.2f, 1, 0}), kBlack));

  EXPECT_TRUE(UISystem::BuildDrawList().empty()) << "world canvases are not screen graphics";
  renderer->SetRenderTarget(nullptr);
  renderer->Clear({0, 0, 0, 1});
  UISystem::Render(*renderer);
  EXPECT_EQ(UISystem::lastStats().graphics, 0);
}

TEST_F(UIWorldCanvas, LayerOnACullingMaskOnlyDraws) {
  GameObject* go = WorldSquare("sign", "#c81e1e", {0, 0, 0});
  go->SetLayer(5);
  go->transform().Find("img")->gameObject().SetLayer(5);
  camera->cullingMask = ~Layers::Mask(5);
  Draw();
  EXPECT_TRUE(Near(AtWorld({0, 0, 0}), kBlack));
  camera->cullingMask = Layers::Mask(5);
  Draw();
  EXPECT_TRUE(Near(AtWorld({0, 0, 0}), kRed));
}

// Two canvases overlap at the probe; which one shows depends on layer, order and depth, as for
// sprites. And a canvas sorts among sprites the same way.
TEST_F(UIWorldCanvas, SortsByLayerOrderAndDepthWithTheWorld) {
  struct Case {
    const char* what;
    float zRed, zBlue;
    int orderRed, orderBlue;
    const char *layerRed, *layerBlue;
    Pixel expected;
  };
  const Case cases[] = {
      {"nearer shows on the same layer and order", 1, 0, 0, 0, "Default", "Default", kBlue},
      {"nearer shows, other way round", 0, 1, 0, 0, "Default", "Default", kRed},
      {"higher order wins over depth", 0, 1, 1, 0, "Default", "Default", kRed},
      {"later layer wins over order and depth", 0, 1, 5, 0, "Background", "Elements", kBlue},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SceneGraph::Reset();
    SetUp();
    WorldSquare("red", "#c81e1e", {0, 0, c.zRed}, c.orderRed, c.layerRed);
    WorldSquare("blue", "#1e1ec8", {0, 0, c.zBlue}, c.orderBlue, c.layerBlue);
    Draw();
    EXPECT_TRUE(Near(AtWorld({0, 0, 0}), c.expected)) << Show(AtWorld({0, 0, 0}));
  }

  // A sprite between the camera and a canvas on the same layer hides it; behind it, not.
  for (float zSprite : {-1.0f, 1.0f}) {
    SCOPED_TRACE(zSprite);
    SceneGraph::Reset();
    SetUp();
    WorldSquare("red", "#c81e1e", {0, 0, 0});
    GameObject* s = GameObject::Create("sprite");
    s->transform().SetPosition({0, 0, zSprite});
    auto* sr = s->AddComponent<SpriteRenderer>();
    sr->sprite = Sprite::Create(Texture::FromPixels(4, 4, std::vector<Pixel>(16, kGreen), "g"), {0, 0, 4, 4},
                                {0.5f, 0.5f}, 1.0f);
    Draw();
    EXPECT_TRUE(Near(AtWorld({0, 0, 0}), zSprite < 0 ? kGreen : kRed)) << Show(AtWorld({0, 0, 0}));
  }
}

}  // namespace
