// The SDL display service on the headless driver: displays and modes as SDL reports them, the
// modes in ascending order, the window's size and its change, and the vertical-sync count.

#include <gtest/gtest.h>

#include <tuple>

#include "engine/Engine.h"
#include "engine/platform/Display.h"

// Takes the display singleton through one engine's life: the queries tried before Init give zero
// or nothing, and after it they describe a 1280 by 720 window that later calls change. The steps
// share that window, so their order matters.
TEST(PlatformDisplay, ReportsModesInAscendingOrderAndResizesTheWindow) {
  engine::Display& display = engine::Display::Instance();
  EXPECT_EQ(display.DisplayCount(), 0) << "no video before the engine starts";
  EXPECT_TRUE(display.Resolutions().empty());
  EXPECT_EQ(display.ScreenWidth(), 0);

  engine::Engine engine;
  ASSERT_TRUE(engine.Init(engine::EngineConfig{}));
  ASSERT_GE(display.DisplayCount(), 1);
  int w = 0, h = 0;
  display.SystemSize(0, w, h);
  EXPECT_GT(w, 0);
  EXPECT_GT(h, 0);
  // The count is one past the last index. w still holds a positive width, so 0 shows that the call
  // overwrites it.
  display.SystemSize(display.DisplayCount(), w, h);
  EXPECT_EQ(w, 0) << "an index outside the displays";
  std::vector<engine::Resolution> modes = display.Resolutions();
  // std::tie compares width first, then height, then refresh rate. Equal neighbours pass, as does
  // an empty list.
  for (size_t i = 1; i < modes.size(); ++i)
    EXPECT_LE(std::tie(modes[i - 1].width, modes[i - 1].height, modes[i - 1].refreshRate),
              std::tie(modes[i].width, modes[i].height, modes[i].refreshRate));

  EXPECT_EQ(display.ScreenWidth(), 1280);
  EXPECT_EQ(display.ScreenHeight(), 720);
  EXPECT_FALSE(display.FullScreen());
  display.SetResolution(800, 600, false, 0);
  EXPECT_EQ(display.ScreenWidth(), 800);
  EXPECT_EQ(display.ScreenHeight(), 600);
  display.SetResolution(0, 600, false, 0);  // refused
  EXPECT_EQ(display.ScreenWidth(), 800);

  display.SetVSyncCount(2);
  EXPECT_EQ(display.VSyncCount(), 2);
  // Negative counts become 0.
  display.SetVSyncCount(-3);
  EXPECT_EQ(display.VSyncCount(), 0);
  display.SetVSyncCount(1);
  EXPECT_EQ(display.VSyncCount(), 1);
  EXPECT_FALSE(engine.presentWaits()) << "the headless driver has no screen to wait for: the engine paces";
  EXPECT_TRUE(display.QualityNames().empty()) << "the renderer has no quality levels";
  engine.Shutdown();
}
