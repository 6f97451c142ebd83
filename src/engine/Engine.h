#pragma once
// The engine: owns SDL, the window and the renderer, and runs one frame at a time.
//
// A frame, in order:
//   1. poll SDL events (listeners of EngineInternal.h), then the Input stage, then trigger
//      contacts (Physics::Simulate)
//   2. deferred work (scene loads), Start of newly enabled components, Update in enable order
//   3. routines, then the animators (Animator::UpdateAll), then the Animation stage
//   4. LateUpdate, then the PostLateUpdate stage (audio)
//   5. render: the Render stage between clearing and presenting the window (when it is open)
//   6. end-of-frame routines, then the EndOfFrame stage
//   7. deferred destroys
// Without Init (no window) the same frame runs headless, minus event polling and presenting.

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace engine {

struct EngineConfig {
  std::string title = "Gulchward";
  int width = 1280;
  int height = 720;
  bool resizable = true;
  // Forces SDL's software renderer; also chosen when the video driver is dummy or offscreen.
  bool softwareRenderer = false;
};

// Fixed places in the frame where engine subsystems run.
enum class FrameStage { Input, Animation, PostLateUpdate, Render, EndOfFrame };

class Engine {
 public:
  Engine();
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  static Engine* instance;

  // Starts SDL and opens the window; false (with the reason in the log) when that fails, and
  // when no display was found (see FIsUnaskedHeadless).
  bool Init(const EngineConfig& config);
  // Video drivers that show no window: "dummy" and "offscreen".
  static bool FIsHeadlessDriver(std::string_view driver);
  // True when SDL, asked for no driver in particular (requested empty), could only start one that
  // shows no window: there is no display, and a game that ran anyway would run invisibly.
  static bool FIsUnaskedHeadless(std::string_view requested, std::string_view chosen);
  // Tells every live component the application quits, destroys every object, closes SDL.
  void Shutdown();
  bool isRunning() const;

  // One frame (see above). dt is the unscaled frame time in seconds.
  void Frame(double dt);
  // Sleeps out the rest of a 1/fps frame when nothing else paces the loop (no vsync, or a rate
  // below the screen's).
  void Pace(double fps = 60.0);
  // The frame rate the loop runs at: 60, or 30 where the accelerated renderer is a graphics
  // library drawing on the processor (a machine or virtual machine without a graphics card),
  // where each frame costs several cores.
  double frameRate() const { return FrameRateFor(m_impl ? rasterizerName() : std::string()); }
  static double FrameRateFor(std::string_view rasterizer) { return FIsSoftwareRasterizer(rasterizer) ? 30.0 : 60.0; }
  // Whether an OpenGL renderer name is one of the libraries that draw on the processor.
  static bool FIsSoftwareRasterizer(std::string_view glRenderer);
  // The OpenGL renderer's name behind the accelerated renderer; empty for others.
  std::string rasterizerName() const;
  // The next Pace returns at once: for work that only waits for the next frame to go on.
  void SkipNextPace() { m_fSkipPace = true; }
  // This frame runs its logic but draws and presents nothing, so the window keeps the picture it
  // shows: for a frame that would only draw that same picture again.
  void SkipDrawingThisFrame() { m_fSkipDraw = true; }
  // Whether presenting a frame waits for the screen's refresh (then Pace does not sleep).
  bool presentWaits() const;

  bool quitRequested() const { return m_fQuitRequested; }
  // Ends the loop; a status other than 0 marks a failure, which the program exits with (the first
  // failure is kept).
  void RequestQuit(int exitStatus = 0) {
    m_fQuitRequested = true;
    if (m_exitStatus == 0) m_exitStatus = exitStatus;
  }
  int exitStatus() const { return m_exitStatus; }

  long long frameCount() const { return m_cFrames; }
  bool usesSoftwareRenderer() const;
  std::string videoDriver() const;

  // Whether frames put pixels on the screen and into render textures. Off, a frame still runs
  // every stage (layout, cameras, the frame's composition) but the renderer draws nothing and
  // nothing is presented: for runs that look at only some of their frames. On by default.
  void SetDrawsFrames(bool draws) { m_fDraws = draws; }
  bool drawsFrames() const { return m_fDraws; }

  // Seconds since SDL started, from the high-resolution counter.
  double Seconds() const;

  // Runs handler at a stage of every frame; lower order runs first. Returns a handle for removal.
  int AddStageHandler(FrameStage stage, std::function<void()> handler, int order = 0);
  void RemoveStageHandler(int handle);

  // Application pause as the window is minimised and restored; repeated notices are dropped.
  void SetApplicationPaused(bool paused);

  // False while the window is in the background and the game does not run there
  // (Application::runInBackground); the loop then calls Idle instead of Frame.
  bool runsFrames() const;
  // Polls events (so focus can come back) and sleeps a little.
  void Idle();

  // The SDL side of the engine, defined in EngineInternal.h for the engine layer only.
  struct Impl;
  Impl* impl() { return m_impl.get(); }

 private:
  void PollEvents();
  void RunStage(FrameStage stage);

  friend class FrameDriver;
  std::unique_ptr<Impl> m_impl;
  bool m_fOwnsScene = true;  // false for a frame driver's own headless engine
  bool m_fQuitRequested = false;
  int m_exitStatus = 0;
  bool m_fPaused = false;
  bool m_fFocused = true;
  long long m_cFrames = 0;
  bool m_fSkipPace = false;
  bool m_fSkipDraw = false;
  bool m_fDraws = true;
};

// Steps frames with given unscaled time steps and a global time scale, for tests and tools that
// run without real time. Without an engine it runs a headless one of its own, which leaves the
// objects in place when the driver goes away.
class FrameDriver {
 public:
  FrameDriver();
  explicit FrameDriver(Engine& engine) : m_engine(&engine) {}
  ~FrameDriver();
  void Step(double dt);
  void Run(int frames, double dt);
  void SetTimeScale(float scale);
  Engine& engine() { return *m_engine; }

 private:
  std::unique_ptr<Engine> m_own;
  Engine* m_engine;
};

}  // namespace engine
