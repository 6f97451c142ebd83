// The sprite particle emitter on the World clock: configuration from emitter records, the slot
// table and spawn budget, bursts and timed triggers, the motion rules and the ground fade, and a
// picture of a burst through the software renderer. Particle2D's budget and fades, and the
// remover of finished systems.

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "app/ClockState.h"
#include "data/records/MParticleSystem.h"
#include "engine/Engine.h"
#include "engine/Random.h"
#include "engine/core/GameObject.h"
#include "engine/core/Resets.h"
#include "engine/core/SceneGraph.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteRenderer.h"
#include "data/store/ModelManager.h"
#include "render/GameRenderServices.h"
#include "render/particles/DestroyParticleSystemWhenEnded.h"
#include "render/particles/Particle2D.h"
#include "render/particles/SpriteParticle.h"

namespace {

using Clock = ClockState::Clock;
// It is 1/64 of a second, so step counts convert directly: 16 steps are 0.25 s, 64 steps one
// second. Many rates in the tests are multiples of 64 to give whole units per step.
constexpr double DT = 0.015625;  // exact in binary: clock times add up without rounding

std::shared_ptr<engine::Sprite> Dot(engine::Pixel colour = {200, 30, 30, 255}) {
  auto tex = engine::Texture::FromPixels(4, 4, std::vector<engine::Pixel>(16, colour), "dot");
  return engine::Sprite::Create(tex, {0, 0, 4, 4}, {0.5f, 0.5f}, 4.0f / 2.0f, engine::SpriteMeshType::FullRect);
}

// The fields go in as text, just as a record holds them, so number parsing and its fallbacks are
// exercised too.
MParticleSystem Record(std::initializer_list<std::pair<std::string, std::string>> fields) {
  StringMap map;
  for (const auto& [k, v] : fields) map.Set(k, v);
  return MParticleSystem("emitter", std::move(map));
}

// Each test drives its emitters by stepping one frame driver by hand, so ages and counts follow
// from the number of steps and not from real time.
class SpriteParticleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The fixed seed makes the random draws repeat from run to run.
    engine::Random::InitState(11);
    ClockState::instance();
    // One step is taken before the test body, so the objects a test creates first run on a later
    // step.
    Frame();
  }
  // Clears the engine's shared state, so objects left by one test do not run on into the next.
  void TearDown() override { engine::Resets::RunAll(); }
  void Frame() { driver.Step(DT); }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) Frame();
  }
  double Now() const { return ClockState::T(Clock::World); }

  // An emitter with one frame that does not start by itself.
  SpriteParticle* Emitter(int slots = 25) {
    auto* sp = engine::GameObject::Create("emitter")->AddComponent<SpriteParticle>();
    sp->sprites = {Dot()};
    sp->maxParticles = slots;
    // Must be set before the next Frame(); the tests decide themselves in which step emission
    // begins.
    sp->triggerOnSpawn = false;
    return sp;
  }
  // Counts the active children of the emitter. Compared with liveCount(), it shows that a dead or
  // unused slot leaves no active object behind.
  static int ActiveObjects(const SpriteParticle& sp) {
    int n = 0;
    for (engine::Transform* child : sp.transform().children()) n += child->gameObject().activeSelf() ? 1 : 0;
    return n;
  }

  engine::FrameDriver driver;
};

// Two parts: the slot count for streams and bursts, then how single fields are read. For a stream
// the upper ends count: 2 s * 7.5 per second = 15, plus 1 gives 16. The product 3e38 * 3e38
// overflows a float to infinity and gives -1, while 1e35 is still finite and is capped at 200. A
// burst ignores lifetime and rate: 12 stays 12 even with 30 * 50.
TEST_F(SpriteParticleTest, InitDerivesTheSlotCountAndOrdersThePairs) {
  struct Case {
    const char* what;
    std::initializer_list<std::pair<std::string, std::string>> fields;
    int slots;
  } cases[] = {
      {"stream: ceil(life * rate) + 1", {{"lifetime", "2,1"}, {"spawnRate", "3,7.5"}}, 16},
      {"a long stream is capped at 200", {{"lifetime", "30"}, {"spawnRate", "50"}}, 200},
      {"a product beyond any integer is capped", {{"lifetime", "1e30"}, {"spawnRate", "1e5"}}, 200},
      {"a product beyond the float range leaves it idle", {{"lifetime", "3e38"}, {"spawnRate", "3e38"}}, -1},
      {"unreadable values keep the defaults", {{"lifetime", "inf"}, {"spawnRate", "x"}}, 6},
      {"a burst has one slot per particle", {{"burst", "12"}, {"lifetime", "30"}, {"spawnRate", "50"}}, 12},
      {"a burst beyond 200 is capped", {{"burst", "500,1"}}, 200},
  };
  for (const Case& c : cases) {
    MParticleSystem rec = Record(c.fields);
    auto* sp = engine::GameObject::Create("e")->AddComponent<SpriteParticle>();
    sp->Init(rec, nullptr);
    EXPECT_EQ(sp->maxParticles, c.slots) << c.what;
  }
  // The pairs "2,1" and "9,3" are given high end first and must come out as (1, 2) and (3, 9). The
  // alpha field multiplies the colour's own alpha: 0.8 * 0.5 = 0.4. A number in preloadOnTrigger
  // sets the count and leaves the flag false.
  MParticleSystem rec = Record({{"lifetime", "2,1"}, {"spawnRate", "9,3"}, {"color", "1,0.5,0,0.8"}, {"alpha", "0.5"},
                                {"burst", "6,0.25"}, {"spriteNames", "a,b"}, {"preloadOnTrigger", "30"}});
  auto* sp = engine::GameObject::Create("e")->AddComponent<SpriteParticle>();
  sp->spawnRadius = {3, 4};  // no record value: back to the box
  sp->Init(rec, nullptr);
  EXPECT_EQ(sp->lifetimeRange, engine::Vec2(1, 2));
  EXPECT_EQ(sp->spawnRateRange, engine::Vec2(3, 9));
  EXPECT_FLOAT_EQ(sp->color.a, 0.4f);
  EXPECT_TRUE(sp->isBurst);
  EXPECT_EQ(sp->burstCount, 6);
  EXPECT_FLOAT_EQ(sp->burstTime, 0.25f);
  EXPECT_EQ(sp->spriteNames, (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(sp->preloadOnTriggerCount, 30);
  EXPECT_FALSE(sp->preloadOnTrigger);
  EXPECT_EQ(sp->spawnRadius, engine::Vec2(-1, -1));
  EXPECT_EQ(sp->spriteAnimationFrameRate, -1.0f);
}

// The count of -1 has to be handled at the trigger as well: the slot table stays empty and
// stepping on must neither spawn nor fail.
TEST_F(SpriteParticleTest, AnIdleEmitterFromANonFiniteCountNeverSpawns) {
  MParticleSystem rec = Record({{"lifetime", "3e38"}, {"spawnRate", "3e38"}});
  SpriteParticle* sp = Emitter();
  sp->Init(rec, nullptr);
  sp->Trigger();
  Frames(10);
  EXPECT_EQ(sp->liveCount(), 0);
  EXPECT_TRUE(sp->slots().empty());
  EXPECT_EQ(ActiveObjects(*sp), 0);
}

// Lifetimes of 5 s outlast both halves, so the live count equals the number spawned so far.
TEST_F(SpriteParticleTest, BurstsSpawnAtOnceOrSpreadOverTheirTime) {
  SpriteParticle* now = Emitter(12);
  now->isBurst = true;
  now->burstCount = 12;
  now->lifetimeRange = {5, 5};
  now->Trigger();
  Frame();
  EXPECT_EQ(now->liveCount(), 12);
  EXPECT_FALSE(now->isTriggered());  // untriggered at the end of its first step
  EXPECT_EQ(ActiveObjects(*now), 12);

  SpriteParticle* spread = Emitter(12);
  spread->isBurst = true;
  spread->burstCount = 12;
  // 12 particles over 0.5 s make 24 per second.
  spread->burstTime = 0.5f;
  spread->lifetimeRange = {5, 5};
  spread->Trigger();
  Frames(16);  // 0.25 s at 24 per second
  EXPECT_NEAR(spread->liveCount(), 6, 1);
  EXPECT_TRUE(spread->isTriggered());
  // 33 steps in all are about 0.516 s, just past the burst time, so the last particle is out and
  // the emitter has untriggered itself.
  Frames(17);
  EXPECT_EQ(spread->liveCount(), 12);
  EXPECT_FALSE(spread->isTriggered());
}

// Three emitters cover a budget larger than the table, a full table and a stopped emitter. Units
// that find no free slot must not be saved up, or they would spawn late once slots come free.
TEST_F(SpriteParticleTest, TheBudgetFillsFreeSlotsOnlyAndDropsWholeUnits) {
  // Preloaded with 30 units but only 10 slots: 10 spawn, the rest are dropped.
  SpriteParticle* sp = Emitter(10);
  sp->preloadOnTriggerCount = 30;
  // With no stream, the preload is the sole source of particles, so a later spawn could come from
  // nothing but leftover units.
  sp->spawnRateRange = {0, 0};
  sp->lifetimeRange = {0.25f, 0.25f};
  sp->Trigger();
  Frame();
  EXPECT_EQ(sp->liveCount(), 10);
  EXPECT_LT(sp->spawnBudget(), 1.0f);
  // 20 steps are 0.3125 s, past the 0.25 s lifetime. The emitter still counts as running because
  // it was never untriggered.
  Frames(20);  // all died and nothing more came
  EXPECT_EQ(sp->liveCount(), 0);
  EXPECT_TRUE(sp->isRunning());

  // The 200-slot table of a fast stream fills up and never grows.
  SpriteParticle* fast = Emitter(200);
  fast->spawnRateRange = {6400, 6400};  // 100 per step
  fast->lifetimeRange = {10, 10};
  fast->Trigger();
  // 400 units arrive for 200 slots, and with 10 s lifetimes no slot comes free.
  Frames(4);
  EXPECT_EQ(fast->liveCount(), 200);
  EXPECT_EQ(fast->slots().size(), 200u);
  EXPECT_EQ(ActiveObjects(*fast), 200);

  // Untriggered, the budget that builds up is spent on dead slots and dropped: nothing spawns.
  SpriteParticle* stopped = Emitter(10);
  stopped->spawnRateRange = {640, 640};
  stopped->lifetimeRange = {0.1f, 0.1f};
  stopped->Trigger();
  Frame();
  stopped->Untrigger();
  // About 0.47 s, several lifetimes of 0.1 s, so particles born before the stop are gone as well.
  Frames(30);
  EXPECT_EQ(stopped->liveCount(), 0);
}

// The stop time is an absolute World-clock time, with -1 for none. A timed trigger moves it later
// if need be: after 1 s, asking for 0.2 s changes nothing.
TEST_F(SpriteParticleTest, TimedTriggersExtendButNeverShortenEmission) {
  SpriteParticle* sp = Emitter();
  sp->TriggerTimed(1.0f);
  const double until = sp->untriggerTime();
  EXPECT_DOUBLE_EQ(until, Now() + 1.0);
  sp->TriggerTimed(0.2f);
  EXPECT_DOUBLE_EQ(sp->untriggerTime(), until);
  sp->Trigger();  // an untimed trigger removes the stop time
  EXPECT_EQ(sp->untriggerTime(), -1);
  sp->TriggerTimed(0.25f);
  // The 0.25 s end after 16 steps, so the emitter is checked at 15 and then at 17, clear of the
  // boundary step itself.
  Frames(15);
  EXPECT_TRUE(sp->isTriggered());
  Frames(2);
  EXPECT_FALSE(sp->isTriggered());
  EXPECT_TRUE(sp->isRunning());  // its particles live on
}

// Crossing groundY moves the death time t1 to now plus fadeOutTime, but never later than the
// particle would die anyway. With a life of 2 s the ground decides, 0.25 s after the crossing;
// with 0.1 s the lifetime ends first.
TEST_F(SpriteParticleTest, TheGroundLineStartsTheFadeOutUnlessDeathIsNearer) {
  struct Case {
    float life;
    double diesAfter;  // seconds after crossing the ground
  } cases[] = {{2.0f, 0.25}, {0.1f, 0.1}};
  for (const Case& c : cases) {
    SpriteParticle* sp = Emitter(1);
    sp->transform().SetPosition({0, 10, 0});
    sp->spawnBoxMin = sp->spawnBoxMax = {0, 0, 0};
    // Just under the spawn height of 10, so the first move, from 10 to 9, crosses it.
    sp->groundY = 9.99f;
    sp->fadeInTime = 0;
    sp->fadeOutTime = 0.25f;
    sp->startSpeedRange = {64, 64};
    sp->startAngleRange = {270, 270};  // straight down: 1 unit per step
    sp->lifetimeRange = {c.life, c.life};
    sp->preloadOnTriggerCount = 1;
    sp->spawnRateRange = {0, 0};
    sp->Trigger();
    Frame();  // born, not moved
    const double born = Now();
    Frame();  // moved below the ground
    const double expected = std::min(Now() + 0.25, born + c.life);
    EXPECT_NEAR(sp->slots()[0].t1, expected, 1e-6) << c.life;
    const float alpha = sp->slots()[0].sprend->color.a;
    if (c.life > 1) {
      EXPECT_NEAR(alpha, 1.0f, 1e-4f);  // the fade just began
    }
    // Rounded down plus one: 17 steps for 0.25 s and 7 for 0.1 s, each just past the death time.
    Frames(static_cast<int>(c.diesAfter / DT) + 1);
    EXPECT_EQ(sp->liveCount(), 0) << c.life;
    // Switched off so that it takes no further part while the next case runs.
    sp->gameObject().SetActive(false);
  }
}

// The step of birth does not move a particle, so the numbers after the second Frame() are those of
// exactly one motion step.
TEST_F(SpriteParticleTest, MotionDragAccelerationSpinAndAPausedClock) {
  SpriteParticle* sp = Emitter(1);
  sp->spawnBoxMin = sp->spawnBoxMax = {0, 0, 0};
  sp->startSpeedRange = {10, 10};
  sp->startAngleRange = {0, 0};
  sp->acceleration = {0, -64};
  sp->startSpinRange = {90, 90};
  sp->lifetimeRange = {10, 10};
  sp->preloadOnTriggerCount = 1;
  sp->spawnRateRange = {0, 0};
  sp->Trigger();
  Frame();
  // A reference into the slot table, not a copy: the checks below read the particle as it is after
  // each later step.
  const SpriteParticle::Part& p = sp->slots()[0];
  EXPECT_EQ(p.pos, engine::Vec3(0, 0, -0.0f));
  Frame();
  EXPECT_NEAR(p.v.y, -1.0f, 1e-5f);
  EXPECT_NEAR(p.pos.x, 10 * DT, 1e-5);
  // The velocity changes before the position: -64 * DT makes v.y -1, and that new speed moves the
  // particle by -DT. In the other order y would still be 0 here.
  EXPECT_NEAR(p.pos.y, -DT, 1e-5);
  // Spin is given in degrees per second and kept as an angle in radians: 90 degrees are 1.5708
  // rad.
  EXPECT_NEAR(p.rad, 1.5707964f * DT, 1e-5);
  // A paused world: nothing moves, fades, spawns or dies.
  const engine::Vec3 held = p.pos;
  // The driver keeps stepping, but the World clock stands still. Each push needs its pop, or the
  // clock stays paused.
  ClockState::PushPause(Clock::World);
  Frames(20);
  EXPECT_EQ(p.pos, held);
  ClockState::PopPause(Clock::World);
  Frame();
  EXPECT_NE(p.pos, held);

  // Strong drag stops a particle dead instead of turning it round.
  SpriteParticle* dragged = Emitter(1);
  dragged->startSpeedRange = {100, 100};
  dragged->drag = 1;
  dragged->preloadOnTriggerCount = 1;
  dragged->spawnRateRange = {0, 0};
  dragged->Trigger();
  // One step for the birth and one with drag, which must leave exactly zero and no small reversed
  // speed.
  Frames(2);
  EXPECT_EQ(dragged->slots()[0].v, engine::Vec2(0, 0));
}

// With 8 sprites, a stride of 2 allows the first frames 0, 2, 4 and 6, a stride of 3 allows 0, 3
// and 6, and a stride of 0 leaves just frame 0. 200 particles give each allowed frame ample chance
// to turn up.
TEST_F(SpriteParticleTest, FirstFramesFollowTheStrideAndFlatBoxesStepInDepth) {
  struct Case {
    int stride;
    std::set<int> frames;
  } cases[] = {{2, {0, 2, 4, 6}}, {3, {0, 3, 6}}, {0, {0}}};
  for (const Case& c : cases) {
    SpriteParticle* sp = Emitter(200);
    sp->sprites.assign(8, Dot());
    sp->firstFrameStride = c.stride;
    sp->spawnBoxMin = {-1, -1, 2};
    sp->spawnBoxMax = {1, 1, 2};
    sp->preloadOnTriggerCount = 200;
    sp->spawnRateRange = {0, 0};
    sp->lifetimeRange = {10, 10};
    sp->Trigger();
    Frame();
    std::set<int> seen;
    for (const auto& part : sp->slots()) seen.insert(part.iSpr0);
    EXPECT_EQ(seen, c.frames) << c.stride;
    // The box has no depth (z is 2 at both ends), so slots are set apart by index: slot 5 lies
    // 0.05 nearer, 0.01 per slot.
    EXPECT_NEAR(sp->slots()[5].pos.z, 2 - 0.05f, 1e-5f);
    sp->gameObject().SetActive(false);
  }
}

// A burst untriggers in its first step, while its particles are alive. The object has to outlast
// them and go only when the last has died, here after 0.1 s or about 7 steps.
TEST_F(SpriteParticleTest, OneShotEmittersRemoveThemselvesAfterTheirLastParticle) {
  SpriteParticle* sp = Emitter(3);
  sp->isBurst = true;
  sp->burstCount = 3;
  sp->lifetimeRange = {0.1f, 0.1f};
  sp->unspawnOnUntrigger = true;
  // The reference turns false once the object is destroyed; after that sp must not be used.
  engine::Ref<engine::GameObject> go = &sp->gameObject();
  sp->Trigger();
  Frame();
  EXPECT_TRUE(go);
  Frames(10);
  EXPECT_FALSE(go);
}

// Reads one pixel at each particle's projected position, which ties the slot data to what is
// really drawn.
TEST_F(SpriteParticleTest, ABurstShowsInAHeadlessPicture) {
  constexpr int W = 64, H = 64;
  auto renderer = engine::Renderer::CreateOffscreen(W, H);
  ASSERT_TRUE(renderer->isValid());
  auto* camGo = engine::GameObject::Create("camera");
  camGo->transform().SetPosition({0, 0, -10});
  auto* cam = camGo->AddComponent<engine::Camera>();
  cam->projection = engine::CameraView::Projection::Orthographic;
  cam->orthographicSize = H / 2.0f;  // one unit per pixel
  // The picture is drawn by the explicit Render call alone, not by the frame steps.
  cam->autoRender = false;
  cam->backgroundColor = {1, 1, 1, 1};

  SpriteParticle* sp = Emitter(8);
  sp->sprites = {Dot({200, 30, 30, 255})};
  sp->isBurst = true;
  sp->burstCount = 8;
  // Without a fade-in the particles are opaque in their first picture; otherwise the white
  // background would show through the red.
  sp->fadeInTime = 0;
  sp->lifetimeRange = {5, 5};
  sp->spawnRadius = {20, 20};  // a ring of radius 20 around the centre
  sp->Trigger();
  Frame();
  ASSERT_EQ(sp->liveCount(), 8);
  cam->Render(*renderer);
  engine::CameraView view = cam->view();
  // Needed before projecting, so that screen points come out in pixels of this 64 by 64 target.
  view.SetPixelSize(W, H);
  int red = 0;
  for (const auto& part : sp->slots()) {
    engine::Vec3 s = view.WorldToScreenPoint(part.pos);
    // Screen y runs upwards and pixel rows run downwards, hence H - s.y.
    engine::Pixel px = renderer->ReadPixel(static_cast<int>(s.x), static_cast<int>(H - s.y));
    // The white background also has a high red value, so the low green value is what tells a dot
    // from it.
    red += (px.r > 150 && px.g < 90) ? 1 : 0;
  }
  EXPECT_EQ(red, 8);
  engine::Pixel centre = renderer->ReadPixel(W / 2, H / 2);
  EXPECT_GT(centre.g, 200);  // nothing at the centre of the ring
}

// While a fade runs, its value stands in for the colour's alpha; afterwards the colour's own alpha
// applies. Multiplying the two would give 0.375 at the first check instead of 0.75.
TEST_F(SpriteParticleTest, Particle2DNeedsABudgetAboveOneAndItsFadesReplaceTheAlpha) {
  auto* go = engine::GameObject::Create("p2d");
  go->AddComponent<engine::MeshRenderer>();
  auto* p = go->AddComponent<Particle2D>();
  p->maxParticles = 1;
  p->spawnRate = 64;  // one unit per step: exactly 1 is not enough
  p->lifetime = 100;
  p->fadeOutTime = 0.25f;
  p->fadeInTime = 0.25f;
  p->color = {1, 1, 1, 0.5f};
  // Far below the particle, so that the ground cannot start a fade-out.
  p->groundY = -1000;
  p->Trigger();
  Frame();
  EXPECT_EQ(p->liveCount(), 0);
  Frame();
  EXPECT_EQ(p->liveCount(), 1);
  // The particle was born in the second step, so 12 more make 0.1875 s, and 0.1875 / 0.25 = 0.75.
  Frames(12);  // age 0.1875: the fade-in alone, not scaled by the colour's alpha
  ASSERT_EQ(p->mesh()->colors.size(), 4u);
  EXPECT_NEAR(p->mesh()->colors[0].a, 0.75f, 1e-4f);
  EXPECT_EQ(p->mesh()->triangles.size(), 6u);
  // Age 0.3125 s: the fade-in is over and, with a lifetime of 100 s, the fade-out is far off.
  Frames(8);
  EXPECT_NEAR(p->mesh()->colors[0].a, 0.5f, 1e-4f);
}

// The references follow the watcher's own object, which must stay while its system runs and go
// once the system has stopped or the time is up.
TEST_F(SpriteParticleTest, TheRemoverWaitsForItsSystemToStopOrThirtySeconds) {
  SpriteParticle* sp = Emitter(1);
  sp->spawnRateRange = {1, 1};
  sp->Trigger();
  auto* watcher = engine::GameObject::Create("watch")->AddComponent<DestroyParticleSystemWhenEnded>();
  watcher->particleSystemToDestroy = sp;
  engine::Ref<engine::GameObject> watched = &watcher->gameObject();
  Frames(10);
  EXPECT_TRUE(watched);
  sp->Untrigger();
  Frames(100);  // its particle runs out its one-second life
  EXPECT_FALSE(watched);

  // A system that never stops goes after 30 seconds of World-clock time.
  SpriteParticle* endless = Emitter(1);
  endless->Trigger();
  auto* late = engine::GameObject::Create("late")->AddComponent<DestroyParticleSystemWhenEnded>();
  late->particleSystemToDestroy = endless;
  engine::Ref<engine::GameObject> lateRef = &late->gameObject();
  // 1913 steps, about 29.89 s. The 12 steps after the check bring it to about 30.08 s, so the
  // limit is bracketed closely.
  Frames(static_cast<int>(29.9 / DT));
  EXPECT_TRUE(lateRef);
  Frames(static_cast<int>(0.2 / DT));
  EXPECT_FALSE(lateRef);
}

// Starting by name gives a component just for a known record that is not a beam; "ray" and
// "missing" leave the object without one. "puff" emits although its sprite name matches nothing.
TEST_F(SpriteParticleTest, TheRenderServicesStartEmittersFromRecordsForBodiesAndElements) {
  ModelManager::Instance().Parse(R"({"emitters": {
      "puff": {"spriteNames": "nothing_here", "burst": "6", "lifetime": "0.25", "unspawnOnUntrigger": "0"},
      "ray": {"beam": "1"}}})",
                                 false);
  GameRenderServices services;
  struct Case {
    const char* emitter;
    bool fEmits;
  } cases[] = {{"puff", true}, {"ray", false}, {"missing", false}};
  for (const Case& c : cases) {
    engine::GameObject* go = engine::GameObject::Create(c.emitter);
    // Started with true, "puff" gets unspawnOnUntrigger even though its record says 0.
    services.StartSpriteParticle(*go, c.emitter, true);
    auto* sp = go->GetComponent<SpriteParticle>();
    ASSERT_EQ(sp != nullptr, c.fEmits) << c.emitter;
    if (!sp) continue;
    EXPECT_TRUE(sp->isTriggered());
    EXPECT_TRUE(sp->unspawnOnUntrigger);  // a one-shot emitter ends itself
    engine::Ref<engine::GameObject> ref = go;
    Frame();
    EXPECT_EQ(sp->liveCount(), 6);
    // With the step before, about 0.48 s, well past the 0.25 s lifetime; the emitter then takes
    // the whole object it was started on with it.
    Frames(30);
    EXPECT_FALSE(ref);
  }
}

}  // namespace
