// A busy world frame with the software renderer at 1280 x 720: 200 sprites on four layers, a
// dozen tilted quads (floor, walls, planes at angles) and the world drawn into a render target
// that is then shown on the screen picture, as the game composes its frame. The composed frame
// adds the rest of the game's composition at the render size of a 1280 x 720 window
// (1920 x 1080): the post-effect chain (a plain copy, or the blur at full level), an interface
// of 40 panels over it, and the final picture stretched onto the screen, timed stage by stage.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/SceneGraph.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderPipeline.h"
#include "engine/render/Renderer.h"
#include "engine/render/SortingLayer.h"
#include "engine/render/RenderTargets.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "render/Blur.h"
#include "render/PostProcessEffect.h"

using namespace engine;

namespace {

constexpr int W = 1280;
constexpr int H = 720;

// A line-art-like picture: an outlined disc on transparent ground.
std::shared_ptr<Texture> Blob(int w, int h, Pixel ink) {
  std::vector<Pixel> px(static_cast<std::size_t>(w) * h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      float dx = (x + 0.5f) / w * 2 - 1, dy = (y + 0.5f) / h * 2 - 1;
      float d = std::sqrt(dx * dx + dy * dy);
      Pixel& p = px[static_cast<std::size_t>(y) * w + x];
      if (d < 0.85f) p = {255, 255, 255, 255};
      if (d >= 0.85f && d < 1.0f) p = ink;
    }
  return Texture::FromPixels(w, h, px, "blob");
}

struct Scene {
  std::vector<std::shared_ptr<Sprite>> sprites;
  std::shared_ptr<Texture> ground;
  CameraView camera;
  std::shared_ptr<Texture> target;

  explicit Scene(Renderer& r) {
    const Pixel inks[] = {{0, 0, 0, 255}, {80, 40, 20, 255}, {20, 20, 90, 255}, {0, 90, 0, 255}};
    const int sizes[][2] = {{60, 84}, {90, 150}, {80, 166}, {64, 64}, {48, 48}};
    for (int i = 0; i < 10; ++i) {
      auto tex = Blob(sizes[i % 5][0], sizes[i % 5][1], inks[i % 4]);
      sprites.push_back(Sprite::Create(tex, {0, 0, float(tex->width()), float(tex->height())}, {0.5f, 0}, 3));
    }
    std::vector<Pixel> g(64 * 64);
    for (int i = 0; i < 64 * 64; ++i) g[i] = ((i / 8 + i / 512) % 2) ? Pixel{230, 210, 170, 255} : Pixel{210, 190, 150, 255};
    ground = Texture::FromPixels(64, 64, g, "ground");
    camera.fieldOfView = 30;
    camera.SetPixelSize(W, H);
    camera.SetPose({640, 260, -900}, {10, 0, 0});
    target = r.CreateRenderTexture(W, H, "world");
  }

  void SubmitWorld(Renderer& r) const {
    const int layers[] = {SortingLayer::NameToID("Background"), SortingLayer::NameToID("Terrain"),
                          SortingLayer::NameToID("Elements"), SortingLayer::NameToID("Foreground")};
    for (int i = 0; i < 200; ++i) {
      float x = static_cast<float>((i * 97) % 1400) - 60;
      float z = static_cast<float>((i * 53) % 380);
      Mat4 m = render::TRS({x, 0, z}, {0, 0, 0});
      r.SubmitSprite(*sprites[static_cast<std::size_t>(i) % sprites.size()], m, render::kWhite, layers[i % 4], i % 7);
    }
    // The floor, two side walls, the back wall and eight planes at angles.
    auto quad = [&](Vec3 a, Vec3 b, Vec3 c, Vec3 d, int layer, int order) {
      WorldVertex v[4] = {{a, {0, 1}, render::kWhite}, {b, {1, 1}, render::kWhite},
                          {c, {1, 0}, render::kWhite}, {d, {0, 0}, render::kWhite}};
      r.SubmitQuad(v, ground, layer, order);
    };
    quad({-100, 0, -50}, {1400, 0, -50}, {1400, 0, 384}, {-100, 0, 384}, layers[1], 600);
    quad({0, 0, 0}, {0, 0, 384}, {0, 200, 384}, {0, 200, 0}, layers[1], 800);
    quad({1280, 0, 384}, {1280, 0, 0}, {1280, 200, 0}, {1280, 200, 384}, layers[1], 800);
    quad({-100, 0, 384}, {1400, 0, 384}, {1400, 300, 384}, {-100, 300, 384}, layers[0], 0);
    for (int k = 0; k < 8; ++k) {
      Mat4 m = render::TRS({100.0f + k * 150, 0, 100.0f + (k % 3) * 80}, {-60.0f + k * 15, 20.0f * k, 0});
      Vec3 a = m.MultiplyPoint({-40, 0, 0}), b = m.MultiplyPoint({40, 0, 0}), c = m.MultiplyPoint({40, 60, 0}),
           d = m.MultiplyPoint({-40, 60, 0});
      quad(a, b, c, d, layers[2], k);
    }
  }

  void Frame(Renderer& r, RenderStats& stats) const {
    r.SetRenderTarget(target);
    r.Clear(render::FromBytes(0xf4, 0xe9, 0xd2));
    SubmitWorld(r);
    stats = r.RenderWorld(camera);
    r.SetRenderTarget(nullptr);
    r.DrawTexture(*target, {}, {0, 0, float(W), float(H)}, render::kWhite, BlendMode::None);
  }
};

// The busy street as objects: a tilted camera drawing into target and 200 sprites on four
// layers.
Camera* MakeStreetObjects(const Scene& scene, std::shared_ptr<Texture> target) {
  GameObject* eye = GameObject::Create("camera");
  eye->transform().SetLocalPosition({640, 260, -900});
  eye->transform().SetLocalEulerAngles({10, 0, 0});
  auto* cam = eye->AddComponent<Camera>();
  cam->fieldOfView = 30;
  cam->targetTexture = std::move(target);
  const char* layers[] = {"Background", "Terrain", "Elements", "Foreground"};
  for (int i = 0; i < 200; ++i) {
    GameObject* go = GameObject::Create("sprite");
    go->transform().SetLocalPosition({static_cast<float>((i * 97) % 1400) - 60, 0, static_cast<float>((i * 53) % 380)});
    auto* sr = go->AddComponent<SpriteRenderer>();
    sr->sprite = scene.sprites[static_cast<std::size_t>(i) % scene.sprites.size()];
    sr->SetSortingLayerName(layers[i % 4]);
    sr->SetSortingOrder(i % 7);
  }
  return cam;
}

}  // namespace

static void BM_RenderBusyWorldFrame(benchmark::State& state) {
  auto r = Renderer::CreateOffscreen(W, H);
  Scene scene(*r);
  RenderStats stats;
  for (auto _ : state) {
    scene.Frame(*r, stats);
    benchmark::DoNotOptimize(r->ReadPixel(0, 0));
  }
  state.counters["triangles"] = stats.triangles;
  state.counters["batches"] = stats.batches;
}
BENCHMARK(BM_RenderBusyWorldFrame)->Unit(benchmark::kMillisecond);

// The same sprites as objects with sprite renderers, drawn by a camera component.
static void BM_RenderBusyWorldFrameObjects(benchmark::State& state) {
  SceneGraph::Reset();
  RenderPipeline::Reset();
  auto r = Renderer::CreateOffscreen(W, H);
  Scene scene(*r);
  MakeStreetObjects(scene, scene.target);
  for (auto _ : state) {
    RenderPipeline::RenderCameras(*r);
    r->DrawTexture(*scene.target, {}, {0, 0, float(W), float(H)}, render::kWhite, BlendMode::None);
    benchmark::DoNotOptimize(r->ReadPixel(0, 0));
  }
  SceneGraph::Reset();
  RenderPipeline::Reset();
}
BENCHMARK(BM_RenderBusyWorldFrameObjects)->Unit(benchmark::kMillisecond);

// The whole composed frame; argument 1 runs the blur at full level. Counters give each stage's
// mean milliseconds per frame.
static void BM_ComposedFrame(benchmark::State& state) {
  constexpr int RW = 1920, RH = 1080;
  SceneGraph::Reset();
  RenderPipeline::Reset();
  UISystem::Reset();
  Blur::ResetCount();
  auto r = Renderer::CreateOffscreen(W, H);
  Scene scene(*r);
  auto world = r->CreateRenderTexture(RW, RH, "uprender (world)");
  auto final = r->CreateRenderTexture(RW, RH, "uprender");
  SetLinearFiltering(*world, true);
  SetLinearFiltering(*final, true);
  RenderTexturePool pool(*r);
  Camera* cam = MakeStreetObjects(scene, world);
  cam->autoRender = false;  // the frame below draws it at its own stage
  Canvas::SetRenderSize(RW, RH);
  GameObject* canvas = GameObject::Create("canvas");
  canvas->AddComponent<RectTransform>();
  canvas->AddComponent<Canvas>();
  for (int i = 0; i < 40; ++i) {
    GameObject* panel = GameObject::Create("panel", &canvas->transform());
    auto* rt = panel->AddComponent<RectTransform>();
    rt->SetAnchors({0, 0}, {0, 0});
    rt->SetSizeDelta({180, 60});
    rt->SetAnchoredPosition({100.0f + (i % 8) * 220.0f, 100.0f + (i / 8) * 180.0f});
    panel->AddComponent<Image>()->SetColor({0.9f, 0.85f, 0.7f, 0.9f});
  }
  Blur* blur = nullptr;
  if (state.range(0) == 1) {
    blur = GameObject::Create("blur")->AddComponent<Blur>();
    Blur::Push();
    blur->StepLevel(1.0f);
  }
  using ClockT = std::chrono::steady_clock;
  double tWorld = 0, tChain = 0, tUI = 0, tPresent = 0;
  auto ms = [](ClockT::time_point a, ClockT::time_point b) {
    return std::chrono::duration<double, std::milli>(b - a).count();
  };
  for (auto _ : state) {
    auto t0 = ClockT::now();
    cam->Render(*r);
    auto t1 = ClockT::now();
    PostProcessEffect::PostProcess(*r, pool, world, final);
    auto t2 = ClockT::now();
    r->SetRenderTarget(final);
    UISystem::Render(*r);
    auto t3 = ClockT::now();
    r->SetRenderTarget(nullptr);
    r->DrawTexture(*final, {}, {0, 0, float(W), float(H)}, render::kWhite, BlendMode::None);
    benchmark::DoNotOptimize(r->ReadPixel(0, 0));
    auto t4 = ClockT::now();
    tWorld += ms(t0, t1);
    tChain += ms(t1, t2);
    tUI += ms(t2, t3);
    tPresent += ms(t3, t4);
  }
  double n = static_cast<double>(state.iterations());
  state.counters["world_ms"] = tWorld / n;
  state.counters["chain_ms"] = tChain / n;
  state.counters["ui_ms"] = tUI / n;
  state.counters["present_ms"] = tPresent / n;
  Blur::ResetCount();
  SceneGraph::Reset();
  UISystem::Reset();
  RenderPipeline::Reset();
}
BENCHMARK(BM_ComposedFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
