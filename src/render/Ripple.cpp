/*
 * Keeps the shock-wave records, turns the strongest into screen rings each frame and bends the
 * picture around them. Trigger stores rings with a start time on the World clock; LateUpdate
 * passes that clock and the window size to StepRings, which sorts the records, switches the effect
 * in or out of the chain and fills the ring parameters that Run later reads. The sort order is
 * shared ground: TriggerInternal relies on the last record being the weakest, StepRings on the
 * first being the strongest.
 */
#include "render/Ripple.h"

#include <algorithm>
#include <cmath>

#include "app/ClockState.h"
#include "data/records/MRipple.h"
#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/render/Texture.h"
#include "render/RenderServices.h"
#include "render/UpRender.h"

// Time before t0 is the fade-in, time after it the expansion. With width 100, speed 200, lifetime
// 2 and a window 768 high, 0.25 s before t0 gives m = 0.5, so radius 0 and strength 25; 1 s after
// t0 gives o = 0.5, so radius 200 and strength 75.
Ripple::RingParam Ripple::RingAt(const Record& record, double t, engine::Vec2 windowPos, float windowHeight) {
  float d = static_cast<float>(t - record.t0);
  // Capping at the lifetime stops the radius growing for an expired ring that still fills one of
  // the four drawn slots; its strength is 0 by then.
  float r = d < 0 ? 0.0f : std::min(d, record.lifetime);
  float f;
  if (d < 0) {
    // The ring fades in over width / speed seconds. A speed of 0 or below would divide by zero:
    // its fade-in is endless, so it stands at the limit, full strength; a width of 0 has none.
    float m = 1.0f;
    if (record.speed > 0) {
      float growTime = record.width / record.speed;
      m = growTime != 0 ? std::clamp(d / growTime + 1.0f, 0.0f, 1.0f) : 0.0f;
    }
    f = m * m;
  } else {
    float o = std::clamp(d / record.lifetime, 0.0f, 1.0f);
    f = 1.0f - o * o;
  }
  float k = windowHeight / 768.0f;
  return {windowPos.x, windowPos.y, k * record.speed * r, k * record.width * f};
}

Ripple* Ripple::instance() {
  if (s_ripple) return s_ripple;
  engine::Camera* cam = RenderServices::Instance().WorldCamera();
  // Without a world camera the effect gets an object of its own. The cached pointer is kept even
  // if a camera appears later, until this component is destroyed.
  engine::GameObject* host = cam ? &cam->gameObject() : engine::GameObject::Create("ripple");
  s_ripple = host->AddComponent<Ripple>();
  return s_ripple;
}

Ripple::~Ripple() {
  // The comparison keeps a dying component from clearing the pointer to another one that has taken
  // its place.
  if (s_ripple == this) s_ripple = nullptr;
}

void Ripple::OnDestroy() {
  if (s_ripple == this) s_ripple = nullptr;
}

void Ripple::Trigger(const engine::Vec3& position, const std::string& name) {
  std::shared_ptr<MRipple> def = MRipple::RippleFind(name);
  if (!def) return;
  // Read once, so all rings of a definition share a start and differ only by their own delays.
  double now = ClockState::T(ClockState::Clock::World);
  for (const MRipple::Ring& ring : def->rings)
    TriggerInternal(position, ring.width, ring.speed, ring.lifetime, ring.delay, now);
}

void Ripple::Trigger(const engine::Vec3& position, float width, float speed, float lifetime) {
  TriggerInternal(position, width, speed, lifetime, 0, ClockState::T(ClockState::Clock::World));
}

void Ripple::TriggerInternal(const engine::Vec3& position, float width, float speed, float lifetime, float delay,
                             double now) {
  // Strength and RingAt divide by the lifetime, so a ring with practically none is dropped here.
  if (lifetime < 0.0001f) return;
  double t0 = now + delay;
  // Moves t0 past the fade-in, which RingAt counts backwards from t0: width 100 and speed 200 put
  // it 0.5 s later, so the ring starts to show right when its delay ends.
  if (speed > 0.0001f) t0 += width / speed;
  Order(now);
  // Sorting first makes the last slot the weakest. An expired ring has negative strength and falls
  // behind an unused record at 0, so it is reused first; a live ring is lost only when all eight
  // are live.
  m_aRipple.back() = Record{t0, position, width, speed, lifetime};
}

void Ripple::Order(double t) {
  std::stable_sort(m_aRipple.begin(), m_aRipple.end(),
                   [t](const Record& a, const Record& b) { return a.Strength(t) > b.Strength(t); });
}

void Ripple::StepRings(double t, float windowWidth, float windowHeight) {
  Order(t);
  m_windowWidth = windowWidth;
  m_windowHeight = windowHeight;
  const Record& first = m_aRipple.front();
  // A live ring of positive width has positive strength and sorts ahead of expired ones, so an
  // expired front record means nothing is left to draw.
  if (t >= first.t0 + first.lifetime) {
    setRunning(false);
    return;
  }
  setRunning(true);
  engine::Camera* cam = RenderServices::Instance().WorldCamera();
  for (std::size_t i = 0; i < m_aParam.size(); ++i) {
    engine::Vec2 pos{};
    if (cam) {
      engine::Vec3 s = cam->WorldToScreenPoint(m_aRipple[i].pos);
      // The camera's point is in render-target pixels; the ring parameters are kept in window
      // pixels.
      pos = UpRender::PosRenderToScreen({s.x, s.y});
    }
    m_aParam[i] = RingAt(m_aRipple[i], t, pos, windowHeight);
  }
}

void Ripple::LateUpdate() {
  engine::Vec2 window = UpRender::windowSize();
  StepRings(ClockState::T(ClockState::Clock::World), window.x, window.y);
}

void Ripple::Run(engine::Renderer& renderer, engine::RenderTexturePool&, const TexturePtr& source,
                 const TexturePtr& destination) {
  if (!renderer.SetRenderTarget(destination)) return;
  const int kCols = 48, kRows = 27;
  float w = static_cast<float>(renderer.outputWidth()), h = static_cast<float>(renderer.outputHeight());
  // Scales window pixels to the target's pixels; the lower bound of 1 avoids dividing by an empty
  // window.
  float sx = w / std::max(1.0f, m_windowWidth), sy = h / std::max(1.0f, m_windowHeight);
  std::vector<engine::ScreenVertex> verts;
  verts.reserve((kCols + 1) * (kRows + 1));
  for (int r = 0; r <= kRows; ++r) {
    for (int c = 0; c <= kCols; ++c) {
      float x = w * static_cast<float>(c) / kCols, y = h * static_cast<float>(r) / kRows;
      float u = x, v = y;
      // Each ring pulls the picture outward near its radius: the sample point moves toward the
      // centre by the strength, fading with the distance from the ring.
      for (const RingParam& p : m_aParam) {
        if (p.strength <= 0) continue;
        // Flips y, as the ring's centre is measured from the opposite edge to the grid's rows.
        float cx = p.x * sx, cy = h - p.y * sy;
        float dx = x - cx, dy = y - cy;
        float dist = std::sqrt(dx * dx + dy * dy);
        float band = std::max(1.0f, p.strength * sx);
        float near = 1.0f - std::min(1.0f, std::fabs(dist - p.radius * sx) / band);
        if (near <= 0 || dist < 0.001f) continue;
        // With a band of 40 pixels the shift is 10 on the ring itself, 2.5 at 20 pixels from it
        // and none from 40 on. Shifts from several rings add up.
        float push = near * near * 0.25f * band;
        u -= dx / dist * push;
        v -= dy / dist * push;
      }
      engine::ScreenVertex sv;
      sv.x = x;
      sv.y = y;
      // Keeps shifted samples inside the source at the picture's borders.
      sv.u = std::clamp(u / w, 0.0f, 1.0f);
      sv.v = std::clamp(v / h, 0.0f, 1.0f);
      verts.push_back(sv);
    }
  }
  std::vector<int> indices;
  indices.reserve(kCols * kRows * 6);
  for (int r = 0; r < kRows; ++r) {
    for (int c = 0; c < kCols; ++c) {
      int i = r * (kCols + 1) + c;
      // Two triangles per cell over rows of 49 vertices: the first cell uses 0, 1, 49 and 1, 50,
      // 49.
      indices.insert(indices.end(), {i, i + 1, i + kCols + 1, i + 1, i + kCols + 2, i + kCols + 1});
    }
  }
  renderer.DrawGeometry(source.get(), verts, indices, engine::BlendMode::None);
}
