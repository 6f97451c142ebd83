#pragma once
// Displays, screen modes and graphics settings of the platform: the displays with their system
// sizes, the resolutions the main display supports, the window's size and full-screen mode,
// quality levels and the vertical-sync count. The SDL service answers until another is installed
// (tests install FakeDisplay).

#include <string>
#include <vector>

#include "engine/core/ServiceSlot.h"

namespace engine {

// A screen mode: width and height in pixels, refresh rate in hertz (0: any).
struct Resolution {
  int width = 0;
  int height = 0;
  int refreshRate = 0;
  bool operator==(const Resolution&) const = default;
};

class Display : public ServiceSlot<Display> {
 public:
  virtual ~Display() = default;

  // The number of displays and the system size (desktop mode) of display i; 0 x 0 for an index
  // outside them.
  virtual int DisplayCount() = 0;
  virtual void SystemSize(int index, int& width, int& height) = 0;
  // The resolutions the main display supports, ascending by width, then height, then refresh:
  // the largest last. Empty without a display.
  virtual std::vector<Resolution> Resolutions() = 0;
  // The window's current size in pixels and whether it fills the screen.
  virtual int ScreenWidth() = 0;
  virtual int ScreenHeight() = 0;
  virtual bool FullScreen() = 0;
  // Asks for a window size and mode (refresh 0: the display's own).
  virtual void SetResolution(int width, int height, bool fullScreen, int refreshRate) = 0;
  // The names of the quality levels (empty: the platform has none), the current level and a
  // change of it (an index outside the names is ignored).
  virtual std::vector<std::string> QualityNames() = 0;
  virtual int QualityLevel() = 0;
  virtual void SetQualityLevel(int level) = 0;
  // The vertical-sync count: 0 presents at once, 1 waits for each vertical blank, 2 for every
  // second one (the renderer can only wait or not: 2 waits, as 1 does).
  virtual int VSyncCount() = 0;
  virtual void SetVSyncCount(int count) = 0;

  // The SDL service over the engine's window.
  static Display& Null();
};

}  // namespace engine
