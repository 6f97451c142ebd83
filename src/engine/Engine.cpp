/*
 * Starts and stops SDL with its window and renderer, and drives the game frame by frame. Frame
 * runs events, logic, drawing and cleanup in a fixed order and calls the registered handlers at
 * each stage. Polling passes each event to the listeners first, then turns it into the quit, focus
 * and pause state that the main loop reads. Shutdown also undoes a half-finished Init, so the
 * destructor can call it whatever state the engine is in. Without Init, Frame still runs the
 * logic, but polls and presents nothing.
 */
#include "engine/Engine.h"

#include <SDL.h>

#include <algorithm>
#include <exception>
#include <utility>
#include <vector>

#include "engine/EngineInternal.h"
#include "engine/Log.h"
#include "engine/anim/Animator.h"
#include "engine/core/SceneGraph.h"
#include "engine/core/Time.h"
#include "engine/core/WorkerPool.h"
#include "engine/input/Input.h"
#include "engine/physics/Physics.h"

// g++ names an address-sanitizer build by a macro, clang by a feature test.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define GULCH_HAS_ADDRESS_SANITIZER 1
#endif
#endif
#ifndef GULCH_HAS_ADDRESS_SANITIZER
#define GULCH_HAS_ADDRESS_SANITIZER 0
#endif

namespace engine {

// Set at the end of a successful Init and cleared by the Shutdown of that same engine; a
// FrameDriver borrows it when it is set.
Engine* Engine::instance = nullptr;

namespace {
// The name the OpenGL library gives its renderer, for an SDL renderer that draws through OpenGL
// (its context is current once the renderer exists); empty otherwise.
std::string GlRendererName(const SDL_RendererInfo& info) {
  // Accepts any name that begins with "opengl", so "opengles2" passes too; with other renderers
  // there is no OpenGL context to ask.
  if (!info.name || std::string_view(info.name).rfind("opengl", 0) != 0) return {};
  using GetString = const unsigned char* (*)(unsigned int);
  // Looked up at run time through SDL, so this code needs no OpenGL library at link time; a failed
  // lookup ends as an empty name.
  auto glGetString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  constexpr unsigned int GL_RENDERER_NAME = 0x1F01;
  const unsigned char* name = glGetString ? glGetString(GL_RENDERER_NAME) : nullptr;
  return name ? reinterpret_cast<const char*>(name) : "";
}
}  // namespace

// Searches inside the name because drivers add details around it: "llvmpipe (LLVM, 256 bits)"
// matches "llvmpipe". An empty name matches nothing, which gives the 60 frame rate.
bool Engine::FIsSoftwareRasterizer(std::string_view glRenderer) {
  for (std::string_view known : {"llvmpipe", "softpipe", "Software Rasterizer", "SwiftShader", "swrast"})
    if (glRenderer.find(known) != std::string_view::npos) return true;
  return false;
}

std::string Engine::rasterizerName() const { return m_impl->rasterizer; }

// The constructor and destructor are defined here because unique_ptr needs the complete Impl,
// which the header only declares.
Engine::Engine() : m_impl(std::make_unique<Impl>()) {}

Engine::~Engine() { Shutdown(); }

bool Engine::Init(const EngineConfig& config) {
  // A second Init on a started engine succeeds without looking at the new config.
  if (m_impl->sdlStarted) return true;
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_AUDIO | SDL_INIT_EVENTS | SDL_INIT_GAMECONTROLLER) != 0) {
    Log::Error(std::string("SDL could not start: ") + SDL_GetError());
    return false;
  }
  // Set before the later steps can fail, so that the Shutdown on their error paths reaches
  // SDL_Quit.
  m_impl->sdlStarted = true;

  const char* driver = SDL_GetCurrentVideoDriver();
  const char* requested = SDL_GetHint(SDL_HINT_VIDEODRIVER);  // SDL_VIDEODRIVER
  // With nothing requested, "offscreen" stops the start; with "offscreen" requested, the same
  // driver is accepted. A null driver counts as "", which is not headless, so the message below
  // never appends a null pointer.
  if (FIsUnaskedHeadless(requested ? requested : "", driver ? driver : "")) {
    Log::Error(std::string("No display was found: SDL could only start its \"") + driver +
               "\" video driver, which shows no window. Start the game on a desktop (X11 or Wayland), "
               "or set SDL_VIDEODRIVER=offscreen to run it without a window on purpose.");
    Shutdown();
    return false;
  }
  bool headless = driver && FIsHeadlessDriver(driver);
#if defined(__SANITIZE_ADDRESS__) || GULCH_HAS_ADDRESS_SANITIZER
  // The leak checker blames a graphics driver's allocations on it once SDL has unloaded it, too
  // late to name (and suppress) it: sanitizer builds draw in software, which loads no driver.
  constexpr bool kNoGraphicsDriver = true;
#else
  constexpr bool kNoGraphicsDriver = false;
#endif
  m_impl->software = config.softwareRenderer || headless || kNoGraphicsDriver;
  // The software renderer then draws straight into the window's memory, not through a texture of
  // an accelerated (where there is no screen, emulated) renderer.
  if (m_impl->software) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");

  Uint32 flags = SDL_WINDOW_SHOWN | (config.resizable ? SDL_WINDOW_RESIZABLE : 0);
  m_impl->window = SDL_CreateWindow(config.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                    config.width, config.height, flags);
  if (!m_impl->window) {
    Log::Error(std::string("Could not open the window: ") + SDL_GetError());
    Shutdown();
    return false;
  }

  // Shutdown leaves this flag as it was, so a new Init has to clear it before a renderer is
  // chosen.
  m_impl->vsync = false;
  if (!m_impl->software) {
    // Mesa's software OpenGL (every machine without a GPU) otherwise draws on one thread per core
    // and spins them all for an idle screen; one thread keeps the paced frame rate at a fraction
    // of the processor. Hardware drivers ignore it, and a value the player set is kept.
    SDL_setenv("LP_NUM_THREADS", "1", 0);
    m_impl->renderer = SDL_CreateRenderer(m_impl->window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (m_impl->renderer) {
      SDL_RendererInfo info;
      // Vsync was only asked for; the flag is read back from the renderer because Pace skips its
      // sleep on the strength of it.
      m_impl->vsync = SDL_GetRendererInfo(m_impl->renderer, &info) == 0 && (info.flags & SDL_RENDERER_PRESENTVSYNC);
      m_impl->rasterizer = GlRendererName(info);
      if (FIsSoftwareRasterizer(m_impl->rasterizer))
        Log::Info("Drawing on the processor through [" + m_impl->rasterizer + "]: frames are paced at 30 a second.");
    } else {
      Log::Warning(std::string("No accelerated renderer, using software: ") + SDL_GetError());
    }
  }
  // Reached when software drawing was chosen and also when the accelerated renderer failed; the
  // flag is set again for the second case.
  if (!m_impl->renderer) {
    m_impl->software = true;
    m_impl->renderer = SDL_CreateRenderer(m_impl->window, -1, SDL_RENDERER_SOFTWARE);
  }
  if (!m_impl->renderer) {
    Log::Error(std::string("Could not create a renderer: ") + SDL_GetError());
    Shutdown();
    return false;
  }
  m_fQuitRequested = false;
  m_cFrames = 0;
  // Set only once the window and renderer exist, so a failed Init does not become the current
  // engine.
  instance = this;
  Input::instance().Attach(*this);
  return true;
}

bool Engine::FIsHeadlessDriver(std::string_view driver) { return driver == "dummy" || driver == "offscreen"; }

bool Engine::FIsUnaskedHeadless(std::string_view requested, std::string_view chosen) {
  return requested.empty() && FIsHeadlessDriver(chosen);
}

void Engine::Shutdown() {
  WorkerPool::Shutdown();
  // A frame driver's own engine skips this, so the objects it stepped outlive it. The quit notice
  // goes out before Reset, while the components still exist to receive it.
  if (m_fOwnsScene) {
    if (SceneGraph::instance().objectCount() > 0) SceneGraph::instance().SendApplicationQuit();
    SceneGraph::Reset();
  }
  if (Input* input = Input::existing()) input->Detach(*this);
  // The renderer goes before the window it draws into, and both go before SDL_Quit.
  if (m_impl->renderer) SDL_DestroyRenderer(m_impl->renderer);
  if (m_impl->window) SDL_DestroyWindow(m_impl->window);
  m_impl->renderer = nullptr;
  m_impl->window = nullptr;
  m_impl->rasterizer.clear();
  if (m_impl->sdlStarted) SDL_Quit();
  m_impl->sdlStarted = false;
  if (instance == this) instance = nullptr;
}

bool Engine::isRunning() const { return m_impl->sdlStarted && m_impl->renderer; }

bool Engine::usesSoftwareRenderer() const { return m_impl->software; }

std::string Engine::videoDriver() const {
  const char* driver = m_impl->sdlStarted ? SDL_GetCurrentVideoDriver() : nullptr;
  return driver ? driver : "";
}

double Engine::Seconds() const {
  return static_cast<double>(SDL_GetPerformanceCounter()) / static_cast<double>(SDL_GetPerformanceFrequency());
}

void Engine::Frame(double dt) {
  // The clock moves first, so everything later in the frame reads this frame's time.
  Time::BeginFrame(dt);
  auto& graph = SceneGraph::instance();
  bool running = isRunning();
  if (running) PollEvents();
  RunStage(FrameStage::Input);
  Physics::Simulate();
  graph.RunUpdate();
  graph.RunRoutines();
  Animator::UpdateAll(static_cast<float>(Time::deltaTime()));
  RunStage(FrameStage::Animation);
  graph.RunLateUpdate();
  RunStage(FrameStage::PostLateUpdate);
  // A frame told not to draw leaves out the whole drawing stage: the window keeps its picture.
  if (!std::exchange(m_fSkipDraw, false)) {
    // When this is false the Render stage still runs; only the clear and the present around it are
    // left out.
    const bool draws = running && m_fDraws;
    if (draws) {
      // Drawing may have left a render texture as the target; without this reset the clear would
      // land there and not on the window.
      SDL_SetRenderTarget(m_impl->renderer, nullptr);
      SDL_SetRenderDrawColor(m_impl->renderer, 0xf4, 0xe9, 0xd2, 0xff);
      SDL_RenderClear(m_impl->renderer);
    }
    RunStage(FrameStage::Render);
    if (draws) SDL_RenderPresent(m_impl->renderer);
  }
  graph.RunEndOfFrameRoutines();
  RunStage(FrameStage::EndOfFrame);
  // Deferred destroys come last, after the routines and handlers of this frame have run.
  graph.FlushDestroyed();
  ++m_cFrames;
}

bool Engine::presentWaits() const { return m_impl && m_impl->vsync; }

// Measures from the end of the previous call. With vsync, a rate of 60 returns without sleeping,
// while 30 goes on to sleep out the difference.
void Engine::Pace(double fps) {
  if (fps <= 0) return;
  // The skipped call still records its time, so the next one measures a full frame from here.
  if (m_fSkipPace) {
    m_fSkipPace = false;
    m_impl->lastPace = SDL_GetPerformanceCounter();
    return;
  }
  // A refresh-synchronised present paces the loop at the screen's rate; below it, sleep too.
  if (isRunning() && m_impl->vsync && fps >= 59.0) return;
  Uint64 freq = SDL_GetPerformanceFrequency();
  Uint64 frame = static_cast<Uint64>(static_cast<double>(freq) / fps);
  Uint64 now = SDL_GetPerformanceCounter();
  // A lastPace of 0 means no call has been timed yet, so the first one does not sleep.
  if (m_impl->lastPace != 0 && now - m_impl->lastPace < frame) {
    // For example, at 60 fps with 1,000,000,000 ticks a second, a frame is 16,666,666 ticks; after
    // 10,000,000 of them, 6,666,666 remain, which rounds down to a 6 ms sleep.
    Uint64 waitTicks = frame - (now - m_impl->lastPace);
    Uint32 ms = static_cast<Uint32>(waitTicks * 1000 / freq);
    if (ms > 0) SDL_Delay(ms);
    now = SDL_GetPerformanceCounter();
  }
  // Stores the actual time after the sleep, not the ideal one, so a late frame is not made up for
  // by shortening the next.
  m_impl->lastPace = now;
}

// The loop keeps running in the background only when the application asks for it; otherwise losing
// focus sends it to Idle.
bool Engine::runsFrames() const { return m_fFocused || Application::runInBackground; }

void Engine::Idle() {
  if (isRunning()) PollEvents();
  SDL_Delay(30);
}

void Engine::RunStage(FrameStage stage) {
  auto& stages = m_impl->stages;
  if (stages.empty()) return;
  // Handlers may add or remove handlers; run those present when the stage began.
  std::vector<std::pair<int, std::function<void()>>> run;
  // Copies the functions with their handles, since a handler that adds or removes others changes
  // the vector being walked. The list is already sorted, so the copies keep their order.
  for (auto& h : stages)
    if (h.stage == stage) run.emplace_back(h.handle, h.fn);
  for (auto& [handle, fn] : run) {
    // A handler removed by an earlier one in this same stage is not called; one added meanwhile
    // waits for the stage's next run.
    bool still = std::any_of(stages.begin(), stages.end(), [h = handle](const auto& s) { return s.handle == h; });
    if (!still) continue;
    try {
      fn();
    } catch (const std::exception& e) {
      // A handler that throws is logged and the ones after it still run.
      Log::Error(std::string("Frame stage handler failed: ") + e.what());
    }
  }
}

int Engine::AddStageHandler(FrameStage stage, std::function<void()> handler, int order) {
  int handle = m_impl->nextStage++;
  auto& stages = m_impl->stages;
  stages.push_back({handle, stage, order, std::move(handler)});
  // The stable sort keeps handlers of equal order as they were added: orders 5, 0, 0 in one stage
  // run as second, third, first.
  std::stable_sort(stages.begin(), stages.end(), [](const auto& a, const auto& b) {
    if (a.stage != b.stage) return a.stage < b.stage;
    return a.order < b.order;
  });
  return handle;
}

void Engine::RemoveStageHandler(int handle) {
  std::erase_if(m_impl->stages, [handle](const auto& s) { return s.handle == handle; });
}

void Engine::SetApplicationPaused(bool paused) {
  // Minimising and going to the background can both report a pause; only a change of state reaches
  // the components.
  if (paused == m_fPaused) return;
  m_fPaused = paused;
  SceneGraph::instance().SendApplicationPause(paused);
}

void Engine::PollEvents() {
  SDL_Event event;
  while (SDL_PollEvent(&event)) {
    // Works on a copy, so a listener may add or remove listeners. Unlike RunStage there is no
    // second check, so one removed during an event still receives that event.
    auto listeners = m_impl->listeners;
    for (auto& [handle, listener] : listeners) listener(event);
    if (event.type == SDL_QUIT) m_fQuitRequested = true;
    if (event.type == SDL_WINDOWEVENT) {
      switch (event.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
          m_fQuitRequested = true;
          break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
          m_fFocused = false;
          break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
          m_fFocused = true;
          break;
        case SDL_WINDOWEVENT_MINIMIZED:
          SetApplicationPaused(true);
          break;
        case SDL_WINDOWEVENT_RESTORED:
          SetApplicationPaused(false);
          break;
        default:
          break;
      }
    }
    // Mobile systems report leaving and returning to the foreground with these events.
    if (event.type == SDL_APP_WILLENTERBACKGROUND) SetApplicationPaused(true);
    if (event.type == SDL_APP_DIDENTERFOREGROUND) SetApplicationPaused(false);
  }
}

namespace internal {

// Both pointers are null before Init and after Shutdown.
SDL_Window* NativeWindow(Engine& engine) { return engine.impl()->window; }
SDL_Renderer* NativeRenderer(Engine& engine) { return engine.impl()->renderer; }

int AddEventListener(Engine& engine, EventListener listener) {
  int handle = engine.impl()->nextListener++;
  engine.impl()->listeners.emplace_back(handle, std::move(listener));
  return handle;
}

void RemoveEventListener(Engine& engine, int handle) {
  auto& list = engine.impl()->listeners;
  std::erase_if(list, [handle](const auto& entry) { return entry.first == handle; });
}

}  // namespace internal

// Uses the running engine when there is one. Otherwise it makes its own, which is never given Init
// and so has no window, and is not published as Engine::instance.
FrameDriver::FrameDriver() : m_engine(Engine::instance) {
  if (!m_engine) {
    m_own = std::make_unique<Engine>();
    m_own->m_fOwnsScene = false;
    m_engine = m_own.get();
  }
}

// Destroying an engine of its own runs Shutdown, which stops the worker pool but leaves the scene
// alone.
FrameDriver::~FrameDriver() = default;

void FrameDriver::Step(double dt) { m_engine->Frame(dt); }

void FrameDriver::Run(int frames, double dt) {
  for (int i = 0; i < frames; ++i) Step(dt);
}

// The scale belongs to Time, not to this driver, so it is not put back when the driver goes away.
void FrameDriver::SetTimeScale(float scale) { Time::SetTimeScale(scale); }

}  // namespace engine
