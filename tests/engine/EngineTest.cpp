// The engine starts headless, runs frames through the frame driver and shuts down cleanly.

#include <gtest/gtest.h>

#include "engine/Engine.h"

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
