// A headless picture of the town street after its load, with probes on the ground, the horizon,
// the left wall and the sky above.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/render/Camera.h"
#include "engine/PictureDump.h"
#include "engine/render/RenderPipeline.h"
#include "engine/render/Renderer.h"
#include "world/WaaTestFixture.h"

using namespace waatest;
using engine::Vec3;

namespace {

// Probe turns world points into pixels for this size, so the renderer has to be created with the
// same two numbers.
constexpr int W = 1280, H = 720;

class WaaPicture : public WaaFixture {
 protected:
  void TearDown() override {
    // The renderer goes first, while the world set up by the base fixture still exists.
    renderer.reset();
    WaaFixture::TearDown();
  }
  engine::Pixel Probe(Vec3 world) {
    Vec3 s = waa->worldCamera->WorldToScreenPoint(world);
    EXPECT_GT(s.z, 0) << "in front of the camera";
    // Screen y grows upwards and pixel rows grow downwards, so a point at y 700 is read from row
    // 720 - 700 = 20.
    int x = static_cast<int>(s.x), y = static_cast<int>(H - s.y);
    EXPECT_TRUE(x >= 0 && x < W && y >= 0 && y < H) << x << "," << y;
    // A failed range check does not stop the test, so the clamp keeps the read inside the picture.
    return renderer->ReadPixel(std::clamp(x, 0, W - 1), std::clamp(y, 0, H - 1));
  }
  // Each colour channel may differ by the tolerance on its own. Alpha is not compared.
  static bool Near(engine::Pixel p, int r, int g, int b, int tol = 24) {
    return std::abs(p.r - r) <= tol && std::abs(p.g - g) <= tol && std::abs(p.b - b) <= tol;
  }
  static std::string Show(engine::Pixel p) {
    return std::to_string(p.r) + "," + std::to_string(p.g) + "," + std::to_string(p.b) + "," + std::to_string(p.a);
  }
  std::unique_ptr<engine::Renderer> renderer;
};

TEST_F(WaaPicture, TheTownStreetShowsGroundHorizonWallAndSky) {
  renderer = engine::Renderer::CreateOffscreen(W, H);
  ASSERT_NE(renderer, nullptr);
  engine::RenderPipeline::RenderCameras(*renderer);  // the screen size the load measures
  player.pos = {300, 0, 180};
  Request("cinder_flats");
  FramesUntilLoaded();
  Frames(2);  // depth sorting settles the layers
  ASSERT_NE(waa->worldCamera.get(), nullptr);
  engine::RenderPipeline::RenderCameras(*renderer);

  // Writes the picture to the path in the variable, if set. The probes below run either way.
  if (const char* dump = std::getenv("GULCH_DUMP_PICTURE")) picturedump::DumpPicture(*renderer, W, H, dump);

  engine::Pixel ground = Probe({520, 0, 110});
  EXPECT_TRUE(Near(ground, 0xd8, 0xb9, 0x8a)) << "ground " << Show(ground);
  engine::Pixel horizon = Probe({600, 8, 384});
  EXPECT_TRUE(Near(horizon, 0xa8, 0x8a, 0x62)) << "horizon " << Show(horizon);
  engine::Pixel wall = Probe({0, 20, 225});
  EXPECT_TRUE(Near(wall, 0x7a, 0x52, 0x30)) << "left wall " << Show(wall);
  // Read directly by pixel, in the middle column near the top.
  engine::Pixel sky = renderer->ReadPixel(W / 2, 8);
  EXPECT_TRUE(Near(sky, 237, 222, 189)) << "sky " << Show(sky);
}

}  // namespace
