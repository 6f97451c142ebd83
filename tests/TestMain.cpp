// Entry point of every test binary: runs headless whatever the machine has.

#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/core/Resets.h"

namespace {

// Every test starts from the state a fresh process has: each registered reset runs before it.
class ResetBeforeEachTest : public ::testing::EmptyTestEventListener {
  void OnTestStart(const ::testing::TestInfo&) override { engine::Resets::RunAll(); }
};

}  // namespace

int main(int argc, char** argv) {
  // A developer may pick another headless driver (offscreen); nothing ever opens a real device.
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  setenv("SDL_RENDER_DRIVER", "software", 1);
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::UnitTest::GetInstance()->listeners().Append(new ResetBeforeEachTest);
  return RUN_ALL_TESTS();
}
