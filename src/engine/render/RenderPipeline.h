#pragma once
// Joins the renderer to the engine's frame: in the Render stage, every enabled camera draws, in
// rising depth, into its target or the screen. The first camera to be enabled attaches the
// pipeline to the running engine; tests without a window draw with their own renderer.

namespace engine {

class Engine;
class Renderer;

class RenderPipeline {
 public:
  // Creates the renderer over the engine's SDL renderer and adds the Render stage handler, once
  // per engine; a no-op without a running engine.
  static void Attach(Engine& engine);
  static void EnsureAttached();
  // The renderer of the attached engine; none before Attach or without a window.
  static Renderer* renderer();

  // Draws every enabled camera with the given renderer, then goes back to the screen.
  static void RenderCameras(Renderer& renderer);

  // The pixel size of the screen picture, as last drawn (1280 x 720 before any).
  static int screenWidth();
  static int screenHeight();

  // Detaches from the engine and drops the renderer; for tests and shutdown.
  static void Reset();
};

}  // namespace engine
