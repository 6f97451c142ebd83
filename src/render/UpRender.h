#pragma once
// The frame's composition. The world camera draws into the world texture (only while the World
// clock runs, once after a change of camera or textures, and after lost storage); the post-effect
// chain turns it into the final texture; the interface draws over that; the screen shows the
// final texture stretched over the window. Both textures have the render size: the window's size,
// or at least forceHeight pixels high with the window's proportions, within the renderer's
// largest texture. Pointer positions and vectors convert between window and render pixels.

#include <memory>
#include <optional>
#include <utility>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {
class Camera;
class Canvas;
class Engine;
class Graphic;
class Renderer;
class RenderTexturePool;
class Texture;
}  // namespace engine

class UpRender : public engine::Component {
 public:
  int forceHeight = 1080;
  // The largest texture side; 0 asks the renderer.
  int maxTextureSize = 0;

  static UpRender* instance() { return s_instance; }
  // The render size for a window; none for a window without area (minimised).
  static std::optional<std::pair<int, int>> RenderSizeFor(int windowWidth, int windowHeight, int forceHeight,
                                                          int maxTextureSize);

  static engine::Camera* worldCamera();
  static int renderWidth() { return s_instance->m_wRender; }
  static int renderHeight() { return s_instance->m_hRender; }
  // The window's pixel size: as set for a test, else the screen's.
  static engine::Vec2 windowSize();
  static void SetWindowSizeOverride(int width, int height);
  static void ClearWindowSizeOverride();

  static engine::Vec2 PosConvertPointer(engine::Vec2 pos);
  static engine::Vec2 DposConvertVector(engine::Vec2 d);
  static engine::Vec2 PosRenderToScreen(engine::Vec2 pos);
  static void SetupCanvas(engine::Canvas& canvas);

  const std::shared_ptr<engine::Texture>& finalTexture() const { return m_rt; }
  const std::shared_ptr<engine::Texture>& worldTexture() const { return m_rtWorld; }
  int worldRenders() const { return m_cWorldRender; }

  // Rebuilds both textures for the window size (kept as they are for a minimised window).
  void UpdateTexture(engine::Renderer& renderer);
  // One frame's composition into the final texture; with present, then shown on the screen.
  void ComposeFrame(engine::Renderer& renderer, bool present);

  UpRender();
  ~UpRender() override;
  void Awake() override;
  void LateUpdate() override;
  void OnDestroy() override;

 private:
  void UpdateCamera();
  void Present(engine::Renderer& renderer);
  // The graphic of the fader that fully covers this frame (the interface's first), or none.
  static engine::Graphic* CoverNow();

  static inline UpRender* s_instance = nullptr;
  std::shared_ptr<engine::Texture> m_rt;
  std::shared_ptr<engine::Texture> m_rtWorld;
  std::unique_ptr<engine::RenderTexturePool> m_pool;
  engine::Renderer* m_poolRenderer = nullptr;
  bool m_fRenderWorldOnce = false;
  bool m_fRebuild = false;
  engine::Camera* m_camWorldPrev = nullptr;
  int m_wScreenLast = 0, m_hScreenLast = 0;
  int m_wRender = 0, m_hRender = 0;
  int m_cWorldRender = 0;
  // A world drawing left out under a full cover, made up when it lifts.
  bool m_fWorldSkipped = false;
  // A new world camera waits for its one drawing behind the cover; the composes before it came.
  bool m_fWarmUp = false;
  long long m_cCompose = 0, m_iComposeCamera = 0;
  int m_stageHandle = 0;
  engine::Engine* m_engine = nullptr;
};
