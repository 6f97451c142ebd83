// The engine starts headless, runs frames through the frame driver and shuts down cleanly; it
// refuses to run invisibly when SDL finds no display, and keeps the first failing exit status.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"

TEST(Engine, RunsTenHeadlessFramesAndShutsDown) {
  engine::Engine engine;
  ASSERT_TRUE(engine.Init(engine::EngineConfig{}));
  EXPECT_EQ(engine.videoDriver(), "dummy");
  EXPECT_TRUE(engine.usesSoftwareRenderer());
  EXPECT_EQ(engine::Engine::instance, &engine);

  engine::FrameDriver driver(engine);
  driver.Run(10, 1.0 / 60.0);
  EXPECT_EQ(engine.frameCount(), 10);
  EXPECT_FALSE(engine.quitRequested());

  engine.Shutdown();
  EXPECT_FALSE(engine.isRunning());
  EXPECT_EQ(engine::Engine::instance, nullptr);
}

TEST(Engine, CanStartAgainAfterShutdown) {
  engine::Engine engine;
  ASSERT_TRUE(engine.Init(engine::EngineConfig{}));
  engine.Shutdown();
  ASSERT_TRUE(engine.Init(engine::EngineConfig{}));
  engine::FrameDriver(engine).Step(0.016);
  EXPECT_EQ(engine.frameCount(), 1);
}

// Frames that are not drawn still run their Render stage, but neither the screen nor a render
// texture changes; turned back on, the next frame draws as before.
TEST(Engine, FramesThatAreNotDrawnRunEveryStageButLeaveThePixels) {
  engine::Engine engine;
  ASSERT_TRUE(engine.Init(engine::EngineConfig{}));
  engine::Renderer renderer(engine);
  std::shared_ptr<engine::Texture> target = renderer.CreateRenderTexture(8, 8, "target");
  ASSERT_TRUE(target);
  engine::Color fill{1, 0, 0, 1};
  int renders = 0;
  engine.AddStageHandler(engine::FrameStage::Render, [&] {
    ++renders;
    renderer.SetRenderTarget(target);
    renderer.Clear(fill);
    renderer.SetRenderTarget(nullptr);
    renderer.FillRect({0, 0, 16, 16}, fill, engine::BlendMode::None);
  });
  auto screen = [&] { return renderer.ReadPixel(4, 4); };
  auto inTarget = [&] {
    renderer.SetRenderTarget(target);
    engine::Pixel p = renderer.ReadPixel(4, 4);
    renderer.SetRenderTarget(nullptr);
    return p;
  };
  engine::FrameDriver driver(engine);
  driver.Step(1.0 / 60);  // red everywhere
  ASSERT_EQ(screen().r, 255);
  ASSERT_EQ(inTarget().r, 255);

  struct Step {
    const char* what;
    bool draws;
    engine::Color fill;
    int red;  // what the screen and the texture hold after the frame
  };
  const Step steps[] = {
      {"an undrawn frame keeps the last picture", false, {0, 0, 1, 1}, 255},
      {"another undrawn frame, too", false, {0, 1, 0, 1}, 255},
      {"drawing again paints at once", true, {0, 0, 1, 1}, 0},
  };
  for (const Step& step : steps) {
    fill = step.fill;
    engine.SetDrawsFrames(step.draws);
    const int before = renders;
    driver.Step(1.0 / 60);
    EXPECT_EQ(renders, before + 1) << step.what;
    EXPECT_EQ(screen().r, step.red) << step.what;
    EXPECT_EQ(inTarget().r, step.red) << step.what;
  }
  EXPECT_TRUE(engine.drawsFrames());
}

// A frame told not to draw runs its logic but no drawing stage, keeps the window's picture, and
// only that frame: the next one draws again.
TEST(Engine, AFrameToldNotToDrawKeepsThePictureForThatFrameOnly) {
  engine::Engine engine;
  ASSERT_TRUE(engine.Init(engine::EngineConfig{}));
  engine::Renderer renderer(engine);
  engine::Color fill{1, 0, 0, 1};
  int renders = 0, updates = 0;
  engine.AddStageHandler(engine::FrameStage::PostLateUpdate, [&] { ++updates; });
  engine.AddStageHandler(engine::FrameStage::Render, [&] {
    ++renders;
    renderer.FillRect({0, 0, 16, 16}, fill, engine::BlendMode::None);
  });
  engine::FrameDriver driver(engine);
  driver.Step(1.0 / 60);  // red
  ASSERT_EQ(renderer.ReadPixel(4, 4).r, 255);

  struct Step {
    const char* what;
    bool skip;
    engine::Color fill;
    int red, renders;  // the screen's red after the frame, the drawing stages run so far
  };
  const Step steps[] = {
      {"a skipped frame keeps the red picture", true, {0, 0, 1, 1}, 255, 1},
      {"the next frame draws blue again", false, {0, 0, 1, 1}, 0, 2},
      {"and skipping is asked for each frame anew", false, {1, 0, 0, 1}, 255, 3},
  };
  for (const Step& step : steps) {
    fill = step.fill;
    const int before = updates;
    if (step.skip) engine.SkipDrawingThisFrame();
    driver.Step(1.0 / 60);
    EXPECT_EQ(updates, before + 1) << step.what;
    EXPECT_EQ(renders, step.renders) << step.what;
    EXPECT_EQ(renderer.ReadPixel(4, 4).r, step.red) << step.what;
  }
  EXPECT_TRUE(engine.drawsFrames());
}

// An OpenGL library that draws on the processor costs several cores at 60 frames a second: the
// loop is paced at 30 there, and at 60 on a graphics card or SDL's own software renderer.
TEST(Engine, FramesArePacedAt30WhereOpenGlDrawsOnTheProcessor) {
  struct Case {
    const char* glRenderer;
    double fps;
  };
  const Case cases[] = {
      {"llvmpipe (LLVM 15.0.6, 256 bits)", 30},
      {"softpipe", 30},
      {"Software Rasterizer", 30},
      {"Google SwiftShader", 30},
      {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", 60},
      {"NVIDIA GeForce RTX 3060/PCIe/SSE2", 60},
      {"AMD Radeon RX 6600 (radeonsi, navi23, LLVM 15.0.6, DRM 3.49, 6.1.0-13-amd64)", 60},
      {"", 60},  // not an OpenGL renderer
  };
  for (const Case& c : cases) {
    EXPECT_EQ(engine::Engine::FrameRateFor(c.glRenderer), c.fps) << c.glRenderer;
    EXPECT_EQ(engine::Engine::FIsSoftwareRasterizer(c.glRenderer), c.fps == 30) << c.glRenderer;
  }
  engine::Engine headless;
  ASSERT_TRUE(headless.Init(engine::EngineConfig{}));
  EXPECT_EQ(headless.rasterizerName(), "") << "SDL's software renderer draws without OpenGL";
  EXPECT_EQ(headless.frameRate(), 60);
}

TEST(Engine, OnlyAHeadlessDriverThatNobodyAskedForMeansNoDisplay) {
  struct Case {
    const char* requested;
    const char* chosen;
    bool noDisplay;
  } cases[] = {
      {"", "offscreen", true},  {"", "dummy", true},           {"", "x11", false},   {"", "wayland", false},
      {"", "KMSDRM", false},    {"offscreen", "offscreen", false}, {"dummy", "dummy", false},
      {"x11", "x11", false},    {"", "", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(engine::Engine::FIsUnaskedHeadless(c.requested, c.chosen), c.noDisplay)
        << "[" << c.requested << "] -> [" << c.chosen << "]";
}

TEST(Engine, WithoutADisplayAndNoDriverAskedForInitRefusesAndSaysWhy) {
  if (std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY")) GTEST_SKIP() << "this machine has a display";
  const std::string asked = std::getenv("SDL_VIDEODRIVER") ? std::getenv("SDL_VIDEODRIVER") : "";
  unsetenv("SDL_VIDEODRIVER");
  std::vector<std::string> errors;
  auto previous = engine::Log::SetSink([&](engine::LogLevel level, std::string_view text) {
    if (level == engine::LogLevel::Error) errors.emplace_back(text);
  });
  engine::Engine engine;
  const bool started = engine.Init(engine::EngineConfig{});
  engine::Log::SetSink(previous);
  if (!asked.empty()) setenv("SDL_VIDEODRIVER", asked.c_str(), 1);
  if (started) {
    // SDL found a real video device (a console's KMSDRM, say): the engine may use it.
    const std::string driver = engine.videoDriver();
    EXPECT_FALSE(engine::Engine::FIsHeadlessDriver(driver)) << driver;
    engine.Shutdown();
    GTEST_SKIP() << "SDL started the video driver " << driver;
  }
  EXPECT_FALSE(engine.isRunning());
  EXPECT_EQ(engine::Engine::instance, nullptr);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].rfind("No display was found", 0), 0u) << errors[0];
  EXPECT_NE(errors[0].find("SDL_VIDEODRIVER=offscreen"), std::string::npos);
}

TEST(Engine, TheFirstFailingExitStatusIsKept) {
  engine::Engine engine;
  EXPECT_EQ(engine.exitStatus(), 0);
  engine.RequestQuit();
  EXPECT_TRUE(engine.quitRequested());
  EXPECT_EQ(engine.exitStatus(), 0);
  engine.RequestQuit(1);
  engine.RequestQuit(3);
  engine.RequestQuit();
  EXPECT_EQ(engine.exitStatus(), 1);
}
