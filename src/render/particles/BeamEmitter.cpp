/*
 * Drives two kinds of sprite beam, both stepped in LateUpdate and both holding child sprite
 * objects by reference, so a renderer is tested before use. In BeamEmitter2, Trigger resets the
 * head and tail distances; each step moves them, turns them into a range of chunk indices and
 * hands chunks outside that range to a fading list. In BeamEmitter, segments pass between an
 * unused pool and a shown list, paid for from a fractional budget. Start turns frame names into
 * sprites, so the names have to be set before it runs.
 */
#include "render/particles/BeamEmitter.h"

#include <algorithm>
#include <cmath>

#include "app/ClockState.h"
#include "app/assets/SpriteLoader.h"
#include "data/records/MParticleSystem.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/Texture.h"
#include "world/WaaServices.h"

namespace {

constexpr float RAD2DEG = 57.29578f;
constexpr float FINAL_ALPHA_GONE = 0.0001f;

double Now() { return ClockState::T(ClockState::Clock::World); }
float Dt() { return ClockState::Dt(ClockState::Clock::World); }

// The nearest integer, a half going to the even neighbour.
float RoundHalfEven(float x) {
  const float lower = std::floor(x);
  const float frac = x - lower;
  if (frac > 0.5f) return lower + 1;
  if (frac < 0.5f) return lower;
  return std::fmod(lower, 2.0f) == 0 ? lower : lower + 1;
}

std::vector<std::shared_ptr<engine::Sprite>> LoadFrames(const std::vector<std::string>& names) {
  std::vector<std::shared_ptr<engine::Sprite>> out;
  out.reserve(names.size());
  for (const std::string& name : names) out.push_back(SpriteLoader::SpriteParticleForName(name, -1));
  return out;
}

// One black pixel, pivot at its lower-left corner, one pixel per unit: the segment of a beam
// without frames.
std::shared_ptr<engine::Sprite> BlackPixel() {
  static const std::shared_ptr<engine::Sprite> sprite = [] {
    auto tex = engine::Texture::FromPixels(1, 1, {engine::Pixel{0, 0, 0, 255}}, "black");
    return engine::Sprite::Create(tex, {0, 0, 1, 1}, {0, 0}, 1.0f, engine::SpriteMeshType::FullRect);
  }();
  return sprite;
}

void SetAlpha(engine::SpriteRenderer& rend, float alpha) {
  engine::Color c = rend.color;
  c.a = alpha;
  rend.color = c;
}

}  // namespace

// ------------------------------------------------------------------------------------------------
// BeamEmitter2: configuration and triggering

void BeamEmitter2::Init(MParticleSystem* mpsys) {
  if (!mpsys) return;
  spriteNames = MData::SplitArray(mpsys->GetStr("spriteNames"), true);
  // These fallbacks differ from the member defaults: a record without a spacing gives 10, whereas
  // a component that never went through Init keeps 100.
  spacing = mpsys->GetFloat("spacing", 10);
  travelSpeed = mpsys->GetFloat("speed", 100);
  duration = mpsys->GetFloat("duration", 1);
  lifetime = mpsys->GetFloat("lifetime", 1);
  fadeInTime = mpsys->GetFloat("fadeInTime", 0);
  fadeOutTime = mpsys->GetFloat("fadeOutTime", 0);
  // Falls back to the value read just above, so fadeOutTime has to be read first.
  fadeOutTimeFinal = mpsys->GetFloat("fadeOutTimeFinal", fadeOutTime);
  const std::string animation = mpsys->GetStr("animation");
  // Any other text gives None: each chunk then keeps the random frame it was created with.
  animationType = animation == "ordered" ? AnimType::Ordered : animation == "random" ? AnimType::Random : AnimType::None;
  // The current value is the fallback, so a record without the key leaves the setting alone.
  triggerOnSpawn = mpsys->GetBool("triggerOnSpawn", triggerOnSpawn);
  unspawnOnUntrigger = mpsys->GetBool("unspawnOnUntrigger", unspawnOnUntrigger);
}

void BeamEmitter2::Trigger() {
  // A repeated call while triggered must not restart the beam, or its head would jump back to the
  // start.
  if (m_fTriggered) return;
  m_fTriggered = m_fWasTriggered = true;
  hitEnd = false;
  m_tStarted = Now();
  m_sStartCur = m_sEndCur = 0;
}

engine::Vec3 BeamEmitter2::start() const {
  // With a transform set, startPosition is a point in that transform's space and goes through
  // world space into the emitter's; end() works the same way.
  const engine::Transform* space = startTransform.get();
  return space ? transform().InverseTransformPoint(space->TransformPoint(startPosition)) : startPosition;
}

engine::Vec3 BeamEmitter2::end() const {
  const engine::Transform* space = endTransform.get();
  return space ? transform().InverseTransformPoint(space->TransformPoint(endPosition)) : endPosition;
}

void BeamEmitter2::Start() {
  // Sprites assigned beforehand take precedence over the names.
  if (sprites.empty() && !spriteNames.empty()) sprites = LoadFrames(spriteNames);
  if (triggerOnSpawn && !m_fTriggered) Trigger();
}

// ------------------------------------------------------------------------------------------------
// BeamEmitter2: frame step

void BeamEmitter2::LateUpdate() {
  if (sprites.empty()) {
    // Nothing to draw: report the end at once so that whoever waits for it is not held up.
    if (m_fTriggered) {
      hitEnd = true;
      m_fTriggered = false;
    }
    return;
  }
  if (!isRunning()) return;

  const float dt = Dt();
  const double now = Now();
  // Both ends are read anew each frame, so the beam follows transforms that move.
  const engine::Vec3 s = start();
  const engine::Vec3 d = end() - s;
  float len = d.Length();
  if (!std::isfinite(len)) len = 0;
  // Distance covered this frame: a speed of 100 and a dt of 0.02 give 2 units. Without a positive
  // speed the step exceeds any length, so the head arrives in its first frame.
  const float step = travelSpeed > 0 ? travelSpeed * dt : std::numeric_limits<float>::max();

  // Head, then the tail once the beam has stood for its duration.
  if (len - m_sEndCur <= step) {
    // Compares the distance left, which also covers a beam that has shrunk: if the length falls
    // from 300 to 200 with the head at 250, the difference is -50 and the head snaps back to 200.
    m_sEndCur = len;
    hitEnd = true;
  } else {
    m_sEndCur += step;
  }
  if (duration > 0 && now - m_tStarted >= duration) m_sStartCur = len - m_sStartCur <= step ? len : m_sStartCur + step;

  // A beam of no length has reached its end and has no chunks.
  int first = 0, last = 0, count = 1;
  float h = 0;
  if (len > 0) {
    float scaleSpacing = spacing;
    if (!(spacing > 0)) {
      if (!m_fWarnedSpacing) engine::Log::Warning("Beam " + gameObject().name() + ": spacing is not above 0, drawn as one chunk");
      m_fWarnedSpacing = true;
      scaleSpacing = len;
    } else {
      // Rounds to whole chunks that share the length evenly. Length 250 at spacing 100 is 2.5,
      // which goes to the even 2, so h is 125; length 350 is 3.5 and gives 4 chunks of 87.5. The
      // cap is tested before the cast, so a huge ratio cannot overflow the int.
      const float n = RoundHalfEven(len / spacing);
      count = n < 2 ? 1 : n > static_cast<float>(MAX_CHUNKS) ? MAX_CHUNKS : static_cast<int>(n);
    }
    h = len / static_cast<float>(count);
    // The ends lie within [0, len]; the clamp only takes up float rounding at the far end.
    first = static_cast<int>(std::clamp(std::floor(m_sStartCur / h), 0.0f, static_cast<float>(count)));
    // Floor for the tail and ceil for the head keep partly covered chunks. With h 100, tail 120
    // and head 250, first is 1 and last is 3, so chunks 1 and 2 stand. Once the tail reaches the
    // end, first equals count and the range is empty.
    last = static_cast<int>(std::clamp(std::ceil(m_sEndCur / h), 0.0f, static_cast<float>(count)));

    float tilt = 0;
    // The chunks' rotation is relative to the emitter, so the emitter's own x angle is taken off
    // the camera tilt.
    if (WaaServices::Instance().FExists()) tilt = WaaServices::Instance().CameraTilt() - transform().eulerAngles().x;
    const float angle = std::atan2(d.y, d.x) * RAD2DEG;

    // Runs backwards so that an erase does not shift the entries still to be visited.
    for (int i = static_cast<int>(m_aryChunk.size()) - 1; i >= 0; --i) {
      const Chunk& chunk = m_aryChunk[static_cast<size_t>(i)];
      if (chunk.index < first || chunk.index >= last) {
        m_aryChunkFadeOut.push_back(chunk);
        m_aryChunk.erase(m_aryChunk.begin() + i);
      }
    }

    const int frames = static_cast<int>(sprites.size());
    for (int u = first; u < last; ++u) {
      // The list holds a gapless run of indices beginning at first, so the place in it follows
      // from u. Missing chunks are therefore at the end, where push_back keeps the order.
      const size_t at = static_cast<size_t>(u - first);
      if (at >= m_aryChunk.size()) {
        engine::GameObject* go = engine::GameObject::Create("chunk_" + std::to_string(u));
        go->transform().SetParent(&transform(), false);
        Chunk chunk;
        chunk.sprend = go->AddComponent<engine::SpriteRenderer>();
        chunk.lastSpawnTime = now;
        // Ordered gives neighbouring chunks successive frames: with 3 frames, chunks 0 to 3 begin
        // on 0, 1, 2, 0.
        chunk.spriteIndex = animationType == AnimType::Ordered ? u % frames : engine::Random::Range(0, frames);
        m_aryChunk.push_back(chunk);
        SetFrame(m_aryChunk.back());
      }
      // Taken after the push_back, which may move the vector's storage and leave an earlier
      // reference dangling.
      Chunk& chunk = m_aryChunk[at];
      // Written each frame, because the chunk count changes with the beam's length.
      chunk.index = u;
      if (engine::SpriteRenderer* rend = chunk.sprend.get()) {
        engine::Transform& xfm = rend->transform();
        // Puts the chunk's centre at its share of the line: with length 300 and h 100, chunk 1
        // lies at 150 / 300, half way.
        xfm.SetLocalPosition(s + d * ((h / 2 + h * static_cast<float>(u)) / std::max(len, 1.0f)));
        xfm.SetLocalEulerAngles({tilt, 0, angle});
        // Stretches a frame to the real chunk length, taking spacing as its unscaled width: h 125
        // at spacing 100 gives 1.25.
        xfm.SetLocalScale({h / scaleSpacing, 1, 1});
      }
      FadeCycle(chunk, now);
    }
  } else {
    hitEnd = true;
    m_sStartCur = m_sEndCur = 0;
    for (auto it = m_aryChunk.rbegin(); it != m_aryChunk.rend(); ++it) m_aryChunkFadeOut.push_back(*it);
    m_aryChunk.clear();
  }

  // Chunks handed over above take their first final fade step in this same frame. Until this list
  // is empty isRunning() stays true, which keeps LateUpdate coming back here after the trigger is
  // cleared.
  for (int i = static_cast<int>(m_aryChunkFadeOut.size()) - 1; i >= 0; --i)
    if (FadeFinal(m_aryChunkFadeOut[static_cast<size_t>(i)], now, dt)) m_aryChunkFadeOut.erase(m_aryChunkFadeOut.begin() + i);

  // A beam whose head has not moved yet (a step without World time) has no chunks either: it
  // stops only once its head has reached the end, so that a projectile waiting for it lands.
  if (m_aryChunk.empty() && hitEnd) m_fTriggered = false;

  // Checked after the fades, so the object outlives its last visible chunk. The chunks are its
  // children.
  if (!isRunning() && unspawnOnUntrigger && m_fWasTriggered) engine::Destroy(gameObject());
}

void BeamEmitter2::SetFrame(Chunk& chunk) {
  engine::SpriteRenderer* rend = chunk.sprend.get();
  if (!rend || sprites.empty()) return;
  const int n = static_cast<int>(sprites.size());
  // The double modulo brings a negative index into range too: -1 with 4 frames gives 3.
  rend->sprite = sprites[static_cast<size_t>(((chunk.spriteIndex % n) + n) % n)];
}

void BeamEmitter2::FadeCycle(Chunk& chunk, double now) {
  float a = static_cast<float>(now - chunk.lastSpawnTime);
  if (a >= lifetime) {
    // Moves on by one lifetime instead of jumping to now, so the cycles keep their rhythm despite
    // uneven frames. After a long pause a chunk catches up one cycle per call.
    chunk.lastSpawnTime += lifetime;
    a = static_cast<float>(now - chunk.lastSpawnTime);
    const int n = static_cast<int>(sprites.size());
    if (animationType == AnimType::Random && n > 1) {
      // The offset runs from 1 to n - 1, so the next frame differs from the current one: with 4
      // frames, index 3 and offset 2 give 1.
      chunk.spriteIndex = (chunk.spriteIndex + engine::Random::Range(1, n)) % n;
      SetFrame(chunk);
    } else if (animationType == AnimType::Ordered) {
      chunk.spriteIndex = (chunk.spriteIndex + 1) % n;
      SetFrame(chunk);
    }
  }
  // The lower of the two ramps wins. With lifetime 1, fade-in 0.2 and fade-out 0.4, an age of 0.1
  // gives 0.5, and so does an age of 0.8. The clamp below catches a negative rest while cycles are
  // being caught up.
  const float rest = lifetime - a;
  float alpha = 1;
  if (fadeInTime > 0) alpha = std::min(alpha, a / fadeInTime);
  if (fadeOutTime > 0) alpha = std::min(alpha, rest / fadeOutTime);
  if (engine::SpriteRenderer* rend = chunk.sprend.get()) SetAlpha(*rend, std::max(alpha, 0.0f));
}

bool BeamEmitter2::FadeFinal(Chunk& chunk, double now, float dt) {
  engine::SpriteRenderer* rend = chunk.sprend.get();
  if (!rend) return true;  // its object went with something else
  float alpha = 0;
  if (fadeOutTimeFinal > 0) {
    // Continues from the alpha the renderer already has, so a chunk caught in mid-cycle does not
    // flash up. Alpha 0.5 with a final fade of 0.4 and a dt of 0.1 gives (0.2 - 0.1) / 0.4 = 0.25.
    // Without a final fade time alpha stays 0 and the chunk goes at once.
    const float rest = rend->color.a * fadeOutTimeFinal - dt;
    alpha = rest / fadeOutTimeFinal;
    if (fadeInTime > 0) alpha = std::min(alpha, static_cast<float>(now - chunk.lastSpawnTime) / fadeInTime);
    alpha = std::min(alpha, 1.0f);
  }
  if (alpha <= FINAL_ALPHA_GONE) {
    engine::Destroy(rend->gameObject());
    return true;
  }
  SetAlpha(*rend, alpha);
  return false;
}

void BeamEmitter2::Reflect(engine::Reflector& r) {
  engine::Component::Reflect(r);
  r.Field("spriteNames", spriteNames);
  r.Field("spacing", spacing);
  r.Field("travelSpeed", travelSpeed);
  r.Field("duration", duration);
  r.Field("fadeInTime", fadeInTime);
  r.Field("lifetime", lifetime);
  r.Field("fadeOutTime", fadeOutTime);
  r.Field("fadeOutTimeFinal", fadeOutTimeFinal);
  r.Field("animationType", animationType);
  r.Field("triggerOnSpawn", triggerOnSpawn);
  r.Field("unspawnOnUntrigger", unspawnOnUntrigger);
  r.Ref("startTransform", startTransform);
  r.Field("startPosition", startPosition);
  r.Ref("endTransform", endTransform);
  r.Field("endPosition", endPosition);
  r.Field("hitEnd", hitEnd);
}

// ------------------------------------------------------------------------------------------------
// BeamEmitter

void BeamEmitter::Start() {
  // Has to come before the pool is built, since BuildPool gives segments the black pixel when
  // there are no sprites.
  if (sprites.empty() && !m_spriteNames.empty()) sprites = LoadFrames(m_spriteNames);
}

void BeamEmitter::BuildPool(engine::Vec3 d, float len, float c) {
  // ceil(spawnRate) segments per whole spacing along the line, never more than the pool holds.
  const double want = std::ceil(static_cast<double>(spawnRate)) * std::floor(static_cast<double>(c));
  // Compared as a double before the cast, so huge or infinite values end at the cap and NaN at 0.
  // A rate of 1.5 over 3.5 spacings wants 2 * 3 = 6 segments.
  const int target = want >= MAX_SEGMENTS ? MAX_SEGMENTS : want > 0 ? static_cast<int>(want) : 0;
  // Segments still shown from an earlier period count towards the target, so a quick restart only
  // tops the pool up.
  for (int i = static_cast<int>(m_arySeg.size() + m_arySegUnused.size()); i < target; ++i) {
    engine::GameObject* go = engine::GameObject::Create("segment");
    go->transform().SetParent(&transform(), false);
    auto* rend = go->AddComponent<engine::SpriteRenderer>();
    if (sprites.empty()) rend->sprite = BlackPixel();
    // Places sit half a spacing into each cell, and further rounds reuse them: with length 300 and
    // spacing 100, segment 4 wraps to 1 and lies at 150 / 300.
    const float along = (std::fmod(static_cast<float>(i), c) + 0.5f) * spacing / len;
    go->transform().SetLocalPosition(start + d * along);
    go->SetActive(false);
    m_arySegUnused.push_back({rend, 0, 0});
  }
}

void BeamEmitter::Show(double now) {
  // The pool must not be empty here; LateUpdate checks that before each call.
  const size_t pick = static_cast<size_t>(engine::Random::Range(0, static_cast<int>(m_arySegUnused.size())));
  Seg seg = m_arySegUnused[pick];
  m_arySegUnused.erase(m_arySegUnused.begin() + static_cast<std::ptrdiff_t>(pick));
  engine::SpriteRenderer* rend = seg.sprend.get();
  if (!rend) return;  // its object went with something else
  if (!sprites.empty()) rend->sprite = sprites[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(sprites.size())))];
  seg.spawnTime = now;
  seg.unspawnTime = now + engine::Random::Range(segmentDuration.x, segmentDuration.y);
  engine::GameObject& go = rend->gameObject();
  go.SetActive(true);
  const float sx = engine::Random::Range(0, 2) == 0 ? -1.0f : 1.0f;
  const float sy = engine::Random::Range(0, 2) == 0 ? -1.0f : 1.0f;
  go.transform().SetLocalScale({sx, sy, go.transform().localScale().z});
  m_arySeg.push_back(seg);
}

void BeamEmitter::LateUpdate() {
  const double now = Now();
  const float dt = Dt();

  if (emitting) {
    const engine::Vec3 d = end - start;
    // At least 1, because the length is a divisor when segments are placed.
    const float len = std::max(d.Length(), 1.0f);
    const float c = len / spacing;
    // Positions are fixed here, once per period: moving start or end while emitting changes the
    // spawn rate through c but not where pooled segments lie.
    if (!m_fStarted) {
      m_fStarted = true;
      BuildPool(d, len, c);
    }
    if (segmentDuration.x > 0) {
      // Budget in segments, the fraction carried over to the next frame. With c 3, rate 2 and a
      // minimum life of 0.5 it grows by 12 a second, or 0.24 in a frame of 0.02.
      m_gAccum += c * dt * spawnRate / segmentDuration.x;
      while (m_gAccum >= 1) {
        if (m_arySegUnused.empty()) {
          // Nothing left to show: the whole units would only drain away.
          m_gAccum -= std::floor(m_gAccum);
          break;
        }
        m_gAccum -= 1;
        Show(now);
      }
      // An infinite budget turns into NaN when its floor is subtracted, and would stay so for good
      // without this reset.
      if (!std::isfinite(m_gAccum)) m_gAccum = 0;
    } else if (!m_fWarnedLife) {
      // Segments without a life would make the budget unbounded: none are shown.
      engine::Log::Warning("Beam " + gameObject().name() + ": segment life is not above 0, nothing shown");
      m_fWarnedLife = true;
    }
  } else {
    // Lets the next period build its pool anew. Segments still shown finish their fade, return to
    // the unused list below and are destroyed here a frame later.
    m_fStarted = false;
    for (Seg& seg : m_arySegUnused)
      if (engine::SpriteRenderer* rend = seg.sprend.get()) engine::Destroy(rend->gameObject());
    m_arySegUnused.clear();
  }

  for (size_t i = 0; i < m_arySeg.size();) {
    Seg& seg = m_arySeg[i];
    engine::SpriteRenderer* rend = seg.sprend.get();
    if (seg.unspawnTime <= now || !rend) {
      // Copied first, because seg refers to the slot that the next line overwrites.
      const Seg back = seg;
      m_arySeg[i] = m_arySeg.back();
      m_arySeg.pop_back();
      if (rend) {
        rend->gameObject().SetActive(false);
        m_arySegUnused.push_back(back);
      }
      continue;  // the segment moved into this place is looked at next
    }
    // The lower ramp wins, so a short life may never reach full alpha: with fade-in 0.1, fade-out
    // 0.5 and a life of 0.4, the alpha at 0.2 is 0.2 / 0.5 = 0.4.
    float alpha = segmentFadeInTime > 0 ? std::min(1.0f, static_cast<float>(now - seg.spawnTime) / segmentFadeInTime) : 1.0f;
    if (segmentFadeOutTime > 0) alpha = std::min(alpha, static_cast<float>(seg.unspawnTime - now) / segmentFadeOutTime);
    SetAlpha(*rend, alpha);
    ++i;
  }
}

void BeamEmitter::Reflect(engine::Reflector& r) {
  engine::Component::Reflect(r);
  // The key "sprites" fills the names, not the public sprites member; Start loads from them.
  r.Field("sprites", m_spriteNames);
  r.Field("spawnRate", spawnRate);
  r.Field("spacing", spacing);
  r.Field("segmentFadeInTime", segmentFadeInTime);
  r.Field("segmentFadeOutTime", segmentFadeOutTime);
  r.Field("segmentDuration", segmentDuration);
  r.Field("emitting", emitting);
  r.Field("start", start);
  r.Field("end", end);
}
