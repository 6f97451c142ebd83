// The engine starts headless, runs frames through the frame driver and shuts down cleanly; it
// refuses to run invisibly when SDL finds no display, and keeps the first failing exit status.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/Log.h"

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
