#include "render/UpRender.h"

#include <optional>

#include "app/ClockState.h"
#include "engine/Engine.h"
#include "engine/Layers.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderPipeline.h"
#include "engine/render/RenderTargets.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "render/Blur.h"
#include "render/Fader.h"
#include "render/PostProcessEffect.h"
#include "render/RenderServices.h"

namespace {
std::optional<std::pair<int, int>> s_windowOverride;
}  // namespace

std::optional<std::pair<int, int>> UpRender::RenderSizeFor(int w, int h, int forceHeight, int maxTex) {
  if (w <= 0 || h <= 0) return std::nullopt;
  int wr = w, hr = h;
  if (static_cast<float>(h) < static_cast<float>(forceHeight)) {
    hr = forceHeight;
    wr = static_cast<int>(static_cast<float>(w) * static_cast<float>(forceHeight) / static_cast<float>(h));
  }
  if (maxTex > 0 && (wr > maxTex || hr > maxTex)) {
    long long w2 = static_cast<long long>(maxTex) * wr / hr;
    if (w2 <= maxTex) {
      wr = static_cast<int>(w2);
      hr = maxTex;
    } else {
      long long h2 = static_cast<long long>(maxTex) * hr / wr;
      hr = static_cast<int>(std::min<long long>(maxTex, h2));
      wr = maxTex;
    }
  }
  if (wr <= 0 || hr <= 0) return std::nullopt;
  return std::make_pair(wr, hr);
}

engine::Camera* UpRender::worldCamera() { return RenderServices::Instance().WorldCamera(); }

engine::Vec2 UpRender::windowSize() {
  if (s_windowOverride)
    return {static_cast<float>(s_windowOverride->first), static_cast<float>(s_windowOverride->second)};
  return {static_cast<float>(engine::RenderPipeline::screenWidth()),
          static_cast<float>(engine::RenderPipeline::screenHeight())};
}

void UpRender::SetWindowSizeOverride(int width, int height) { s_windowOverride = std::make_pair(width, height); }
void UpRender::ClearWindowSizeOverride() { s_windowOverride.reset(); }

engine::Vec2 UpRender::PosConvertPointer(engine::Vec2 pos) {
  engine::Vec2 win = windowSize();
  // A minimised window has no pixels to convert from: the input stays as it is.
  if (!s_instance || win.x <= 0 || win.y <= 0) return pos;
  return {pos.x * static_cast<float>(s_instance->m_wRender) / win.x,
          pos.y * static_cast<float>(s_instance->m_hRender) / win.y};
}

engine::Vec2 UpRender::DposConvertVector(engine::Vec2 d) { return PosConvertPointer(d); }

engine::Vec2 UpRender::PosRenderToScreen(engine::Vec2 pos) {
  engine::Vec2 win = windowSize();
  if (!s_instance || s_instance->m_wRender <= 0 || s_instance->m_hRender <= 0) return pos;
  return {pos.x * win.x / static_cast<float>(s_instance->m_wRender),
          pos.y * win.y / static_cast<float>(s_instance->m_hRender)};
}

void UpRender::SetupCanvas(engine::Canvas& canvas) {
  if (!s_instance) return;
  canvas.planeDistance = 1;
}

UpRender::UpRender() = default;
UpRender::~UpRender() {
  if (m_stageHandle && m_engine && m_engine == engine::Engine::instance) m_engine->RemoveStageHandler(m_stageHandle);
  if (s_instance == this) {
    s_instance = nullptr;
    engine::UISystem::SetDrawnByOwner(false);
  }
}

void UpRender::Awake() {
  s_instance = this;
  engine::UISystem::SetDrawnByOwner(true);
  if (engine::Engine* e = engine::Engine::instance) {
    m_engine = e;
    m_stageHandle = e->AddStageHandler(
        engine::FrameStage::Render,
        [this] {
          if (s_instance != this) return;
          engine::Renderer* r = engine::RenderPipeline::renderer();
          if (!r) return;
          // Until an area gives a world camera the cameras draw the screen themselves and the
          // interface goes straight over them.
          if (worldCamera()) {
            ComposeFrame(*r, true);
          } else {
            r->SetRenderTarget(nullptr);
            engine::UISystem::Render(*r);
          }
        },
        50);
  }
}

void UpRender::OnDestroy() {
  if (m_stageHandle && m_engine && m_engine == engine::Engine::instance) m_engine->RemoveStageHandler(m_stageHandle);
  m_stageHandle = 0;
  if (s_instance == this) {
    s_instance = nullptr;
    engine::UISystem::SetDrawnByOwner(false);
    engine::Canvas::ClearRenderSize();
  }
}

void UpRender::UpdateTexture(engine::Renderer& renderer) {
  engine::Vec2 win = windowSize();
  int w = static_cast<int>(win.x), h = static_cast<int>(win.y);
  int maxTex = maxTextureSize > 0 ? maxTextureSize : engine::MaxTextureSize();
  auto size = RenderSizeFor(w, h, forceHeight, maxTex);
  // A minimised window keeps the last good size and textures.
  if (!size) return;
  m_wScreenLast = w;
  m_hScreenLast = h;
  m_wRender = size->first;
  m_hRender = size->second;
  std::string dims = std::to_string(m_wRender) + "x" + std::to_string(m_hRender);
  m_rt = renderer.CreateRenderTexture(m_wRender, m_hRender, "uprender - " + dims);
  m_rtWorld = renderer.CreateRenderTexture(m_wRender, m_hRender, "uprender (world) - " + dims);
  if (m_rt) engine::SetLinearFiltering(*m_rt, true);
  if (m_rtWorld) engine::SetLinearFiltering(*m_rtWorld, true);
  if (m_pool) m_pool->Clear();
  engine::Canvas::SetRenderSize(m_wRender, m_hRender);
  UpdateCamera();
}

void UpRender::UpdateCamera() {
  engine::Camera* cam = worldCamera();
  if (!cam) return;
  cam->autoRender = false;
  cam->targetTexture = m_rtWorld;
  m_fRenderWorldOnce = true;
  cam->cullingMask &= ~(engine::Layers::Mask(engine::Layers::NameToLayer("UI")) |
                        engine::Layers::Mask(engine::Layers::NameToLayer("uprender")));
}

void UpRender::LateUpdate() {
  engine::Vec2 win = windowSize();
  int w = static_cast<int>(win.x), h = static_cast<int>(win.y);
  if ((w != m_wScreenLast || h != m_hScreenLast) && w > 0 && h > 0) m_fRebuild = true;
  engine::Camera* cam = worldCamera();
  if (cam != m_camWorldPrev) {
    m_camWorldPrev = cam;
    UpdateCamera();
    // A new world is drawn once behind a full cover, in a frame after the one that brought it.
    m_fWarmUp = cam != nullptr;
    m_iComposeCamera = m_cCompose;
  }
  auto& es = engine::EventSystem::instance();
  if (es.pixelDragThreshold != 100) es.pixelDragThreshold = 100;
}

void UpRender::ComposeFrame(engine::Renderer& renderer, bool present) {
  if (!m_pool || m_poolRenderer != &renderer) {
    m_pool = std::make_unique<engine::RenderTexturePool>(renderer);
    m_poolRenderer = &renderer;
    m_fRebuild = true;
  }
  if (m_fRebuild || !m_rt) {
    m_fRebuild = false;
    UpdateTexture(renderer);
  }
  if (!m_rt || !m_rtWorld) return;
  bool renderWorld = false;
  if (engine::IsTextureLost(*m_rt)) m_rt = renderer.CreateRenderTexture(m_wRender, m_hRender, m_rt->name());
  if (engine::IsTextureLost(*m_rtWorld)) {
    m_rtWorld = renderer.CreateRenderTexture(m_wRender, m_hRender, m_rtWorld->name());
    UpdateCamera();
    renderWorld = true;
  } else if (m_fRenderWorldOnce) {
    renderWorld = true;
  } else {
    renderWorld = !ClockState::IsPaused(ClockState::Clock::World);
  }
  m_fRenderWorldOnce = false;
  if (!m_rt || !m_rtWorld) return;
  ++m_cCompose;
  engine::Camera* cam = worldCamera();
  // Under an opaque full-screen cover nothing beneath it shows: the world, its post effects and
  // the interface below the cover are left out, and a world drawing left out is made up the frame
  // the cover lifts. A new world is still drawn once behind the cover, a frame after it came (not
  // in the frame that built it), so that its first visible frame costs what any frame does.
  if (engine::Graphic* cover = CoverNow()) {
    const bool warm = m_fWarmUp && cam && m_cCompose > m_iComposeCamera + 1;
    if (!warm) {
      m_fWorldSkipped = m_fWorldSkipped || renderWorld;
      // What the frames after the cover draw with is made here, at the render size, where nothing
      // shows: the span drawing's copy of the target, the layer the fades read back into and the
      // blur's chain, so that no dialog or fade in play makes a picture or buffer of its own.
      renderer.PrepareSpanLayers(*m_rtWorld);
      renderer.PrepareReadBackLayer(*m_rt);
      Blur::PrepareAll(renderer, m_wRender, m_hRender);
      renderer.SetRenderTarget(m_rt);
      engine::UISystem::Render(renderer, cover);
      if (present) Present(renderer);
      return;
    }
    renderWorld = true;
  }
  if (renderWorld || m_fWorldSkipped) m_fWarmUp = false;
  renderWorld = renderWorld || m_fWorldSkipped;
  m_fWorldSkipped = false;
  if (renderWorld && cam) {
    cam->targetTexture = m_rtWorld;
    cam->Render(renderer);
    ++m_cWorldRender;
    // A frame that is not drawn leaves the world's texture as it was: the next drawn frame draws
    // the world again even while the World clock stands still.
    if (engine::Engine::instance && !engine::Engine::instance->drawsFrames()) m_fRenderWorldOnce = true;
  }
  PostProcessEffect::PostProcess(renderer, *m_pool, m_rtWorld, m_rt);
  renderer.SetRenderTarget(m_rt);
  engine::UISystem::Render(renderer);
  if (present) Present(renderer);
}

void UpRender::Present(engine::Renderer& renderer) {
  renderer.SetRenderTarget(nullptr);
  renderer.DrawTexture(*m_rt, {}, {0, 0, static_cast<float>(renderer.outputWidth()),
                                   static_cast<float>(renderer.outputHeight())},
                       engine::render::kWhite, engine::BlendMode::None);
}

engine::Graphic* UpRender::CoverNow() {
  FadeState* fs = FadeState::instance();
  if (!fs) return nullptr;
  for (Fader* f : {fs->uiFader, fs->worldFader})
    if (f && f->coversFully()) return f->graphic();
  return nullptr;
}
