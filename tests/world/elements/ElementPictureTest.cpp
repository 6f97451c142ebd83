// A headless picture of the town street with its elements: the barrel on the floor and the store
// door at the foot of the back wall are drawn where their records put them, over the ground and
// the wall behind them.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "engine/render/Camera.h"
#include "engine/render/RenderPipeline.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteRenderer.h"
#include "world/WaaTestFixture.h"
#include "world/elements/Element.h"
#include "world/elements/ElementComponents.h"

namespace {

constexpr int W = 1280, H = 720;

class ElementPicture : public waatest::WaaFixture {
 protected:
  void TearDown() override {
    renderer.reset();
    WaaFixture::TearDown();
  }
  engine::Pixel Probe(engine::Vec3 world) {
    engine::Vec3 s = waa->worldCamera->WorldToScreenPoint(world);
    int x = static_cast<int>(s.x), y = static_cast<int>(H - s.y);
    EXPECT_TRUE(x >= 0 && x < W && y >= 0 && y < H) << x << "," << y;
    return renderer->ReadPixel(std::clamp(x, 0, W - 1), std::clamp(y, 0, H - 1));
  }
  static bool White(engine::Pixel p) { return p.r > 240 && p.g > 240 && p.b > 240; }
  std::unique_ptr<engine::Renderer> renderer;
};

TEST_F(ElementPicture, TheBarrelAndTheStoreDoorAreDrawnWhereTheirRecordsSay) {
  RegisterElementComponents();
  renderer = engine::Renderer::CreateOffscreen(W, H);
  ASSERT_NE(renderer, nullptr);
  engine::RenderPipeline::RenderCameras(*renderer);
  player.pos = {300, 0, 180};
  Request("cinder_flats");
  FramesUntilLoaded();
  Frames(2);
  ASSERT_NE(waa->worldCamera.get(), nullptr);
  engine::RenderPipeline::RenderCameras(*renderer);

  // The middle of each element's picture, found from its extents and its visual's placement.
  for (const char* id : {"barrel", "store_door"}) {
    Element* e = waa->ElementForId(id);
    ASSERT_NE(e, nullptr) << id;
    ASSERT_NE(e->visual(), nullptr) << id;
    engine::Transform& vis = e->visual()->transform();
    // The middle of the sprite, on its plane.
    const auto& sprite = *e->visual()->GetComponent<engine::SpriteRenderer>()->sprite;
    const float h = sprite.rect().height / sprite.pixelsPerUnit();
    engine::Vec3 p = vis.TransformPoint({e->width / 2, h * 0.45f, 0});
    engine::Pixel px = Probe(p);
    EXPECT_TRUE(White(px)) << id << " " << int(px.r) << "," << int(px.g) << "," << int(px.b) << " w " << e->width;
    // Beside it, the ground or wall shows.
    engine::Vec3 beside = vis.TransformPoint({e->width + 30, h * 0.45f, 0});
    EXPECT_FALSE(White(Probe(beside))) << id;
  }
}

}  // namespace
