/*
 * Holds one process-wide state: the attached engine, its stage handler and a Renderer over that
 * engine's SDL renderer. Each Render stage checks that the engine is still the running instance,
 * rebuilds the Renderer if the SDL renderer has changed, then draws the cameras that have
 * autoRender set. Reset puts the state back to its starting values.
 */
#include "engine/render/RenderPipeline.h"

#include <memory>

#include "engine/Engine.h"
#include "engine/EngineInternal.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/core/Resets.h"

namespace {
const bool s_registeredReset = engine::Resets::Register(&engine::RenderPipeline::Reset, engine::Resets::Order::Platform);
}  // namespace

namespace engine {

namespace {
struct State {
  Engine* engine = nullptr;
  int handle = 0;
  std::unique_ptr<Renderer> renderer;
  SDL_Renderer* native = nullptr;
  int width = 1280;
  int height = 720;
};
State& S() {
  static State s;
  return s;
}

void RenderStage() {
  State& s = S();
  if (!s.engine || Engine::instance != s.engine || !s.engine->isRunning()) return;
  // The engine started again with a new SDL renderer: start over with it.
  SDL_Renderer* native = internal::NativeRenderer(*s.engine);
  if (!s.renderer || s.native != native) {
    // The new Renderer is built before the old one is destroyed, so the old destructor finds
    // Renderer::instance already moved on and leaves it alone.
    s.renderer = std::make_unique<Renderer>(*s.engine);
    s.native = native;
  }
  RenderPipeline::RenderCameras(*s.renderer);
}
}  // namespace

void RenderPipeline::Attach(Engine& engine) {
  State& s = S();
  if (s.engine == &engine || !engine.isRunning()) return;
  // The stored engine is used only while it is the current instance, since the pointer may outlive
  // the engine it named.
  if (s.engine && Engine::instance == s.engine) s.engine->RemoveStageHandler(s.handle);
  s.renderer.reset();
  s.engine = &engine;
  s.native = internal::NativeRenderer(engine);
  s.renderer = std::make_unique<Renderer>(engine);
  s.handle = engine.AddStageHandler(FrameStage::Render, RenderStage);
}

void RenderPipeline::EnsureAttached() {
  if (Engine::instance && Engine::instance->isRunning()) Attach(*Engine::instance);
}

Renderer* RenderPipeline::renderer() { return S().renderer.get(); }

void RenderPipeline::RenderCameras(Renderer& renderer) {
  State& s = S();
  renderer.SetRenderTarget(nullptr);
  // An output size of 0, as an invalid renderer gives, keeps the last known size.
  s.width = renderer.outputWidth() > 0 ? renderer.outputWidth() : s.width;
  s.height = renderer.outputHeight() > 0 ? renderer.outputHeight() : s.height;
  for (Camera* camera : Camera::allCameras())
    if (camera->autoRender) camera->Render(renderer);
  renderer.SetRenderTarget(nullptr);
}

int RenderPipeline::screenWidth() { return S().width; }
int RenderPipeline::screenHeight() { return S().height; }

void RenderPipeline::Reset() {
  State& s = S();
  if (s.engine && Engine::instance == s.engine) s.engine->RemoveStageHandler(s.handle);
  s.renderer.reset();
  s.engine = nullptr;
  s.native = nullptr;
  s.handle = 0;
  s.width = 1280;
  s.height = 720;
}

}  // namespace engine
