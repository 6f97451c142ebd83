/*
 * Answers display questions straight from SDL and applies mode changes to the running engine's
 * window. The window and renderer are looked up anew on each call, so the service can be used
 * before an engine exists: sizes are then 0 and mode requests do nothing. The one value it keeps
 * is the vertical-sync count; setting it also tells the engine whether the renderer waits for the
 * screen or the engine must pace the frames.
 */
#include "engine/platform/Display.h"

#include <SDL.h>

#include <algorithm>
#include <string_view>
#include <tuple>

#include "engine/EngineInternal.h"
#include "engine/Log.h"

namespace engine {

namespace {

SDL_Window* Window() { return Engine::instance ? internal::NativeWindow(*Engine::instance) : nullptr; }
SDL_Renderer* Renderer() { return Engine::instance ? internal::NativeRenderer(*Engine::instance) : nullptr; }
bool FVideo() { return SDL_WasInit(SDL_INIT_VIDEO) != 0; }

// Displays and modes as SDL reports them; the window of the running engine.
class SdlDisplay final : public Display {
 public:
  // SDL reports a failure as a negative count, which becomes 0 here; without the video subsystem
  // SDL is not asked at all.
  int DisplayCount() override { return FVideo() ? std::max(0, SDL_GetNumVideoDisplays()) : 0; }

  void SystemSize(int index, int& width, int& height) override {
    width = height = 0;
    SDL_DisplayMode mode;
    // The output sizes are already 0 here, so a bad index or a failed query leaves 0 x 0.
    if (index < 0 || index >= DisplayCount() || SDL_GetDesktopDisplayMode(index, &mode) != 0) return;
    width = mode.w;
    height = mode.h;
  }

  std::vector<Resolution> Resolutions() override {
    std::vector<Resolution> out;
    if (DisplayCount() == 0) return out;
    // Display 0 is the main one. A negative count, SDL's error value, simply skips the loop.
    int count = SDL_GetNumDisplayModes(0);
    for (int i = 0; i < count; ++i) {
      SDL_DisplayMode mode;
      if (SDL_GetDisplayMode(0, i, &mode) == 0) out.push_back({mode.w, mode.h, mode.refresh_rate});
    }
    std::sort(out.begin(), out.end(), [](const Resolution& a, const Resolution& b) {
      return std::tie(a.width, a.height, a.refreshRate) < std::tie(b.width, b.height, b.refreshRate);
    });
    return out;
  }

  int ScreenWidth() override { return WindowSize().first; }
  int ScreenHeight() override { return WindowSize().second; }

  bool FullScreen() override {
    SDL_Window* window = Window();
    // SDL's desktop full-screen flag contains this bit too, so both kinds of full screen count.
    return window && (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) != 0;
  }

  void SetResolution(int width, int height, bool fullScreen, int refreshRate) override {
    SDL_Window* window = Window();
    if (!window || width <= 0 || height <= 0) return;
    if (fullScreen) {
      // An unknown pixel format and a refresh rate of 0 leave those two choices to SDL.
      SDL_DisplayMode want{SDL_PIXELFORMAT_UNKNOWN, width, height, refreshRate, nullptr};
      SDL_DisplayMode got;
      int display = std::max(0, SDL_GetWindowDisplayIndex(window));
      // Without a close enough mode the window keeps the mode it had, and the switch to full
      // screen below is still tried.
      if (SDL_GetClosestDisplayMode(display, &want, &got) && SDL_SetWindowDisplayMode(window, &got) != 0)
        Log::Warning(std::string("Could not set the display mode: ") + SDL_GetError());
      if (SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN) != 0)
        Log::Warning(std::string("Could not switch to full screen: ") + SDL_GetError());
    } else {
      // Full screen is left first, so that the new size applies to the ordinary window.
      if (SDL_SetWindowFullscreen(window, 0) != 0)
        Log::Warning(std::string("Could not leave full screen: ") + SDL_GetError());
      SDL_SetWindowSize(window, width, height);
    }
  }

  std::vector<std::string> QualityNames() override { return {}; }
  int QualityLevel() override { return 0; }
  void SetQualityLevel(int) override {}

  int VSyncCount() override { return m_vsync; }
  void SetVSyncCount(int count) override {
    // The count is kept even without a renderer, so VSyncCount reports it; a negative count
    // becomes 0.
    m_vsync = std::max(0, count);
    SDL_Renderer* renderer = Renderer();
    if (!renderer) return;
    // The engine paces its frames itself while the renderer does not wait. A video driver
    // without a screen (dummy, offscreen) has no refresh to wait for: the renderer would only
    // sleep out a made-up one in every present, so the engine paces there too.
    const bool fScreen = FHasScreen();
    // True only if SDL accepted the setting and there is a real wait. A count of 2 on the dummy
    // driver asks SDL for 0 and gives false; on a real screen it asks for 1 and gives true if that
    // succeeds.
    const bool fWaits = SDL_RenderSetVSync(renderer, fScreen && m_vsync > 0 ? 1 : 0) == 0 && fScreen && m_vsync > 0;
    // The engine pointer cannot be null here, since Renderer returned a renderer from it.
    Engine::instance->impl()->vsync = fWaits;
  }

 private:
  static bool FHasScreen() {
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver) return false;
    const std::string_view name(driver);
    return name != "dummy" && name != "offscreen";
  }
  std::pair<int, int> WindowSize() {
    int w = 0, h = 0;
    if (SDL_Window* window = Window()) SDL_GetWindowSize(window, &w, &h);
    return {w, h};
  }
  int m_vsync = 1;
};

}  // namespace

Display& Display::Null() {
  static SdlDisplay s_sdl;
  return s_sdl;
}

}  // namespace engine
