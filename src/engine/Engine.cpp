#include "engine/Engine.h"

#include <SDL.h>

#include <cstring>

#include "engine/EngineInternal.h"
#include "engine/Log.h"

#include <utility>
#include <vector>

namespace engine {

Engine* Engine::instance = nullptr;

Engine::Engine() : m_impl(std::make_unique<Impl>()) {}

Engine::~Engine() { Shutdown(); }

bool Engine::Init(const EngineConfig& config) {
  if (m_impl->sdlStarted) return true;
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_AUDIO | SDL_INIT_EVENTS | SDL_INIT_GAMECONTROLLER) != 0) {
    Log::Error(std::string("SDL could not start: ") + SDL_GetError());
    return false;
  }
  m_impl->sdlStarted = true;

  const char* driver = SDL_GetCurrentVideoDriver();
  bool headless = driver && (std::strcmp(driver, "dummy") == 0 || std::strcmp(driver, "offscreen") == 0);
  m_impl->software = config.softwareRenderer || headless;

  Uint32 flags = SDL_WINDOW_SHOWN | (config.resizable ? SDL_WINDOW_RESIZABLE : 0);
  m_impl->window = SDL_CreateWindow(config.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                    config.width, config.height, flags);
  if (!m_impl->window) {
    Log::Error(std::string("Could not open the window: ") + SDL_GetError());
    Shutdown();
    return false;
  }

  if (!m_impl->software) {
    m_impl->renderer = SDL_CreateRenderer(m_impl->window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (!m_impl->renderer) Log::Warning(std::string("No accelerated renderer, using software: ") + SDL_GetError());
  }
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
  instance = this;
  return true;
}

void Engine::Shutdown() {
  if (m_impl->renderer) SDL_DestroyRenderer(m_impl->renderer);
  if (m_impl->window) SDL_DestroyWindow(m_impl->window);
  m_impl->renderer = nullptr;
  m_impl->window = nullptr;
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

void Engine::Frame(double /*dt*/) {
  if (!isRunning()) return;
  PollEvents();
  Present();
  ++m_cFrames;
}

void Engine::PollEvents() {
  SDL_Event event;
  while (SDL_PollEvent(&event)) {
    for (auto& [handle, listener] : m_impl->listeners) listener(event);
    if (event.type == SDL_QUIT) m_fQuitRequested = true;
    if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_CLOSE) m_fQuitRequested = true;
  }
}

void Engine::Present() {
  SDL_SetRenderDrawColor(m_impl->renderer, 0xf4, 0xe9, 0xd2, 0xff);
  SDL_RenderClear(m_impl->renderer);
  SDL_RenderPresent(m_impl->renderer);
}

namespace internal {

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

void FrameDriver::Step(double dt) { m_engine.Frame(dt); }

void FrameDriver::Run(int frames, double dt) {
  for (int i = 0; i < frames; ++i) Step(dt);
}

}  // namespace engine
