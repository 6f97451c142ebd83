#include "render/Blur.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "app/ClockState.h"
#include "engine/Engine.h"
#include "engine/core/Reflect.h"
#include "engine/core/Resets.h"
#include "engine/core/WorkerPool.h"
#include "engine/render/RenderTargets.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"

// The levels of the chain on the processor, kept between frames. Level 0 is the result picture
// itself (its size only is kept here); the others are held here.
struct Blur::Chain {
  // Rows of 0xAARRGGBB.
  struct Level {
    int w = 0, h = 0;
    std::vector<std::uint32_t> px;
  };
  std::vector<Level> levels;
};

namespace {

const bool s_registeredReset = engine::Resets::Register(&Blur::ResetCount);

// Draws the source scaled over the whole target with linear filtering: at half size each target
// pixel is the mean of four source pixels.
void DrawReduced(engine::Renderer& renderer, engine::Texture& source, const TexturePtr& target) {
  if (!renderer.SetRenderTarget(target)) return;
  engine::SetLinearFiltering(source, true);
  float w = static_cast<float>(renderer.outputWidth()), h = static_cast<float>(renderer.outputHeight());
  renderer.DrawTexture(source, {}, {0, 0, w, h}, engine::render::kWhite, engine::BlendMode::None);
}

// Lays the source over the whole target at that opacity, sampled with linear filtering so that
// the reduced picture shows out of focus rather than in blocks. The software renderer blends a
// scaled picture, or one with its own alpha, several times slower than an unscaled opaque one, so
// a smaller source is first stretched (without blending) into a pooled opaque picture of the
// target's size, and that is blended. The world picture the blur reduces is opaque (its camera
// clears to an opaque colour), so nothing of its alpha is lost.
void DrawBlended(engine::Renderer& renderer, engine::RenderTexturePool& pool, engine::Texture& source,
                 const TexturePtr& target, float alpha) {
  if (alpha <= 0 || !target) return;
  engine::Color tint{1, 1, 1, std::min(alpha, 1.0f)};
  const int w = target->width(), h = target->height();
  const engine::Rect all{0, 0, static_cast<float>(w), static_cast<float>(h)};
  TexturePtr up;
  if (source.width() != w || source.height() != h) up = pool.Get(w, h, true);
  if (up && renderer.SetRenderTarget(up)) {
    engine::SetLinearFiltering(source, true);
    renderer.DrawTexture(source, {}, all, engine::render::kWhite, engine::BlendMode::None);
    if (renderer.SetRenderTarget(target)) {
      engine::SetLinearFiltering(*up, false);
      renderer.DrawTexture(*up, {}, all, tint, engine::BlendMode::Blend);
      engine::SetLinearFiltering(*up, true);
    }
    pool.Release(up);
    return;
  }
  if (up) pool.Release(up);
  if (!renderer.SetRenderTarget(target)) return;
  engine::SetLinearFiltering(source, true);
  renderer.DrawTexture(source, {}, all, tint, engine::BlendMode::Blend);
}


// --- The chain on the processor -------------------------------------------------------------
// The software renderer's own chain stretches every level through a temporary picture of the
// target's size and blends it pixel by pixel; reading the source back once, working the levels
// out here and putting the result in place with one plain copy costs a fraction of that. Every
// step gives exactly the renderer's pixels: its linear filter weighs each pair of neighbours in
// 128ths (first down, then across, rounded down once after both), and its blend of a picture
// without alpha at an opacity a adds (s - d) * a / 256 rounded down to what is there, leaving the
// pixel fully opaque.

using Level = Blur::Chain::Level;

// Rows of a picture `pitch` pixels apart: a level of the chain, or the picture being written.
struct View {
  std::uint32_t* px = nullptr;
  int w = 0, h = 0, pitch = 0;
};

View Of(Level& level) { return {level.px.data(), level.w, level.h, level.w}; }

// Rows of a picture this size or larger are split across the worker pool, each band at least
// this many pixels; the rows are independent, so the pixels are those of one thread.
constexpr int kSplitPixels = 32768;

int MinRows(int width) { return std::max(8, kSplitPixels / std::max(1, width)); }

// Where each of `to` places samples a linear stretch from `from` places (at least two): the first
// of the two neighbours and the weight, of 128, of the second.
struct Taps {
  std::vector<int> index, weight;
};

void MakeTaps(int from, int to, Taps& taps) {
  taps.index.resize(static_cast<std::size_t>(to));
  taps.weight.resize(static_cast<std::size_t>(to));
  // The step and the first place in 16.16 fixed point, the first place centred as the filter
  // centres it (half a step, rounded, less half a place).
  const std::int64_t step = (static_cast<std::int64_t>(from) << 16) / to;
  std::int64_t place = ((step * 32768 + 32768) >> 16) - 32768;
  for (std::size_t i = 0; i < static_cast<std::size_t>(to); ++i, place += step) {
    const std::int64_t first = place >> 16;
    if (place < 0) {
      taps.index[i] = 0;
      taps.weight[i] = 0;
    } else if (first > from - 2) {
      taps.index[i] = from - 2;
      taps.weight[i] = 128;
    } else {
      taps.index[i] = static_cast<int>(first);
      taps.weight[i] = static_cast<int>((place >> 9) & 127);
    }
  }
}

// One channel of a pixel laid over another at opacity `a` (1-254): the difference times a, kept
// to 16 bits and shifted down a byte, added to what is there and kept to a byte, as the renderer
// works it out (for a difference below zero this rounds down too).
inline std::uint32_t BlendChannel(std::uint32_t s, std::uint32_t d, int a) {
  const int t = ((static_cast<int>(s) - static_cast<int>(d)) * a) & 0xffff;
  return (d + static_cast<std::uint32_t>(t >> 8)) & 0xff;
}

// Rows y0 to y1 of `from` stretched over `out` (see Stretch).
void StretchRows(const View& from, const View& out, bool over, int a, const Taps& across, const Taps& down, bool twice,
                 int y0, int y1);

// Stretches `from` over the whole of `out` with linear filtering, row by row, the rows split
// across the worker pool. With `over`, each stretched pixel is laid over the one already at its
// place at opacity `a` (1-254, or 255 to replace it), fully opaque; without, it is written.
void Stretch(const View& from, const View& out, bool over, int a) {
  const int w = out.w, h = out.h;
  Taps across, down;
  MakeTaps(from.w, w, across);
  MakeTaps(from.h, h, down);
  bool twice = false;
#if defined(__SSE2__)
  // Whether the stretch is to exactly twice the size with the filter's usual places (see below).
  twice = w == 2 * from.w;
  for (int x = 0; x < w && twice; ++x) {
    const int j = across.index[static_cast<std::size_t>(x)], wx = across.weight[static_cast<std::size_t>(x)];
    if (x == 0) twice = j == 0 && wx == 0;
    else if (x == w - 1) twice = j == from.w - 2 && wx == 128;
    else twice = j == (x - 1) / 2 && wx == (x % 2 == 1 ? 32 : 96);
  }
#endif
  engine::WorkerPool::instance().For(h, MinRows(w), [&](int y0, int y1) {
    StretchRows(from, out, over, a, across, down, twice, y0, y1);
  });
}

void StretchRows(const View& from, const View& out, bool over, int a, const Taps& across, const Taps& down,
                 [[maybe_unused]] bool twice, int y0, int y1) {
  const int w = out.w;
  // A row of the two source rows weighed together, four 16-bit channels a pixel; one for each
  // thread, kept between frames.
  thread_local std::vector<std::uint16_t> mixed;
  mixed.resize(static_cast<std::size_t>(from.w) * 4);
  for (int y = y0; y < y1; ++y) {
    const int fy = down.index[static_cast<std::size_t>(y)], wy = down.weight[static_cast<std::size_t>(y)];
    const auto* top = reinterpret_cast<const std::uint8_t*>(from.px + static_cast<std::ptrdiff_t>(fy) * from.pitch);
    const auto* bottom = top + static_cast<std::ptrdiff_t>(from.pitch) * 4;
    const std::size_t n = static_cast<std::size_t>(from.w) * 4;
    for (std::size_t i = 0; i < n; ++i)
      mixed[i] = static_cast<std::uint16_t>(top[i] * (128 - wy) + bottom[i] * wy);
    std::uint32_t* row = out.px + static_cast<std::ptrdiff_t>(y) * out.pitch;
    // Laid over what is there: each pixel is read before it is written, and only by its own.
    const std::uint32_t* below = over ? row : nullptr;
    int x = 0;
#if defined(__SSE2__)
    // Each pair of neighbours' channels weighed across in one multiply-add, two pixels at a time;
    // two pixels between the same neighbours (a stretch to twice the size) share their load.
    const __m128i alphaByte = _mm_set1_epi32(static_cast<int>(0xff000000u)), low = _mm_set1_epi16(0xff);
    const __m128i opacity = _mm_set1_epi16(static_cast<short>(a)), zero = _mm_setzero_si128();
    auto neighbours = [&](int at) {
      const std::size_t j = static_cast<std::size_t>(across.index[static_cast<std::size_t>(at)]) * 4;
      const __m128i pair = _mm_loadu_si128(reinterpret_cast<const __m128i*>(mixed.data() + j));
      return _mm_unpacklo_epi16(pair, _mm_unpackhi_epi64(pair, pair));
    };
    auto weighed = [&](const __m128i& channels, int at) {
      const int wx = across.weight[static_cast<std::size_t>(at)];
      const __m128i weights =
          _mm_set1_epi32(static_cast<int>((static_cast<unsigned>(wx) << 16) | static_cast<unsigned>(128 - wx)));
      return _mm_srli_epi32(_mm_madd_epi16(channels, weights), 14);
    };
    // Lays one or two weighed pixels (16-bit channels) over what is below and stores them.
    auto put = [&](__m128i v, int count) {
      if (below) {
        if (a < 255) {
          const __m128i under2 = count == 2 ? _mm_loadl_epi64(reinterpret_cast<const __m128i*>(below + x))
                                            : _mm_cvtsi32_si128(static_cast<int>(below[x]));
          const __m128i d = _mm_unpacklo_epi8(under2, zero);
          const __m128i t = _mm_srli_epi16(_mm_mullo_epi16(_mm_sub_epi16(v, d), opacity), 8);
          v = _mm_and_si128(_mm_add_epi16(d, t), low);
        }
        v = _mm_or_si128(_mm_packus_epi16(v, v), alphaByte);
      } else {
        v = _mm_packus_epi16(v, v);
      }
      if (count == 2) _mm_storel_epi64(reinterpret_cast<__m128i*>(row + x), v);
      else row[x] = static_cast<std::uint32_t>(_mm_cvtsi128_si32(v));
    };
    const int* index = across.index.data();
    if (twice && x == 0 && w >= 6) {
      // To twice the size, pixel 2j + 1 lies a quarter and 2j + 2 three quarters of the way from
      // neighbour j to j + 1: four pixels from two overlapping loads with fixed weights.
      put(_mm_packs_epi32(weighed(neighbours(0), 0), zero), 1);
      x = 1;
      const __m128i nearFirst = _mm_set1_epi32((32 << 16) | 96), nearSecond = _mm_set1_epi32((96 << 16) | 32);
      for (; x + 4 <= w - 1; x += 4) {
        const std::size_t j = static_cast<std::size_t>(x - 1) / 2 * 4;
        const __m128i p0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(mixed.data() + j));
        const __m128i p1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(mixed.data() + j + 4));
        const __m128i c0 = _mm_unpacklo_epi16(p0, _mm_unpackhi_epi64(p0, p0));
        const __m128i c1 = _mm_unpacklo_epi16(p1, _mm_unpackhi_epi64(p1, p1));
        __m128i lo = _mm_packs_epi32(_mm_srli_epi32(_mm_madd_epi16(c0, nearFirst), 14),
                                     _mm_srli_epi32(_mm_madd_epi16(c0, nearSecond), 14));
        __m128i hi = _mm_packs_epi32(_mm_srli_epi32(_mm_madd_epi16(c1, nearFirst), 14),
                                     _mm_srli_epi32(_mm_madd_epi16(c1, nearSecond), 14));
        __m128i v;
        if (below) {
          if (a < 255) {
            const __m128i under4 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(below + x));
            const __m128i dlo = _mm_unpacklo_epi8(under4, zero), dhi = _mm_unpackhi_epi8(under4, zero);
            lo = _mm_and_si128(_mm_add_epi16(dlo, _mm_srli_epi16(_mm_mullo_epi16(_mm_sub_epi16(lo, dlo), opacity), 8)), low);
            hi = _mm_and_si128(_mm_add_epi16(dhi, _mm_srli_epi16(_mm_mullo_epi16(_mm_sub_epi16(hi, dhi), opacity), 8)), low);
          }
          v = _mm_or_si128(_mm_packus_epi16(lo, hi), alphaByte);
        } else {
          v = _mm_packus_epi16(lo, hi);
        }
        _mm_storeu_si128(reinterpret_cast<__m128i*>(row + x), v);
      }
    }
    while (x < w) {
      const __m128i first = neighbours(x);
      if (x + 1 < w && index[x] == index[x + 1]) {
        put(_mm_packs_epi32(weighed(first, x), weighed(first, x + 1)), 2);
        x += 2;
      } else if (x + 1 < w && (x + 2 >= w || index[x + 1] != index[x + 2])) {
        put(_mm_packs_epi32(weighed(first, x), weighed(neighbours(x + 1), x + 1)), 2);
        x += 2;
      } else {
        put(_mm_packs_epi32(weighed(first, x), zero), 1);
        x += 1;
      }
    }
#endif
    for (; x < w; ++x) {
      const std::size_t j = static_cast<std::size_t>(across.index[static_cast<std::size_t>(x)]) * 4;
      const std::uint32_t wx = static_cast<std::uint32_t>(across.weight[static_cast<std::size_t>(x)]);
      std::uint32_t p = 0;
      for (std::size_t c = 0; c < 4; ++c) {
        std::uint32_t v = (mixed[j + c] * (128 - wx) + mixed[j + 4 + c] * wx) >> 14;
        if (below && c < 3 && a < 255) v = BlendChannel(v, (below[x] >> (8 * c)) & 0xff, a);
        p |= v << (8 * c);
      }
      if (below) p |= 0xff000000u;
      row[x] = p;
    }
  }
}

// Rows y0 to y1 of the half-size picture (see Reduce).
void ReduceRows(const View& from, const View& to, int y0, int y1) {
  for (int y = y0; y < y1; ++y) {
    const auto* a = reinterpret_cast<const std::uint8_t*>(from.px + static_cast<std::ptrdiff_t>(2 * y) * from.pitch);
    const auto* b = a + static_cast<std::ptrdiff_t>(from.pitch) * 4;
    auto* o = reinterpret_cast<std::uint8_t*>(to.px + static_cast<std::ptrdiff_t>(y) * to.pitch);
    int x = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    for (; x + 2 <= to.w; x += 2) {
      const __m128i ra = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + 8 * x));
      const __m128i rb = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + 8 * x));
      const __m128i lo = _mm_add_epi16(_mm_unpacklo_epi8(ra, zero), _mm_unpacklo_epi8(rb, zero));
      const __m128i hi = _mm_add_epi16(_mm_unpackhi_epi8(ra, zero), _mm_unpackhi_epi8(rb, zero));
      const __m128i sum = _mm_add_epi16(_mm_unpacklo_epi64(lo, hi), _mm_unpackhi_epi64(lo, hi));
      const __m128i mean = _mm_srli_epi16(sum, 2);
      _mm_storel_epi64(reinterpret_cast<__m128i*>(o + 4 * x), _mm_packus_epi16(mean, zero));
    }
#endif
    for (; x < to.w; ++x)
      for (int c = 0; c < 4; ++c)
        o[4 * x + c] = static_cast<std::uint8_t>((a[8 * x + c] + a[8 * x + 4 + c] + b[8 * x + c] + b[8 * x + 4 + c]) >> 2);
  }
}

// The level's size for a picture of from.w x from.h at half size.
void SizeHalf(const View& from, Level& to) {
  to.w = from.w / 2;
  to.h = from.h / 2;
  to.px.resize(static_cast<std::size_t>(to.w) * static_cast<std::size_t>(to.h));
}

// The picture at half size, each pixel the mean of four rounded down (the linear filter's result
// at exactly half size); other sizes go through the stretch. The rows are split across the pool.
void Reduce(const View& from, Level& level) {
  SizeHalf(from, level);
  const View to = Of(level);
  if (from.w != 2 * to.w || from.h != 2 * to.h) {
    Stretch(from, to, false, 0);
    return;
  }
  engine::WorkerPool::instance().For(to.h, MinRows(to.w), [&](int y0, int y1) { ReduceRows(from, to, y0, y1); });
}

// The opacity byte of a blended draw at `alpha` (255: a plain copy); -1 where the draw is not
// one of those worked out here (nothing drawn, or a blend at 0 or 255, which the renderer does
// another way).
int OpacityByte(float alpha) {
  if (alpha >= 1.0f) return 255;
  const long a = std::lround(alpha * 255.0f);
  return alpha > 0 && a >= 1 && a <= 254 ? static_cast<int>(a) : -1;
}

}  // namespace

void Blur::Reflect(engine::Reflector& r) {
  PostProcessEffect::Reflect(r);
  r.Field("blurIterations", blurIterations);
  r.Field("fadeTime", fadeTime);
}

void Blur::StepLevel(float dt) {
  // Without Dialog time (that clock or a later one paused) the level and the running state stay.
  if (dt <= 0) return;
  float target = s_nPush >= 1 ? 1.0f : 0.0f;
  if (m_uCur > target) m_uCur = fadeTime < dt ? target : std::max(target, m_uCur - dt / fadeTime);
  else if (m_uCur < target) m_uCur = fadeTime < dt ? target : std::min(target, m_uCur + dt / fadeTime);
  setRunning(m_uCur >= 0.0001f);
}

void Blur::LateUpdate() { StepLevel(ClockState::Dt(ClockState::Clock::Dialog)); }

Blur::Blur() : m_chain(std::make_unique<Chain>()) { s_all.push_back(this); }
Blur::~Blur() { s_all.erase(std::remove(s_all.begin(), s_all.end(), this), s_all.end()); }

float Blur::Opacity(int k) const {
  static const float kX[] = {0.5f, 0.4f, 0.47826087f, 0.4893617f};
  float x = k < 4 ? kX[k] : 0.49473685f;
  if (k == std::max(0, blurIterations)) x *= m_uCur;
  // The two passes of the 9-tap blend (alpha x / (1 - x), then x) leave the reduced picture with a
  // weight of 2x over what was there: one draw at 2x gives the same picture at half the cost.
  return 2 * x;
}

bool Blur::RunOnProcessor(engine::Renderer& renderer, const TexturePtr& source, const TexturePtr& destination) {
  if (!renderer.isSoftware() || (engine::Engine::instance && !engine::Engine::instance->drawsFrames())) return false;
  const int w = source->width(), h = source->height();
  if (destination->width() != w || destination->height() != h) return false;
  const int depth = std::max(0, blurIterations);
  std::vector<int> opacity(static_cast<std::size_t>(depth) + 1);
  for (int d = 0; d <= depth; ++d) opacity[static_cast<std::size_t>(d)] = OpacityByte(Opacity(depth - d));
  for (int o : opacity)
    if (o < 0) return false;
  if (!PrepareChain(renderer, w, h)) return false;
  std::vector<Level>& levels = m_chain->levels;
  // The source is read straight into the result picture, reduced level by level from there, and
  // the levels laid back over it in place: level d + 1 is level d at half size; level d gets
  // level d + 1 stretched and laid back over it.
  bool done = false;
  auto write = [&](std::uint32_t* rows, int pitch) {
    if (!renderer.ReadTexturePixels(*source, rows, pitch)) return;
    const View top{rows, w, h, pitch};
    Reduce(top, levels[1]);
    for (int d = 1; d <= depth; ++d) Reduce(Of(levels[static_cast<std::size_t>(d)]), levels[static_cast<std::size_t>(d) + 1]);
    for (int d = depth; d >= 1; --d)
      Stretch(Of(levels[static_cast<std::size_t>(d) + 1]), Of(levels[static_cast<std::size_t>(d)]), true,
              opacity[static_cast<std::size_t>(d)]);
    Stretch(Of(levels[1]), top, true, opacity[0]);
    done = true;
  };
  if (!renderer.WriteTexturePixels(*m_result, write)) {
    m_result = nullptr;
    return false;
  }
  if (!done) return false;
  CopyTexture(renderer, *m_result, destination);
  return true;
}

bool Blur::PrepareChain(engine::Renderer& renderer, int w, int h) {
  if (!renderer.isSoftware() || (engine::Engine::instance && !engine::Engine::instance->drawsFrames())) return false;
  const int depth = std::max(0, blurIterations);
  // Every level must be at least two pixels across and down for the filter's pairs.
  for (int d = 0, lw = w, lh = h; d <= depth; ++d) {
    lw /= 2;
    lh /= 2;
    if (lw < 2 || lh < 2) return false;
  }
  std::vector<Level>& levels = m_chain->levels;
  levels.resize(static_cast<std::size_t>(depth) + 2);
  // Level 0 is the result picture itself.
  levels[0].w = w;
  levels[0].h = h;
  for (std::size_t d = 1; d < levels.size(); ++d)
    SizeHalf({nullptr, levels[d - 1].w, levels[d - 1].h, levels[d - 1].w}, levels[d]);
  // A picture of another size, or of another renderer, is made again.
  if (!m_result || engine::IsTextureLost(*m_result) || m_result->width() != w || m_result->height() != h) {
    m_result = nullptr;
    m_cacheSource.reset();
    m_result = renderer.CreateStreamingTexture(w, h, "blurred");
  }
  return m_result != nullptr;
}

void Blur::PrepareAll(engine::Renderer& renderer, int width, int height) {
  for (Blur* blur : s_all) blur->PrepareChain(renderer, width, height);
}

void Blur::Run(engine::Renderer& renderer, engine::RenderTexturePool& pool, const TexturePtr& source,
               const TexturePtr& destination) {
  if (m_uCur <= 0 || !destination) {
    CopyTexture(renderer, *source, destination);
    return;
  }
  const TexturePtr& kept = m_cacheOnProcessor ? m_result : m_cache;
  const bool same = kept && !engine::IsTextureLost(*kept) && kept->width() == destination->width() &&
                    kept->height() == destination->height() && m_cacheSource.lock() == source &&
                    m_cacheVersion == source->drawVersion() && m_cacheLevel == m_uCur &&
                    m_cacheIterations == blurIterations;
  if (same) {
    CopyTexture(renderer, *kept, destination);
    return;
  }
  m_cacheSource.reset();
  if (RunOnProcessor(renderer, source, destination)) {
    // The picture just written is the one kept.
    if (m_cache) pool.Release(m_cache);
    m_cache = nullptr;
    m_cacheOnProcessor = true;
    m_cacheSource = source;
    m_cacheVersion = source->drawVersion();
    m_cacheLevel = m_uCur;
    m_cacheIterations = blurIterations;
    return;
  }
  m_cacheOnProcessor = false;
  CopyTexture(renderer, *source, destination);
  Step(renderer, pool, std::max(0, blurIterations), source, destination);
  if (m_cache && (engine::IsTextureLost(*m_cache) || m_cache->width() != destination->width() ||
                  m_cache->height() != destination->height())) {
    pool.Release(m_cache);
    m_cache = nullptr;
  }
  if (!m_cache) m_cache = pool.Get(destination->width(), destination->height());
  m_cacheSource.reset();
  if (!m_cache) return;
  CopyTexture(renderer, *destination, m_cache);
  m_cacheSource = source;
  m_cacheVersion = source->drawVersion();
  m_cacheLevel = m_uCur;
  m_cacheIterations = blurIterations;
}

void Blur::Step(engine::Renderer& renderer, engine::RenderTexturePool& pool, int k, const TexturePtr& source,
                const TexturePtr& destination) {
  int w = source->width() / 2, h = source->height() / 2;
  if (w < 1 || h < 1) return;
  TexturePtr half = pool.Get(w, h);
  if (!half) return;
  DrawReduced(renderer, *source, half);
  if (k >= 1) Step(renderer, pool, k - 1, half, half);
  DrawBlended(renderer, pool, *half, destination, Opacity(k));
  pool.Release(half);
}

std::size_t Blur::chainBytes() const {
  std::size_t bytes = 0;
  for (const Chain::Level& level : m_chain->levels) bytes += level.px.capacity() * sizeof(std::uint32_t);
  return bytes;
}
