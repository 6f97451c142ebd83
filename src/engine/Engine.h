#pragma once
// The engine: owns SDL, the window and the renderer, and runs one frame at a time.

#include <memory>
#include <string>

namespace engine {

struct EngineConfig {
  std::string title = "Gulchward";
  int width = 1280;
  int height = 720;
  bool resizable = true;
  // Forces SDL's software renderer; also chosen when the video driver is dummy or offscreen.
  bool softwareRenderer = false;
};

class Engine {
 public:
  Engine();
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  static Engine* instance;

  // Starts SDL and opens the window; false (with the reason in the log) when that fails.
  bool Init(const EngineConfig& config);
  void Shutdown();
  bool isRunning() const;

  // One frame: poll events, then draw and present. dt is the unscaled frame time in seconds.
  void Frame(double dt);

  bool quitRequested() const { return m_fQuitRequested; }
  void RequestQuit() { m_fQuitRequested = true; }

  long long frameCount() const { return m_cFrames; }
  bool usesSoftwareRenderer() const;
  std::string videoDriver() const;

  // Seconds since SDL started, from the high-resolution counter.
  double Seconds() const;

  // The SDL side of the engine, defined in EngineInternal.h for the engine layer only.
  struct Impl;
  Impl* impl() { return m_impl.get(); }

 private:
  void PollEvents();
  void Present();

  std::unique_ptr<Impl> m_impl;
  bool m_fQuitRequested = false;
  long long m_cFrames = 0;
};

// Steps the engine's frames with given time steps, for tests and tools that run without real time.
class FrameDriver {
 public:
  explicit FrameDriver(Engine& engine) : m_engine(engine) {}
  void Step(double dt);
  void Run(int frames, double dt);

 private:
  Engine& m_engine;
};

}  // namespace engine
