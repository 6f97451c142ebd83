// Scenario runs draw only the frames they look at. A frame drawn after many undrawn ones must show
// what a player would see then, also where the world's picture is kept from an earlier frame
// because the World clock stands still (the options over the title).

#include "support/ScenarioFixture.h"

namespace scenario {
namespace {

class UndrawnFrames : public GameScenario {
 protected:
  // How many of a grid of screen points are black, the colour of a world picture never drawn.
  int BlackPoints(int& total) {
    engine::Renderer* renderer = engine::RenderPipeline::renderer();
    int black = 0;
    total = 0;
    for (int y = 20; y < kHeight; y += 40)
      for (int x = 20; x < kWidth; x += 40) {
        const engine::Pixel p = renderer->ReadPixel(x, y);
        ++total;
        if (p.r < 8 && p.g < 8 && p.b < 8) ++black;
      }
    return black;
  }
};

TEST_F(UndrawnFrames, APictureOverAStillWorldShowsTheWorld) {
  ASSERT_FALSE(engine->drawsFrames()) << "scenario frames are not drawn unless looked at";
  ReachTitle();
  Key("O");
  ASSERT_TRUE(RunUntil([&] { return Top() == "options"; }, 120)) << Stack();
  Frames(60);
  DrawFrame();
  int total = 0;
  const int black = BlackPoints(total);
  EXPECT_LT(black, total / 10) << black << " of " << total << " points are black";
  EXPECT_FALSE(engine->drawsFrames());
}

}  // namespace
}  // namespace scenario
