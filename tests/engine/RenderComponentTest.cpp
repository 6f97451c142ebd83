// Renderer components in the object model: a sprite renderer draws at its object's transform,
// through the cameras of the scene, and follows its object's activity, layer and hierarchy.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Layers.h"
#include "engine/core/SceneGraph.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderPipeline.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteRenderer.h"

using namespace engine;

namespace {

// Checks renderer components through whole frames: the tests build objects, step a frame, let the
// cameras draw and compare single pixels read back. The fixture holds an offscreen renderer and
// one camera, and its Draw is the way from a world point to a pixel. The last test starts a whole
// Engine instead and samples the picture from inside the render stage.
constexpr int W = 320;
constexpr int H = 240;
const Pixel kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255};

// The last argument is texels per world unit: with units = 2 it is 4 / 2 = 2, so the 4 texel
// picture spans 2 units, centred on its pivot. A units of zero would divide by zero.
std::shared_ptr<Sprite> Square(Pixel colour, float units) {
  auto tex = Texture::FromPixels(4, 4, std::vector<Pixel>(16, colour), "square");
  return Sprite::Create(tex, {0, 0, 4, 4}, {0.5f, 0.5f}, 4.0f / units);
}

// Allows each channel to be off by 8 and does not compare alpha.
bool IsColour(Pixel a, Pixel b) {
  auto d = [](int x, int y) { return x > y ? x - y : y - x; };
  return d(a.r, b.r) <= 8 && d(a.g, b.g) <= 8 && d(a.b, b.b) <= 8;
}

class RenderComponents : public ::testing::Test {
 protected:
  void SetUp() override {
    renderer = Renderer::CreateOffscreen(W, H);
    GameObject* eye = GameObject::Create("camera");
    eye->transform().SetLocalPosition({0, 0, -10});
    camera = eye->AddComponent<Camera>();
    // White is 255 away from kRed and kGreen in two channels, so a probe that hits no sprite
    // cannot pass for one.
    camera->backgroundColor = {1, 1, 1, 1};
  }

  Pixel Draw(Vec3 probe) {
    driver.Step(1.0 / 60);
    RenderPipeline::RenderCameras(*renderer);
    Vec3 s = camera->WorldToScreenPoint(probe);
    // Screen y grows upward but ReadPixel counts rows from the top, hence the flip; the probe must
    // land inside the output.
    return renderer->ReadPixel(static_cast<int>(s.x), static_cast<int>(H - s.y));
  }

  FrameDriver driver;
  std::unique_ptr<Renderer> renderer;
  Camera* camera = nullptr;
};

}  // namespace

TEST_F(RenderComponents, SpriteRendererDrawsAtItsTransformAndFollowsIt) {
  GameObject* parent = GameObject::Create("parent");
  parent->transform().SetLocalPosition({2, 0, 0});
  GameObject* child = GameObject::Create("child", &parent->transform());
  child->transform().SetLocalPosition({1, 1, 0});
  auto* sr = child->AddComponent<SpriteRenderer>();
  sr->sprite = Square(kRed, 1);

  // Parent (2, 0, 0) plus child (1, 1, 0) gives (3, 1, 0). The square spans x from 2.5 to 3.5, so
  // the origin shows background.
  EXPECT_TRUE(IsColour(Draw({3, 1, 0}), kRed));
  EXPECT_TRUE(IsColour(Draw({0, 0, 0}), {255, 255, 255, 255}));

  // Moving the parent moves the picture.
  parent->transform().SetLocalPosition({-3, 0, 0});
  EXPECT_TRUE(IsColour(Draw({-2, 1, 0}), kRed));
  EXPECT_FALSE(IsColour(Draw({3, 1, 0}), kRed));

  // Its bounds follow too: 1 x 1 unit around (-2, 1, 0).
  EXPECT_NEAR(sr->boundsMin().x, -2.5f, 1e-4);
  EXPECT_NEAR(sr->boundsMax().y, 1.5f, 1e-4);

  // An inactive parent hides it; a transparent colour too.
  parent->SetActive(false);
  EXPECT_FALSE(IsColour(Draw({-2, 1, 0}), kRed));
  parent->SetActive(true);
  // Red must be back here, or the miss after the colour change would prove nothing about alpha.
  EXPECT_TRUE(IsColour(Draw({-2, 1, 0}), kRed));
  sr->color = {1, 1, 1, 0};
  EXPECT_FALSE(IsColour(Draw({-2, 1, 0}), kRed));
}

TEST_F(RenderComponents, SortingLayersOrdersAndCullingMask) {
  GameObject* a = GameObject::Create("a");
  auto* back = a->AddComponent<SpriteRenderer>();
  back->sprite = Square(kRed, 2);
  back->SetSortingLayerName("Foreground");
  GameObject* b = GameObject::Create("b");
  auto* front = b->AddComponent<SpriteRenderer>();
  front->sprite = Square(kGreen, 2);
  front->SetSortingLayerName("Letterbox");
  // Even a negative order leaves this sprite in front, because the sorting layer is compared
  // before the order.
  front->SetSortingOrder(-5);
  EXPECT_EQ(front->sortingLayerName(), "Letterbox");
  EXPECT_TRUE(IsColour(Draw({0, 0, 0}), kGreen));

  // The camera leaves out layer 3: only the red one stays.
  b->SetLayer(3);
  // The object's layer is separate from its sorting layer. Clearing bit 3 alone drops b and keeps
  // a.
  camera->cullingMask = ~Layers::Mask(3);
  EXPECT_TRUE(IsColour(Draw({0, 0, 0}), kRed));
}

TEST_F(RenderComponents, CameraWithATargetTextureAndMeshRenderer) {
  auto target = renderer->CreateRenderTexture(64, 64, "inset");
  ASSERT_TRUE(target);
  GameObject* insetEye = GameObject::Create("inset camera");
  // At x = 100 the quad at the origin is far out of view, so this camera's picture is just its
  // green background.
  insetEye->transform().SetLocalPosition({100, 0, -10});
  auto* inset = insetEye->AddComponent<Camera>();
  inset->targetTexture = target;
  inset->depth = -1;  // draws first, so the main camera can show its picture
  inset->backgroundColor = {0, 1, 0, 1};

  GameObject* screen = GameObject::Create("screen");
  auto* mr = screen->AddComponent<MeshRenderer>();
  mr->mesh = std::make_shared<Mesh>();
  mr->mesh->vertices = {{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}};
  mr->mesh->uv = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
  mr->mesh->triangles = {0, 1, 2, 0, 2, 3};
  mr->texture = target;

  EXPECT_EQ(inset->pixelWidth(), 64);
  EXPECT_EQ(Camera::main(), camera);
  EXPECT_TRUE(IsColour(Draw({0, 0, 0}), kGreen));
}

TEST(RenderEngine, TheFrameDrawsCamerasInItsRenderStage) {
  Engine engine;
  EngineConfig config;
  config.width = W;
  config.height = H;
  ASSERT_TRUE(engine.Init(config));
  GameObject* eye = GameObject::Create("camera");
  eye->transform().SetLocalPosition({0, 0, -10});
  auto* camera = eye->AddComponent<Camera>();
  GameObject* thing = GameObject::Create("thing");
  thing->AddComponent<SpriteRenderer>()->sprite = Square(kRed, 2);
  ASSERT_NE(RenderPipeline::renderer(), nullptr);
  EXPECT_TRUE(RenderPipeline::renderer()->isSoftware());

  Pixel seen;
  // Order 100 puts the sampling after the cameras have drawn. The handler writes through a
  // reference and runs again in the second Step, so seen must outlive both.
  engine.AddStageHandler(
      FrameStage::Render, [&] { seen = RenderPipeline::renderer()->ReadPixel(W / 2, H / 2); }, 100);
  FrameDriver(engine).Step(1.0 / 60);
  EXPECT_TRUE(IsColour(seen, kRed));
  EXPECT_EQ(camera->pixelWidth(), W);

  // Shutting down leaves textures that outlive the SDL renderer harmless.
  auto keep = Square(kGreen, 1);
  thing->GetComponent<SpriteRenderer>()->sprite = keep;
  FrameDriver(engine).Step(1.0 / 60);
  // The order matters: keep is drawn once, then the engine shuts down, and only then is this
  // test's reference dropped.
  engine.Shutdown();
  keep.reset();
}
