// Entry point of every test binary: runs headless whatever the machine has.

#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv) {
  // A developer may pick another headless driver (offscreen); nothing ever opens a real device.
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  setenv("SDL_RENDER_DRIVER", "software", 1);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
