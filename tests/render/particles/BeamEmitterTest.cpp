// Beams on the World clock: configuration from emitter records, the chunk count and lengths,
// head and tail at the travel speed, the cycle and final fades, ordered and random frames, the
// beams that must still report their end (no frames, no length, a step without World time), and
// the segment emitter's pool, budget and segment lives.

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/ClockState.h"
#include "data/records/MParticleSystem.h"
#include "engine/Engine.h"
#include "engine/Random.h"
#include "engine/core/GameObject.h"
#include "engine/core/SceneGraph.h"
#include "engine/core/Time.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/Texture.h"
#include "render/particles/BeamEmitter.h"

namespace {

using Clock = ClockState::Clock;
using engine::Vec3;
constexpr double DT = 0.015625;  // exact in binary: clock times add up without rounding

std::shared_ptr<engine::Sprite> Frame(unsigned char shade) {
  auto tex = engine::Texture::FromPixels(4, 4, std::vector<engine::Pixel>(16, {shade, shade, shade, 255}), "frame");
  return engine::Sprite::Create(tex, {0, 0, 4, 4}, {0.5f, 0.5f}, 1.0f, engine::SpriteMeshType::FullRect);
}

MParticleSystem Record(std::initializer_list<std::pair<std::string, std::string>> fields) {
  StringMap map;
  for (const auto& [k, v] : fields) map.Set(k, v);
  return MParticleSystem("beam", std::move(map));
}

class BeamTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::SceneGraph::Reset();
    engine::Time::Reset();
    engine::Random::InitState(7);
    ClockState::instance();
    Step();
    frames = {Frame(40), Frame(120), Frame(200)};
  }
  void TearDown() override {
    while (ClockState::IsPaused(Clock::World)) ClockState::PopPause(Clock::World);
    engine::SceneGraph::Reset();
  }
  void Step(double dt = DT) { driver.Step(dt); }
  void Steps(int n) {
    for (int i = 0; i < n; ++i) Step();
  }

  // A beam along x from the origin that waits for its trigger.
  BeamEmitter2* Beam(float length, float speed = -1) {
    auto* beam = engine::GameObject::Create("beam")->AddComponent<BeamEmitter2>();
    beam->sprites = frames;
    beam->triggerOnSpawn = false;
    beam->travelSpeed = speed;
    beam->endPosition = {length, 0, 0};
    return beam;
  }
  int FrameOf(const BeamEmitter2::Chunk& chunk) const {
    for (size_t i = 0; i < frames.size(); ++i)
      if (chunk.sprend->sprite == frames[i]) return static_cast<int>(i);
    return -1;
  }
  static float Alpha(const BeamEmitter2::Chunk& chunk) { return chunk.sprend->color.a; }

  BeamEmitter* Segments(float length) {
    auto* em = engine::GameObject::Create("sparks")->AddComponent<BeamEmitter>();
    em->sprites = frames;
    em->end = {length, 0, 0};
    return em;
  }

  engine::FrameDriver driver;
  std::vector<std::shared_ptr<engine::Sprite>> frames;
};

TEST_F(BeamTest, InitReadsTheRecordWithItsOwnDefaults) {
  struct Case {
    const char* what;
    std::initializer_list<std::pair<std::string, std::string>> fields;
    float spacing, speed, duration, lifetime, fadeOut, fadeOutFinal;
    BeamEmitter2::AnimType anim;
  } cases[] = {
      {"missing keys", {}, 10, 100, 1, 1, 0, 0, BeamEmitter2::AnimType::None},
      {"unreadable numbers", {{"spacing", "wide"}, {"speed", "x"}, {"lifetime", ""}}, 10, 100, 1, 1, 0, 0,
       BeamEmitter2::AnimType::None},
      {"the final fade follows the fade-out", {{"fadeOutTime", "0.3"}, {"animation", "ordered"}}, 10, 100, 1, 1, 0.3f, 0.3f,
       BeamEmitter2::AnimType::Ordered},
      {"all given",
       {{"spacing", "50"}, {"speed", "800"}, {"duration", "0.2"}, {"lifetime", "0.1"}, {"fadeOutTime", "0.02"},
        {"fadeOutTimeFinal", "0.4"}, {"animation", "random"}},
       50, 800, 0.2f, 0.1f, 0.02f, 0.4f, BeamEmitter2::AnimType::Random},
      {"other animation texts", {{"animation", "Ordered"}}, 10, 100, 1, 1, 0, 0, BeamEmitter2::AnimType::None},
  };
  for (const Case& c : cases) {
    MParticleSystem rec = Record(c.fields);
    auto* beam = engine::GameObject::Create("b")->AddComponent<BeamEmitter2>();
    beam->animationType = BeamEmitter2::AnimType::Ordered;
    beam->Init(&rec);
    EXPECT_EQ(beam->spacing, c.spacing) << c.what;
    EXPECT_EQ(beam->travelSpeed, c.speed) << c.what;
    EXPECT_FLOAT_EQ(beam->duration, c.duration) << c.what;
    EXPECT_FLOAT_EQ(beam->lifetime, c.lifetime) << c.what;
    EXPECT_FLOAT_EQ(beam->fadeOutTime, c.fadeOut) << c.what;
    EXPECT_FLOAT_EQ(beam->fadeOutTimeFinal, c.fadeOutFinal) << c.what;
    EXPECT_EQ(beam->animationType, c.anim) << c.what;
  }

  // Truth values are integers; a missing or unreadable one keeps the field.
  MParticleSystem rec = Record({{"spriteNames", "a,,b"}, {"triggerOnSpawn", "0"}, {"unspawnOnUntrigger", "yes"}});
  auto* beam = engine::GameObject::Create("b")->AddComponent<BeamEmitter2>();
  beam->unspawnOnUntrigger = true;
  beam->Init(&rec);
  EXPECT_EQ(beam->spriteNames, (std::vector<std::string>{"a", "b"}));
  EXPECT_FALSE(beam->triggerOnSpawn);
  EXPECT_TRUE(beam->unspawnOnUntrigger);

  // No record changes nothing.
  beam->spacing = 33;
  beam->Init(nullptr);
  EXPECT_EQ(beam->spacing, 33);
  EXPECT_EQ(beam->spriteNames.size(), 2u);
}

TEST_F(BeamTest, TheChunkCountRoundsHalvesToEvenAndIsAtLeastOne) {
  struct Case {
    float length;
    int count;
    float chunk;
  } cases[] = {{250, 2, 125}, {350, 4, 87.5f}, {40, 1, 40}, {149, 1, 149}, {151, 2, 75.5f}, {450, 4, 112.5f}};
  for (const Case& c : cases) {
    BeamEmitter2* beam = Beam(c.length);
    beam->duration = 0;
    beam->Trigger();
    Step();
    EXPECT_TRUE(beam->hitEnd) << c.length << ": without a travel speed the head is at the end at once";
    ASSERT_EQ(static_cast<int>(beam->chunks().size()), c.count) << c.length;
    for (int u = 0; u < c.count; ++u) {
      const BeamEmitter2::Chunk& chunk = beam->chunks()[static_cast<size_t>(u)];
      const engine::Transform& xfm = chunk.sprend->transform();
      EXPECT_EQ(chunk.index, u);
      EXPECT_EQ(xfm.gameObject().name(), "chunk_" + std::to_string(u));
      EXPECT_EQ(xfm.parent(), &beam->transform());
      EXPECT_NEAR(xfm.localPosition().x, c.chunk * (0.5f + static_cast<float>(u)), 1e-3) << c.length;
      EXPECT_NEAR(xfm.localScale().x, c.chunk / 100, 1e-5) << c.length;
    }
    engine::Destroy(beam->gameObject());
  }

  // The chunks turn with the beam.
  BeamEmitter2* up = Beam(0);
  up->endPosition = {0, 200, 0};
  up->Trigger();
  Step();
  ASSERT_EQ(up->chunks().size(), 2u);
  EXPECT_NEAR(up->chunks()[1].sprend->transform().localPosition().y, 150, 1e-3);
  EXPECT_NEAR(up->chunks()[1].sprend->transform().localEulerAngles().z, 90, 1e-3);
}

TEST_F(BeamTest, HeadAndTailRunAtTheTravelSpeed) {
  // 100 units per second over 300 units: the head needs 3 s (192 steps of 1/64 s); the tail
  // sets off after 1 s and reaches the end 3 s later, and the beam stops in that step.
  BeamEmitter2* beam = Beam(300, 100);
  beam->duration = 1;
  beam->Trigger();
  int hitAt = -1, stopAt = -1, tailAt = -1;
  for (int k = 1; k <= 300 && stopAt < 0; ++k) {
    Step();
    if (hitAt < 0 && beam->hitEnd) hitAt = k;
    if (tailAt < 0 && beam->tailDistance() > 0) tailAt = k;
    if (stopAt < 0 && !beam->isTriggered()) stopAt = k;
    if (k == 96) {
      EXPECT_FLOAT_EQ(beam->headDistance(), 150);
      EXPECT_EQ(beam->chunks().size(), 2u) << "chunks appear as the head passes their start";
    }
  }
  EXPECT_EQ(hitAt, 192);
  EXPECT_EQ(tailAt, 64);
  EXPECT_EQ(stopAt, 64 + 191);
  EXPECT_TRUE(beam->chunks().empty());
  EXPECT_FALSE(beam->isRunning()) << "a final fade of 0 ends in the first final step";

  // Trigger() on a triggered beam changes nothing; after Untrigger() the beam goes on moving.
  BeamEmitter2* again = Beam(300, 100);
  again->duration = 0;
  again->Trigger();
  Steps(64);
  again->Trigger();
  EXPECT_FLOAT_EQ(again->headDistance(), 100);
  again->Untrigger();
  EXPECT_TRUE(again->isRunning());
  Steps(64);
  EXPECT_FLOAT_EQ(again->headDistance(), 200);
  EXPECT_EQ(again->chunks().size(), 2u);
}

TEST_F(BeamTest, ChunksFadeThroughTheirCyclesAndOutAsTheTailPasses) {
  // Leaving chunks lose dt / fadeOutTimeFinal of their alpha per step, and go at 0.
  BeamEmitter2* leaving = Beam(200);
  leaving->duration = 0.25f;
  leaving->fadeOutTimeFinal = 0.5f;
  leaving->Trigger();
  Step();
  ASSERT_EQ(leaving->chunks().size(), 2u);
  engine::Ref<engine::GameObject> first(&leaving->chunks()[0].sprend->gameObject());
  Steps(15);  // 0.25 s: the tail jumps to the end and both chunks leave in full colour
  ASSERT_TRUE(leaving->chunks().empty());
  ASSERT_EQ(leaving->fadingChunks().size(), 2u);
  EXPECT_FLOAT_EQ(Alpha(leaving->fadingChunks()[0]), 1 - 2 * DT);
  EXPECT_FALSE(leaving->isTriggered());
  EXPECT_TRUE(leaving->isRunning()) << "running while chunks fade";
  Steps(15);
  EXPECT_FLOAT_EQ(Alpha(leaving->fadingChunks()[1]), 0.5f);
  Steps(15);
  EXPECT_EQ(leaving->fadingChunks().size(), 2u);
  Step();
  EXPECT_TRUE(leaving->fadingChunks().empty());
  EXPECT_FALSE(leaving->isRunning());
  Step();
  EXPECT_FALSE(first) << "a chunk's object goes after its final fade";

  // Cycles: fade-in 0.05, life 0.2, fade-out 0.05, in steps of 0.025 s.
  BeamEmitter2* beam = Beam(100);
  beam->duration = 0;
  beam->fadeInTime = 0.05f;
  beam->lifetime = 0.2f;
  beam->fadeOutTime = 0.05f;
  beam->Trigger();
  Step();  // the chunk's cycle starts in this step
  ASSERT_EQ(beam->chunks().size(), 1u);
  struct Case {
    int steps;  // of 0.025 s since the cycle started
    float alpha;
  } cases[] = {{1, 0.5f}, {2, 1}, {4, 1}, {6, 1}, {7, 0.5f}, {9, 0.5f}, {12, 1}};
  int at = 0;
  for (const Case& c : cases) {
    for (; at < c.steps; ++at) Step(0.025);
    EXPECT_NEAR(Alpha(beam->chunks()[0]), c.alpha, 1e-4) << at * 0.025 << " s into the chunk's life";
  }
}

TEST_F(BeamTest, OrderedFramesFollowTheIndexAndRandomOnesNeverRepeat) {
  BeamEmitter2* ordered = Beam(500);
  ordered->duration = 0;
  ordered->lifetime = 0.25f;
  ordered->animationType = BeamEmitter2::AnimType::Ordered;
  ordered->Trigger();
  Step();
  ASSERT_EQ(ordered->chunks().size(), 5u);
  for (int cycle = 0; cycle < 4; ++cycle) {
    for (int u = 0; u < 5; ++u) EXPECT_EQ(FrameOf(ordered->chunks()[static_cast<size_t>(u)]), (u + cycle) % 3) << cycle;
    Steps(16);
  }

  BeamEmitter2* random = Beam(500);
  random->duration = 0;
  random->lifetime = DT;
  random->animationType = BeamEmitter2::AnimType::Random;
  random->Trigger();
  Step();
  ASSERT_EQ(random->chunks().size(), 5u);
  std::vector<int> last(5);
  for (int u = 0; u < 5; ++u) last[static_cast<size_t>(u)] = FrameOf(random->chunks()[static_cast<size_t>(u)]);
  for (int k = 0; k < 60; ++k) {
    Step();
    for (size_t u = 0; u < 5; ++u) {
      const int now = FrameOf(random->chunks()[u]);
      EXPECT_NE(now, last[u]) << "a new cycle shows another frame";
      last[u] = now;
    }
  }

  // With None the frame stays.
  BeamEmitter2* still = Beam(100);
  still->duration = 0;
  still->lifetime = DT;
  still->Trigger();
  Step();
  const int frame = FrameOf(still->chunks()[0]);
  Steps(10);
  EXPECT_EQ(FrameOf(still->chunks()[0]), frame);
}

TEST_F(BeamTest, BeamsThatCannotDrawOrHaveNotMovedStillReportTheirEnd) {
  // Without frames, and with no length at all: the end at once, no chunks, stopped.
  struct Case {
    const char* what;
    float length, speed;
    bool framed;
  } cases[] = {{"no frames", 300, 100, false}, {"no length, no speed", 0, -1, true}, {"no length", 0, 100, true}};
  for (const Case& c : cases) {
    BeamEmitter2* beam = Beam(c.length, c.speed);
    if (!c.framed) beam->sprites.clear();
    beam->Trigger();
    Step();
    EXPECT_TRUE(beam->hitEnd) << c.what;
    EXPECT_FALSE(beam->isTriggered()) << c.what;
    EXPECT_FALSE(beam->isRunning()) << c.what;
    EXPECT_EQ(beam->transform().childCount(), 0) << c.what;
  }

  // A beam whose ends meet while it shows chunks lets them fade out.
  BeamEmitter2* shrinking = Beam(200);
  shrinking->duration = 0;
  shrinking->fadeOutTimeFinal = 0.5f;
  shrinking->Trigger();
  Step();
  ASSERT_EQ(shrinking->chunks().size(), 2u);
  shrinking->endPosition = {0, 0, 0};
  Step();
  EXPECT_TRUE(shrinking->chunks().empty());
  EXPECT_EQ(shrinking->fadingChunks().size(), 2u);
  EXPECT_TRUE(shrinking->hitEnd);

  // Triggered in a step without World time: the head has not moved, and the beam waits.
  BeamEmitter2* paused = Beam(100, 100);
  ClockState::PushPause(Clock::World);
  paused->Trigger();
  Steps(3);
  EXPECT_TRUE(paused->isTriggered());
  EXPECT_TRUE(paused->isRunning());
  EXPECT_FALSE(paused->hitEnd);
  EXPECT_EQ(paused->headDistance(), 0);
  ClockState::PopPause(Clock::World);
  Steps(64);
  EXPECT_TRUE(paused->hitEnd);
  EXPECT_EQ(paused->chunks().size(), 1u);
}

TEST_F(BeamTest, EndsMapFromTheirTransformsAndAFinishedBeamMayRemoveItself) {
  auto* muzzle = engine::GameObject::Create("muzzle");
  muzzle->transform().SetPosition({10, 20, 0});
  BeamEmitter2* beam = Beam(0);
  beam->transform().SetPosition({100, 0, 0});
  beam->startTransform = &muzzle->transform();
  beam->startPosition = {5, 0, 0};
  beam->endPosition = {50, 0, 0};
  EXPECT_EQ(beam->start(), Vec3(-85, 20, 0));
  EXPECT_EQ(beam->end(), Vec3(50, 0, 0));

  BeamEmitter2* once = Beam(100);
  once->duration = 2 * DT;
  once->unspawnOnUntrigger = true;
  engine::Ref<engine::GameObject> go(&once->gameObject());
  once->Trigger();
  Step();
  EXPECT_EQ(once->chunks().size(), 1u);
  Steps(4);
  EXPECT_FALSE(go) << "gone once it has stopped and its chunks have faded";

  // Frames by name: a name without a sprite is an empty frame that draws nothing.
  BeamEmitter2* named = Beam(100);
  named->sprites.clear();
  named->spriteNames = {"no_such_frame"};
  named->triggerOnSpawn = true;
  named->Start();
  EXPECT_TRUE(named->isTriggered());
  ASSERT_EQ(named->sprites.size(), 1u);
  Step();
  ASSERT_EQ(named->chunks().size(), 1u);
  EXPECT_EQ(named->chunks()[0].sprend->sprite, nullptr);
}

TEST_F(BeamTest, TheSegmentPoolHoldsTheRateTimesTheWholeSpacings) {
  struct Case {
    const char* what;
    float length, rate;
    size_t pool;
  } cases[] = {
      {"2 per spacing over 3.5 spacings", 350, 2, 6},
      {"a rate rounds up", 350, 2.5f, 9},
      {"shorter than one spacing", 50, 2, 0},
      {"a huge rate is capped", 350, 1e9f, BeamEmitter::MAX_SEGMENTS},
  };
  for (const Case& c : cases) {
    BeamEmitter* em = Segments(c.length);
    em->spawnRate = c.rate;
    em->emitting = true;
    Step();
    EXPECT_EQ(em->shown().size() + em->pool().size(), c.pool) << c.what;
    engine::Destroy(em->gameObject());
    Step();
  }

  // Pool segments sit at the middles of the spacings, round and round, hidden.
  BeamEmitter* em = Segments(350);
  em->emitting = true;
  Step();
  std::vector<float> xs;
  for (engine::Transform* child : em->transform().children()) {
    EXPECT_EQ(child->gameObject().name(), "segment");
    EXPECT_FALSE(child->gameObject().activeSelf());
    xs.push_back(child->localPosition().x);
  }
  ASSERT_EQ(xs.size(), 6u);
  // i-th at (fmod(i, 3.5) + 0.5) * 100: 50, 150, 250, 350, 100, 200.
  const float want[] = {50, 150, 250, 350, 100, 200};
  for (size_t i = 0; i < 6; ++i) EXPECT_NEAR(xs[i], want[i], 1e-3) << i;
}

TEST_F(BeamTest, SegmentsShowFromThePoolForTheirLivesOnly) {
  // The default life of 0 shows nothing, and the step ends.
  BeamEmitter* lifeless = Segments(400);
  lifeless->emitting = true;
  Steps(5);
  EXPECT_TRUE(lifeless->shown().empty());
  EXPECT_EQ(lifeless->budget(), 0);

  // A life so short the budget is beyond any count: never more shown than the pool holds.
  BeamEmitter* flood = Segments(400);
  flood->segmentDuration = {1e-30f, 10};
  flood->emitting = true;
  Step();
  EXPECT_EQ(flood->shown().size(), 8u);
  EXPECT_TRUE(flood->pool().empty());
  EXPECT_LT(flood->budget(), 1);

  BeamEmitter* em = Segments(400);
  em->segmentDuration = {0.5f, 0.5f};
  em->segmentFadeInTime = 0.125f;
  em->segmentFadeOutTime = 0.25f;
  em->emitting = true;
  // Budget per step: 4 spacings * DT * 2 / 0.5 = 0.25: one segment every 4 steps.
  Steps(4);
  ASSERT_EQ(em->shown().size(), 1u);
  EXPECT_EQ(em->pool().size(), 7u);
  engine::SpriteRenderer* rend = em->shown()[0].sprend.get();
  EXPECT_TRUE(rend->gameObject().activeSelf());
  EXPECT_EQ(std::fabs(rend->transform().localScale().x), 1);
  EXPECT_EQ(std::fabs(rend->transform().localScale().y), 1);
  EXPECT_NE(rend->sprite, nullptr);
  EXPECT_EQ(rend->color.a, 0) << "fading in from its first step";
  Steps(4);
  EXPECT_NEAR(rend->color.a, 0.5f, 1e-5);
  Steps(16);  // 0.3125 s old, 0.1875 s left of its life
  EXPECT_NEAR(rend->color.a, 0.75f, 1e-5);
  Steps(12);  // its life has ended: back in the pool, hidden
  EXPECT_FALSE(rend->gameObject().activeSelf());
  EXPECT_EQ(em->shown().size() + em->pool().size(), 8u);

  // Flips are random on both axes.
  int flippedX = 0, flippedY = 0;
  for (int k = 0; k < 400; ++k) {
    Step();
    for (const BeamEmitter::Seg& seg : em->shown()) {
      flippedX += seg.sprend->transform().localScale().x < 0 ? 1 : 0;
      flippedY += seg.sprend->transform().localScale().y < 0 ? 1 : 0;
    }
  }
  EXPECT_GT(flippedX, 0);
  EXPECT_GT(flippedY, 0);

  // Stopping destroys the pool at once; shown segments run out; emitting again builds anew.
  const size_t showing = em->shown().size();
  em->emitting = false;
  Step();
  Step();
  EXPECT_LE(em->shown().size(), showing);
  Steps(40);
  EXPECT_TRUE(em->shown().empty());
  EXPECT_TRUE(em->pool().empty());
  Step();
  EXPECT_EQ(em->transform().childCount(), 0);
  em->emitting = true;
  Step();
  EXPECT_EQ(em->shown().size() + em->pool().size(), 8u);

  // Without frames a segment is one black pixel from its lower-left corner.
  BeamEmitter* bare = Segments(100);
  bare->sprites.clear();
  bare->emitting = true;
  Step();
  ASSERT_EQ(bare->pool().size(), 2u);
  const auto& spr = bare->pool()[0].sprend->sprite;
  ASSERT_NE(spr, nullptr);
  EXPECT_EQ(spr->rect().width, 1);
  EXPECT_EQ(spr->pivot(), engine::Vec2(0, 0));
  EXPECT_EQ(spr->pixelsPerUnit(), 1);
}

}  // namespace
