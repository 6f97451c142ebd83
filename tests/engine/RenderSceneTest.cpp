// The software renderer draws a small world scene (sprites on layers with orders, a tilted
// textured quad, a mesh, a render target) and pixel probes find each where it belongs.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/PixelChecks.h"
#include "engine/render/Renderer.h"
#include "engine/render/SortingLayer.h"

using namespace engine;

namespace {

constexpr int W = 320;
constexpr int H = 240;

std::shared_ptr<Texture> Solid(Pixel p, int w = 4, int h = 4) {
  return Texture::FromPixels(w, h, std::vector<Pixel>(static_cast<std::size_t>(w) * h, p), "solid");
}

const Pixel kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255}, kBlue{0, 0, 255, 255}, kYellow{255, 255, 0, 255};
const Pixel kPaper{240, 230, 210, 255};

// A square sprite of `units` world units, centred on its pivot.
std::shared_ptr<Sprite> Square(Pixel colour, float units) {
  return Sprite::Create(Solid(colour), {0, 0, 4, 4}, {0.5f, 0.5f}, 4.0f / units);
}

bool Near(Pixel a, Pixel b, int tolerance = 8) { return pixelcheck::Near(a, b, tolerance); }

std::string Show(Pixel p) { return pixelcheck::Rgba(p); }

class RenderScene : public ::testing::Test {
 protected:
  void SetUp() override {
    renderer = Renderer::CreateOffscreen(W, H);
    ASSERT_TRUE(renderer->isValid());
    ASSERT_TRUE(renderer->isSoftware());
    camera.SetPixelSize(W, H);
    // Ten units back from the plane z = 0, looking straight ahead: at z = 0 one unit is
    // (H / 2) / tan(30 deg) / 10 = 20.78 pixels.
    camera.SetPose({0, 0, -10}, {0, 0, 0});
    renderer->Clear(render::FromBytes(kPaper.r, kPaper.g, kPaper.b));
  }

  // The pixel where a world point lands.
  Pixel At(Vec3 world) {
    Vec3 s = camera.WorldToScreenPoint(world);
    return renderer->ReadPixel(static_cast<int>(s.x), static_cast<int>(H - s.y));
  }

  void Sprite(const std::shared_ptr<engine::Sprite>& sprite, Vec3 at, const char* layer, int order,
              Color colour = render::kWhite) {
    renderer->SubmitSprite(*sprite, render::TRS(at, {0, 0, 0}), colour, SortingLayer::NameToID(layer), order);
  }

  std::unique_ptr<Renderer> renderer;
  CameraView camera;
};

}  // namespace

TEST_F(RenderScene, LayersThenOrdersDecideWhatIsInFront) {
  struct Case {
    const char* what;
    Pixel back;
    const char* backLayer;
    int backOrder;
    Pixel front;
    const char* frontLayer;
    int frontOrder;
    float x;
  };
  // Each pair is submitted front first, so only sorting can put the back one behind.
  const Case cases[] = {
      {"higher order on one layer", kRed, "Elements", 5, kGreen, "Elements", 10, -4},
      {"later layer beats a higher order", kBlue, "Elements", 1000, kYellow, "Foreground", -1000, 0},
      {"background under terrain", kGreen, "Background", 0, kRed, "Terrain", 0, 4},
  };
  for (const auto& c : cases) {
    Sprite(Square(c.front, 2), {c.x, 0, 0}, c.frontLayer, c.frontOrder);
    Sprite(Square(c.back, 2), {c.x, 0, 0}, c.backLayer, c.backOrder);
  }
  RenderStats stats = renderer->RenderWorld(camera);
  EXPECT_EQ(stats.items, 6);
  for (const auto& c : cases) EXPECT_TRUE(Near(At({c.x, 0, 0}), c.front)) << c.what << " " << Show(At({c.x, 0, 0}));
  EXPECT_TRUE(Near(At({0, 3, 0}), kPaper));
}

TEST_F(RenderScene, SameLayerAndOrderDrawsFarThingsFirst) {
  Sprite(Square(kRed, 2), {0, 0, 0}, "Elements", 0);
  Sprite(Square(kBlue, 4), {0, 0, 5}, "Elements", 0);  // further away, bigger, submitted last
  renderer->RenderWorld(camera);
  EXPECT_TRUE(Near(At({0, 0, 0}), kRed)) << Show(At({0, 0, 0}));
  EXPECT_TRUE(Near(At({1.7f, 0, 5}), kBlue));
}

TEST_F(RenderScene, PivotTintAndFlip) {
  // A 2 x 1 unit sprite with its pivot at the bottom-left corner, tinted half grey.
  auto wide = Sprite::Create(Solid(kYellow, 8, 4), {0, 0, 8, 4}, {0, 0}, 4);
  ASSERT_TRUE(wide);
  renderer->SubmitSprite(*wide, render::TRS({-3, -2, 0}, {0, 0, 0}), {0.5f, 0.5f, 0.5f, 1}, 0, 0);
  // The same sprite flipped in x extends to the left of its pivot.
  renderer->SubmitSprite(*wide, render::TRS({3, -2, 0}, {0, 0, 0}), render::kWhite, 0, 0, true);
  renderer->RenderWorld(camera);
  EXPECT_TRUE(Near(At({-2, -1.5f, 0}), {128, 128, 0, 255})) << Show(At({-2, -1.5f, 0}));
  EXPECT_TRUE(Near(At({-3.5f, -1.5f, 0}), kPaper));  // left of the pivot: nothing
  EXPECT_TRUE(Near(At({2, -1.5f, 0}), kYellow));
  EXPECT_TRUE(Near(At({3.5f, -1.5f, 0}), kPaper));
}

TEST_F(RenderScene, MirroredPicturesShowTheirSidesSwapped) {
  // quads.png: top rows red on the left and green on the right; bottom rows blue and white.
  auto tex = Texture::FromFile(GULCH_FIXTURES_DIR "/sprites/core/assets/assetbundleassets/sprites/quads.png");
  ASSERT_TRUE(tex);
  auto sprite = Sprite::Create(tex, {0, 0, 8, 4}, {0.5f, 0.5f}, 2);  // 4 x 2 units
  renderer->SubmitSprite(*sprite, render::TRS({-3, 0, 0}, {0, 0, 0}), render::kWhite, 0, 0);
  renderer->SubmitSprite(*sprite, render::TRS({3, 0, 0}, {0, 0, 0}), render::kWhite, 0, 0, true);
  renderer->SubmitSprite(*sprite, render::TRS({0, 3, 0}, {0, 0, 0}), render::kWhite, 0, 0, false, true);
  renderer->RenderWorld(camera);
  EXPECT_TRUE(Near(At({-4, 0.5f, 0}), kRed)) << Show(At({-4, 0.5f, 0}));
  EXPECT_TRUE(Near(At({-2, 0.5f, 0}), kGreen));
  EXPECT_TRUE(Near(At({2, 0.5f, 0}), kGreen)) << Show(At({2, 0.5f, 0}));
  EXPECT_TRUE(Near(At({4, 0.5f, 0}), kRed));
  EXPECT_TRUE(Near(At({-1, 2.5f, 0}), kRed)) << Show(At({-1, 2.5f, 0}));  // upside down: red below
  EXPECT_TRUE(Near(At({-1, 3.5f, 0}), kBlue)) << Show(At({-1, 3.5f, 0}));
}

TEST_F(RenderScene, TiltedFloorQuadIsDrawnInPerspective) {
  // A floor from z = 0 to z = 40 under a camera 4 units up: near half red, far half blue.
  camera.SetPose({0, 4, -6}, {10, 0, 0});
  auto tex = Texture::FromPixels(1, 2, {kBlue, kRed}, "floor");  // top row far, bottom row near
  WorldVertex floor[4] = {{{-20, 0, 0}, {0, 1}, render::kWhite},
                          {{20, 0, 0}, {1, 1}, render::kWhite},
                          {{20, 0, 40}, {1, 0}, render::kWhite},
                          {{-20, 0, 40}, {0, 0}, render::kWhite}};
  renderer->SubmitQuad(floor, tex, SortingLayer::NameToID("Terrain"), 0);
  RenderStats stats = renderer->RenderWorld(camera);
  EXPECT_GT(stats.triangles, 2);  // cut into pieces
  // z = 12 lies in the near half; an affine mapping of the whole quad would put it in the blue
  // half on screen (it projects above the screen midpoint of the quad's near and far edges).
  Vec3 nearEdge = camera.WorldToScreenPoint({0, 0, 0}), farEdge = camera.WorldToScreenPoint({0, 0, 40}),
       probe = camera.WorldToScreenPoint({0, 0, 12});
  ASSERT_GT(probe.y, (nearEdge.y + farEdge.y) / 2);
  EXPECT_TRUE(Near(At({0, 0, 12}), kRed)) << Show(At({0, 0, 12}));
  EXPECT_TRUE(Near(At({0, 0, 28}), kBlue)) << Show(At({0, 0, 28}));
  EXPECT_TRUE(Near(At({0, 6, 20}), kPaper));  // the sky above the horizon
}

TEST_F(RenderScene, EdgeOnAndBehindTheCameraDrawNothing) {
  auto sprite = Square(kRed, 4);
  // Turned 90 degrees about y: seen edge-on from straight ahead.
  renderer->SubmitSprite(*sprite, render::TRS({0, 0, 0}, {0, 90, 0}), render::kWhite, 0, 0);
  // Behind the camera.
  renderer->SubmitSprite(*sprite, render::TRS({0, 0, -20}, {0, 0, 0}), render::kWhite, 0, 0);
  RenderStats stats = renderer->RenderWorld(camera);
  EXPECT_EQ(stats.triangles, 0);
  EXPECT_EQ(stats.items, 0);
  EXPECT_TRUE(Near(At({0, 0, 0}), kPaper));
}

TEST_F(RenderScene, MeshWithVertexColours) {
  Mesh mesh;
  mesh.vertices = {{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}};
  mesh.colors = {render::kWhite, render::kWhite, render::kWhite, render::kWhite};
  mesh.triangles = {0, 1, 2, 0, 2, 3};
  renderer->SubmitMesh(mesh, render::TRS({-4, 2, 0}, {0, 0, 45}), nullptr, {0, 0.5f, 1, 1},
                       SortingLayer::NameToID("Elements"), 0);
  renderer->RenderWorld(camera);
  EXPECT_TRUE(Near(At({-4, 2, 0}), {0, 128, 255, 255})) << Show(At({-4, 2, 0}));
  // Turned 45 degrees: the corner (x + 0.9, y + 0.9) of the unturned square is now outside.
  EXPECT_TRUE(Near(At({-3.1f, 2.9f, 0}), kPaper));
  EXPECT_TRUE(Near(At({-2.7f, 2, 0}), {0, 128, 255, 255}));
}

TEST_F(RenderScene, RenderTargetDrawnBackIntoTheWorld) {
  auto target = renderer->CreateRenderTexture(64, 64, "world");
  ASSERT_TRUE(target);
  ASSERT_TRUE(renderer->SetRenderTarget(target));
  EXPECT_EQ(renderer->outputWidth(), 64);
  // A camera for the target: orthographic, 64 pixels showing 4 units.
  CameraView small;
  small.projection = CameraView::Projection::Orthographic;
  small.orthographicSize = 2;
  small.SetPixelSize(64, 64);
  small.SetPose({0, 0, -10}, {0, 0, 0});
  renderer->Clear(render::kClear);
  renderer->SubmitSprite(*Square(kGreen, 2), render::TRS({-1, 0, 0}, {0, 0, 0}), render::kWhite, 0, 0);
  renderer->RenderWorld(small);
  EXPECT_TRUE(Near(renderer->ReadPixel(16, 32), kGreen));
  EXPECT_EQ(renderer->ReadPixel(48, 32).a, 0);

  ASSERT_TRUE(renderer->SetRenderTarget(nullptr));
  EXPECT_EQ(renderer->outputWidth(), W);
  // Show the target as a 4 x 4 unit sprite at (3, 0): its left half green, its right half clear.
  auto shown = Sprite::Create(target, {0, 0, 64, 64}, {0.5f, 0.5f}, 16);
  ASSERT_TRUE(shown);
  renderer->SubmitSprite(*shown, render::TRS({3, 0, 0}, {0, 0, 0}), render::kWhite, 0, 0);
  renderer->RenderWorld(camera);
  EXPECT_TRUE(Near(At({2, 0, 0}), kGreen)) << Show(At({2, 0, 0}));
  EXPECT_TRUE(Near(At({4, 0, 0}), kPaper)) << Show(At({4, 0, 0}));

  // Direct drawing in pixels, over everything.
  renderer->FillRect({0, 0, 10, 10}, render::FromBytes(0, 0, 255));
  EXPECT_TRUE(Near(renderer->ReadPixel(5, 5), kBlue));
}

TEST_F(RenderScene, AddAndModulateBlendModes) {
  renderer->Clear(render::FromBytes(100, 100, 100));
  renderer->FillRect({0, 0, 10, 10}, render::FromBytes(100, 0, 0), BlendMode::Add);
  renderer->FillRect({20, 0, 10, 10}, render::FromBytes(128, 255, 0), BlendMode::Modulate);
  EXPECT_TRUE(Near(renderer->ReadPixel(5, 5), {200, 100, 100, 255})) << Show(renderer->ReadPixel(5, 5));
  EXPECT_TRUE(Near(renderer->ReadPixel(25, 5), {50, 100, 0, 255})) << Show(renderer->ReadPixel(25, 5));
}

TEST_F(RenderScene, OneFrameWithSpritesATiltedQuadAMeshAndARenderTarget) {
  // An inset picture drawn first into a render target: a green square on clear ground.
  auto inset = renderer->CreateRenderTexture(32, 32, "inset");
  ASSERT_TRUE(inset);
  CameraView insetCamera;
  insetCamera.projection = CameraView::Projection::Orthographic;
  insetCamera.orthographicSize = 1;
  insetCamera.SetPixelSize(32, 32);
  insetCamera.SetPose({0, 0, -5}, {0, 0, 0});
  ASSERT_TRUE(renderer->SetRenderTarget(inset));
  renderer->Clear(render::kClear);
  renderer->SubmitSprite(*Square(kGreen, 2), render::TRS({0, 0, 0}, {0, 0, 0}), render::kWhite, 0, 0);
  renderer->RenderWorld(insetCamera);
  ASSERT_TRUE(renderer->SetRenderTarget(nullptr));

  // The world, seen from a little above: a floor tilted away, sprites on layers, a mesh and the
  // inset shown as a sprite.
  camera.SetPose({0, 2, -10}, {5, 0, 0});
  WorldVertex floor[4] = {{{-12, -3, -2}, {0, 1}, render::kWhite},
                          {{12, -3, -2}, {1, 1}, render::kWhite},
                          {{12, -3, 30}, {1, 0}, render::kWhite},
                          {{-12, -3, 30}, {0, 0}, render::kWhite}};
  renderer->SubmitQuad(floor, Solid(kYellow), SortingLayer::NameToID("Terrain"), 600);
  Sprite(Square(kRed, 2), {-4, 0, 0}, "Elements", 2);
  Sprite(Square(kBlue, 2), {-4, 0, 0}, "Elements", 1);  // under the red one
  Sprite(Square(kBlue, 1), {0, 1, 0}, "Foreground", 0);
  Mesh tri;
  tri.vertices = {{-1, -1, 0}, {1, -1, 0}, {0, 1, 0}};
  tri.triangles = {0, 1, 2};
  renderer->SubmitMesh(tri, render::TRS({4, 0, 0}, {0, 0, 0}), nullptr, {1, 0, 1, 1},
                       SortingLayer::NameToID("Elements"), 0);
  renderer->SubmitSprite(*Sprite::Create(inset, {0, 0, 32, 32}, {0.5f, 0.5f}, 16), render::TRS({0, -1.5f, 0}, {0, 0, 0}),
                         render::kWhite, SortingLayer::NameToID("Elements"), 0);
  RenderStats stats = renderer->RenderWorld(camera);
  EXPECT_EQ(stats.items, 6);

  EXPECT_TRUE(Near(At({-4, 0, 0}), kRed)) << Show(At({-4, 0, 0}));
  EXPECT_TRUE(Near(At({0, 1, 0}), kBlue)) << Show(At({0, 1, 0}));
  EXPECT_TRUE(Near(At({4, -0.5f, 0}), {255, 0, 255, 255})) << Show(At({4, -0.5f, 0}));
  EXPECT_TRUE(Near(At({0, -1.5f, 0}), kGreen)) << Show(At({0, -1.5f, 0}));
  EXPECT_TRUE(Near(At({-7, -3, 3}), kYellow)) << Show(At({-7, -3, 3}));  // the floor, off to the side
  EXPECT_TRUE(Near(At({-6, 4, 0}), kPaper)) << Show(At({-6, 4, 0}));      // nothing up there
}

TEST_F(RenderScene, OpaquePicturesReplaceAndFadedOnesStillBlend) {
  renderer->Clear(render::FromBytes(0, 0, 0));
  auto red = Solid(kRed);
  ASSERT_TRUE(red->isOpaque());
  renderer->DrawTexture(*red, {}, {0, 0, 10, 10});
  renderer->DrawTexture(*red, {}, {20, 0, 10, 10}, {1, 1, 1, 0.5f});
  EXPECT_TRUE(Near(renderer->ReadPixel(5, 5), kRed));
  EXPECT_TRUE(Near(renderer->ReadPixel(25, 5), {128, 0, 0, 255})) << Show(renderer->ReadPixel(25, 5));
}

TEST_F(RenderScene, TextureCoordinatesJustOutsideTheTextureStillDraw) {
  // Interpolation leaves coordinates like -1e-7 or 1.0000001; SDL would refuse the whole call.
  auto tex = Solid(kBlue);
  std::vector<ScreenVertex> tri{{10, 10, render::kWhite, -1e-7f, 0}, {60, 10, render::kWhite, 1.0000001f, 0},
                                {10, 60, render::kWhite, 0, 1.0000001f}};
  renderer->DrawTriangles(tex.get(), tri);
  EXPECT_TRUE(Near(renderer->ReadPixel(20, 20), kBlue)) << Show(renderer->ReadPixel(20, 20));
}

TEST(RenderTexture, TightSpritesTrimTheirMeshToTheVisiblePixels) {
  // 8 x 8, visible only in columns 2..5 and rows 1..2 from the top.
  std::vector<Pixel> px(64);
  for (int y = 1; y <= 2; ++y)
    for (int x = 2; x <= 5; ++x) px[static_cast<std::size_t>(y) * 8 + x] = {0, 0, 0, 255};
  auto tex = Texture::FromPixels(8, 8, px, "trim");
  auto tight = Sprite::Create(tex, {0, 0, 8, 8}, {0.5f, 0}, 1, SpriteMeshType::Tight);
  auto full = Sprite::Create(tex, {0, 0, 8, 8}, {0.5f, 0}, 1, SpriteMeshType::FullRect);
  ASSERT_TRUE(tight && full);
  EXPECT_EQ(tight->meshRect(), (Rect{2, 5, 4, 2}));  // from the bottom: rows 5..6
  EXPECT_EQ(tight->vertices()[0], (Vec2{-2, 5}));
  EXPECT_EQ(tight->vertices()[2], (Vec2{2, 7}));
  EXPECT_EQ(tight->uv()[0], (Vec2{0.25f, 0.375f}));
  EXPECT_EQ(full->vertices()[0], (Vec2{-4, 0}));
  // The bounds stay the whole rectangle either way.
  EXPECT_EQ(tight->boundsMin(), full->boundsMin());
  // Nothing visible: no mesh at all.
  auto blank = Sprite::Create(Texture::FromPixels(2, 2, std::vector<Pixel>(4), "blank"), {0, 0, 2, 2}, {0, 0}, 1);
  ASSERT_TRUE(blank);
  EXPECT_TRUE(blank->vertices().empty());
  EXPECT_TRUE(blank->triangles().empty());
}

TEST(RenderTexture, PngAndSvgPicturesDecode) {
  auto png = Texture::FromFile(GULCH_FIXTURES_DIR "/sprites/core/assets/assetbundleassets/sprites/quads.png");
  ASSERT_TRUE(png);
  EXPECT_EQ(png->width(), 8);
  EXPECT_EQ(png->height(), 4);
  EXPECT_EQ(png->GetPixel(0, 0), (Pixel{255, 0, 0, 255}));
  EXPECT_EQ(png->GetPixel(7, 3), (Pixel{255, 255, 255, 255}));
  EXPECT_TRUE(png->isOpaque());
  auto smoke = Texture::FromFile(GULCH_FIXTURES_DIR "/sprites/core/assets/assetbundleassets/sprites/ph_smoke.png");
  ASSERT_TRUE(smoke);
  EXPECT_FALSE(smoke->isOpaque());
  auto svg = Texture::FromFile(GULCH_FIXTURES_DIR "/sprites/core/assets/assetbundleassets/sprites/door.svg");
  ASSERT_TRUE(svg);
  EXPECT_EQ(svg->width(), 20);
  EXPECT_EQ(svg->height(), 40);
  EXPECT_EQ(svg->GetPixel(10, 20).a, 255);
  // Garbage is refused with a message, not a crash.
  const char junk[] = "not a picture";
  EXPECT_FALSE(Texture::FromMemory(junk, sizeof junk, "junk"));
  EXPECT_FALSE(Texture::FromMemory(nullptr, 0, "empty"));
}

TEST(RenderTexture, SpriteRegionPivotAndScale) {
  auto tex = Texture::FromFile(GULCH_FIXTURES_DIR "/sprites/core/assets/assetbundleassets/sprites/quads.png");
  ASSERT_TRUE(tex);
  // The top-left quarter (red), in texture pixels measured from the bottom.
  auto red = Sprite::Create(tex, {0, 2, 4, 2}, {0.5f, 0}, 2);
  ASSERT_TRUE(red);
  EXPECT_EQ(red->pivot(), (Vec2{2, 0}));
  EXPECT_EQ(red->boundsMin(), (Vec2{-1, 0}));
  EXPECT_EQ(red->boundsMax(), (Vec2{1, 1}));
  auto uv = red->uv();
  EXPECT_EQ(uv[0], (Vec2{0, 0.5f}));  // lower-left corner is halfway down the texture
  EXPECT_EQ(uv[2], (Vec2{0.5f, 0}));
  EXPECT_FALSE(Sprite::Create(tex, {0, 0, 9, 4}, {0, 0}, 1));  // leaves the texture
  EXPECT_FALSE(Sprite::Create(tex, {0, 0, 4, 4}, {0, 0}, 0));  // no scale
}
