/*
 * Stands in for the platform's display with values that a test sets directly and reads back
 * through the interface. Setters append each call to a request list and then change the state that
 * the getters report, so a test can check both what was asked and what came of it.
 */
#pragma once
// A display service for tests: displays, resolutions, quality levels and the window mode are
// plain fields; every mode request is recorded and applied.

#include <vector>

#include "engine/platform/Display.h"

namespace engine {

class FakeDisplay final : public Display {
 public:
  struct Size {
    int width = 0;
    int height = 0;
  };
  struct Request {
    Resolution resolution;
    bool fullScreen = false;
  };

  std::vector<Size> displays{{1920, 1080}};
  // Returned in the order the test gives; the interface promises ascending order, so fill it that
  // way.
  std::vector<Resolution> resolutions;
  Resolution screen{1280, 720, 0};
  bool fullScreen = false;
  std::vector<std::string> qualityNames;
  int qualityLevel = 0;
  int vsyncCount = 1;
  std::vector<Request> requests;
  std::vector<int> vsyncRequests;

  int DisplayCount() override { return static_cast<int>(displays.size()); }
  void SystemSize(int index, int& width, int& height) override {
    // An index outside the list gives 0 x 0, as the interface demands.
    bool valid = index >= 0 && index < DisplayCount();
    width = valid ? displays[static_cast<size_t>(index)].width : 0;
    height = valid ? displays[static_cast<size_t>(index)].height : 0;
  }
  std::vector<Resolution> Resolutions() override { return resolutions; }
  int ScreenWidth() override { return screen.width; }
  int ScreenHeight() override { return screen.height; }
  bool FullScreen() override { return fullScreen; }
  void SetResolution(int width, int height, bool full, int refreshRate) override {
    requests.push_back({{width, height, refreshRate}, full});
    // The refresh rate asked for survives only in the request; the screen itself keeps 0.
    screen = {width, height, 0};
    fullScreen = full;
  }
  std::vector<std::string> QualityNames() override { return qualityNames; }
  int QualityLevel() override { return qualityLevel; }
  void SetQualityLevel(int level) override {
    // With no quality names every level is out of range, so the level stays as it was.
    if (level >= 0 && level < static_cast<int>(qualityNames.size())) qualityLevel = level;
  }
  int VSyncCount() override { return vsyncCount; }
  void SetVSyncCount(int count) override {
    // The count is recorded and stored as given, negative values included.
    vsyncRequests.push_back(count);
    vsyncCount = count;
  }
};

}  // namespace engine
