#pragma once
// SDL-facing access to the engine, for the other parts of the engine layer only (renderer, audio,
// input). Never include this outside src/engine.

#include <SDL.h>

#include "engine/Engine.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace engine {

class Engine;

namespace internal {
using EventListener = std::function<void(const SDL_Event&)>;

struct StageHandler {
  int handle;
  FrameStage stage;
  int order;
  std::function<void()> fn;
};
}  // namespace internal

struct Engine::Impl {
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  bool software = false;
  bool vsync = false;
  bool sdlStarted = false;
  std::string rasterizer;  // GL_RENDERER of an OpenGL renderer
  std::vector<std::pair<int, internal::EventListener>> listeners;
  int nextListener = 1;
  std::vector<internal::StageHandler> stages;  // sorted by stage, then order, then handle
  int nextStage = 1;
  Uint64 lastPace = 0;
};

namespace internal {

SDL_Window* NativeWindow(Engine& engine);
SDL_Renderer* NativeRenderer(Engine& engine);

// Every SDL event polled at the start of a frame is passed to each listener, in registration order.
int AddEventListener(Engine& engine, EventListener listener);
void RemoveEventListener(Engine& engine, int handle);

}  // namespace internal
}  // namespace engine
