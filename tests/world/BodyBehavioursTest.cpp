// Animator behaviours of bodies: foley variants and loops, the interval of a foley loop, idle
// counting, overlapping move states, fidgets and rerolls, timed expressions, objects that live
// while a state plays, and a second animator that follows a first.

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "app/ClockState.h"
#include "app/sound/SoundSource.h"
#include "app/sound/SoundTestFixture.h"
#include "engine/core/Resets.h"
#include "engine/core/Time.h"
#include "engine/Random.h"
#include "engine/anim/FakeAnimator.h"
#include "engine/audio/AudioSourceComponent.h"
#include "engine/core/GameObject.h"
#include "engine/render/SpriteRenderer.h"
#include "world/DepthSortingElement.h"
#include "world/SelfDepthSorter.h"
#include "world/bodies/AnimEvents.h"
#include "world/bodies/AnimObjects.h"
#include "world/bodies/AnimSlave.h"
#include "world/bodies/AnimatorBehaviours.h"
#include "world/bodies/BodyBuilder.h"
#include "world/player/BodyBuilderPlayer.h"
#include "world/bodies/Foley.h"
#include "world/player/PlayerAvatar.h"

using engine::AnimatorStateInfo;
using engine::FakeAnimator;
using engine::GameObject;
using engine::Vec3;

namespace {

// The tests play the animator's part themselves: they build a state info and call the enter,
// update and exit hooks of a behaviour by hand. The whole part of normalizedTime counts finished
// loops, and its fraction times length gives the seconds into the clip. Results are read from the
// animator's parameters, from the sounds started or mixed, or from the avatar. The foley tests run
// on the sound fixture; the others step a frame driver, because idle times and reroll gaps are
// measured on the clock.
AnimatorStateInfo Info(const std::string& name, float normalizedTime, float length = 1) {
  AnimatorStateInfo info;
  // Both hashes are the same, so a behaviour can match the state by its short name or its full
  // path.
  info.shortNameHash = info.fullPathHash = engine::Animator::StringToHash(name);
  info.normalizedTime = normalizedTime;
  info.length = length;
  return info;
}

// Hands back two things: the new object through go and its animator as the result.
FakeAnimator* MakeAnimator(GameObject*& go, const std::string& name = "body") {
  go = GameObject::Create(name);
  auto* a = go->AddComponent<FakeAnimator>();
  for (const char* s : {"idle", "walk", "wave"}) a->AddState(s);
  a->SetCurrentState("idle");
  using T = engine::AnimatorControllerParameterType;
  for (const char* p : {"is_idle", "move_speed", "move_speed_id", "__randomness"}) a->AddParameter({p, T::Int});
  a->AddParameter({"fidget", T::Trigger});
  a->AddParameter({"interior", T::Bool});
  return a;
}

class FoleyTest : public SoundTest {
 protected:
  void SetUp() override {
    SoundTest::SetUp();
    // At 5 s a clip outlasts the time a test lets pass, so Playing() works as a running total of
    // the one-shots started.
    for (const char* clip : {"step", "step01", "step02", "step03", "creak", "scuff"}) AddClip(clip, 0.1f, 5);
  }
  // One-shots playing now (every sound here lasts 5 s).
  int Playing() {
    int n = 0;
    // Looks at the player's shared sources alone; a sound on a body's own SoundSource is not
    // counted.
    for (auto* s : player()->freeSources())
      if (s->isStarted()) ++n;
    return n;
  }
};

}  // namespace

TEST(FoleyNames, VariantsPickATwoDigitNumber) {
  // The fixed seed makes the draws repeatable, and 200 of them are ample to hit all three
  // variants.
  engine::Random::InitState(3);
  // Counts 0 and 1 leave the name bare; a count of 3 gives suffixes 01 to 03, with no 00.
  EXPECT_EQ(Foley::StrSoundName({"step", 0}), "step");
  EXPECT_EQ(Foley::StrSoundName({"step", 1}), "step");
  std::set<std::string> seen;
  for (int i = 0; i < 200; ++i) seen.insert(Foley::StrSoundName({"step", 3}));
  EXPECT_EQ(seen, (std::set<std::string>{"step01", "step02", "step03"}));
}

TEST_F(FoleyTest, ASoundAtTimeZeroPlaysAgainAtEveryLoop) {
  GameObject* go = nullptr;
  FakeAnimator* a = MakeAnimator(go);
  go->AddComponent<BodyBuilderPlayer>();  // the player's body: plain one-shots
  Foley foley;
  // Sound times are seconds into the clip. The list is out of time order on purpose of the check:
  // the caller need not sort it.
  foley.sounds = {{"step", 0, 0.4f}, {"step", 3, 0.0f}};
  foley.OnStateEnter(*a, Info("walk", 0, 0.8f), 0);
  EXPECT_FALSE(foley.positional());
  EXPECT_EQ(foley.refcount(), 1);
  foley.OnStateUpdate(*a, Info("walk", 0.0f, 0.8f), 0);
  EXPECT_EQ(Playing(), 1);  // the time-0 sound at once
  foley.OnStateUpdate(*a, Info("walk", 0.4f, 0.8f), 0);
  EXPECT_EQ(Playing(), 1);  // 0.32 s: not yet the one at 0.4 s
  // 0.6 x 0.8 s = 0.48 s, so 0.4 s was passed since the last update at 0.32 s and the sound
  // starts.
  foley.OnStateUpdate(*a, Info("walk", 0.6f, 0.8f), 0);
  EXPECT_EQ(Playing(), 2);
  // 0.72 s: neither sound time lies between the two updates, so nothing starts.
  foley.OnStateUpdate(*a, Info("walk", 0.9f, 0.8f), 0);
  EXPECT_EQ(Playing(), 2);
  foley.OnStateUpdate(*a, Info("walk", 1.05f, 0.8f), 0);  // looped: the time-0 sound again
  EXPECT_EQ(Playing(), 3);
  // 0.7 x 0.8 s = 0.56 s into the second loop, past 0.4 s again.
  foley.OnStateUpdate(*a, Info("walk", 1.7f, 0.8f), 0);
  EXPECT_EQ(Playing(), 4);
  foley.OnStateUpdate(*a, Info("walk", 2.05f, 0.8f), 0);
  EXPECT_EQ(Playing(), 5);
  foley.OnStateExit(*a, Info("walk", 2.7f, 0.8f), 0);
  EXPECT_EQ(foley.refcount(), 0);
}

TEST_F(FoleyTest, InteriorListAndPositionalPlaybackOffThePlayer) {
  GameObject* go = nullptr;
  FakeAnimator* a = MakeAnimator(go);
  Foley foley;
  foley.switchOnInterior = true;
  foley.sounds = {{"step", 0, 0}};
  foley.interiorSounds = {};
  a->SetBool("interior", true);
  foley.OnStateEnter(*a, Info("walk", 0), 0);
  EXPECT_TRUE(foley.positional());
  foley.OnStateUpdate(*a, Info("walk", 0.5f), 0);
  EXPECT_FALSE(go->GetComponent<SoundSource>());  // the empty interior list plays nothing
  a->SetBool("interior", false);
  foley.OnStateEnter(*a, Info("walk", 0), 0);
  foley.OnStateUpdate(*a, Info("walk", 0.5f), 0);
  ASSERT_TRUE(go->GetComponent<SoundSource>());
  EXPECT_EQ(go->GetComponent<SoundSource>()->playingCount(), 1u);
  // The sound went to the body's own source, so the player's shared ones stay idle.
  EXPECT_EQ(Playing(), 0);
}

TEST_F(FoleyTest, ForcedStopHandlesEndWithTheLastExit) {
  GameObject* go = nullptr;
  FakeAnimator* a = MakeAnimator(go);
  go->AddComponent<BodyBuilderPlayer>();
  Foley foley;
  foley.forceStopOnExit = true;
  foley.sounds = {{"creak", 0, 0}};
  foley.OnStateEnter(*a, Info("walk", 0), 0);
  foley.OnStateUpdate(*a, Info("walk", 0.1f), 0);
  Frame();
  // Judged by the mixed output, so a source that counts as started but is silent would not pass.
  EXPECT_GT(SoundingFrames(Mixed()), 0u);
  // Entering took one reference and this takes another: the exits go from 2 to 1 and then to 0,
  // and the last one stops the sound.
  foley.PushRef();  // a second holder: the first exit keeps the sound
  foley.OnStateExit(*a, Info("walk", 0.2f), 0);
  Frame();
  EXPECT_GT(SoundingFrames(Mixed()), 0u);
  foley.OnStateExit(*a, Info("walk", 0.2f), 0);
  // One mix is thrown away after the last exit, so silence is demanded from the following one on.
  Mixed();
  Frame();
  EXPECT_EQ(SoundingFrames(Mixed()), 0u);
}

TEST_F(FoleyTest, LoopPlaysAtMostOneSoundPerEvaluationAndFallsBehind) {
  GameObject* go = nullptr;
  FakeAnimator* a = MakeAnimator(go);
  go->AddComponent<BodyBuilderPlayer>();
  FoleyLoop loop;
  loop.sounds = {"creak", "scuff"};
  // With 1 ms between sounds and a 50 ms frame, about fifty are due at the first update, yet one
  // plays.
  loop.interval = 0.001f;
  loop.initialDelay = 0;
  loop.OnStateEnter(*a, Info("walk", 0), 0);
  double next = loop.nextTime();
  Frame(0.05);
  loop.OnStateUpdate(*a, Info("walk", 0.1f), 0);
  EXPECT_EQ(Playing(), 1);
  EXPECT_NEAR(loop.nextTime(), next + 0.001, 1e-9);  // one interval later, far behind the clock
  // The clock has not moved since the last call; the next time still lies behind it, so another
  // sound is due.
  loop.OnStateUpdate(*a, Info("walk", 0.1f), 0);
  EXPECT_EQ(Playing(), 2);
  loop.sounds.clear();
  loop.OnStateUpdate(*a, Info("walk", 0.1f), 0);  // an empty list plays nothing
  EXPECT_EQ(Playing(), 2);
}

// ----------------------------------------------------------------------------------------------

class BehaviourTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Random::InitState(11);
    driver = std::make_unique<engine::FrameDriver>();
    // The result is dropped; the call makes sure the clock state exists before the first frame.
    ClockState::instance();
    a = MakeAnimator(go);
  }
  void TearDown() override {
    // The driver goes before the global resets, so it does not outlive the state it runs on.
    driver.reset();
    engine::Resets::RunAll();
  }
  std::unique_ptr<engine::FrameDriver> driver;
  GameObject* go = nullptr;
  FakeAnimator* a = nullptr;
};

TEST_F(BehaviourTest, IdleStatesAreCountedOnceAndNeverBelowZero) {
  // Each behaviour remembers whether it is counted: the double entry of first adds one, and second
  // adds the other.
  IdleAnimation first, second;
  first.OnStateEnter(*a, Info("idle", 0), 0);
  first.OnStateEnter(*a, Info("idle", 0), 0);
  second.OnStateEnter(*a, Info("idle2", 0), 0);
  EXPECT_EQ(a->GetInteger("is_idle"), 2);
  a->SetNextState("walk");  // fading out to another state: uncounted at once
  first.OnStateUpdate(*a, Info("idle", 0.5f), 0);
  EXPECT_EQ(a->GetInteger("is_idle"), 1);
  // Already uncounted during the fade, so the exit must not subtract a second time.
  first.OnStateExit(*a, Info("idle", 0.5f), 0);
  EXPECT_EQ(a->GetInteger("is_idle"), 1);
  // Zeroed from outside while second still holds its count; without the lower bound its exit would
  // leave -1.
  a->SetInteger("is_idle", 0);
  second.OnStateExit(*a, Info("idle2", 0.5f), 0);
  EXPECT_EQ(a->GetInteger("is_idle"), 0);
}

TEST_F(BehaviourTest, OverlappingMoveStatesRestoreOnlyTheirOwnSpeed) {
  MoveAnimation stroll, run;
  stroll.moveSpeed = 100;
  run.moveSpeed = 400;
  EXPECT_NE(stroll.id(), run.id());
  // The trace: stroll finds 7 and sets 100, run finds 100 and sets 400. The exit of stroll changes
  // nothing because run set the speed last.
  a->SetInteger("move_speed", 7);
  stroll.OnStateEnter(*a, Info("walk", 0), 0);
  run.OnStateEnter(*a, Info("run", 0), 0);  // the cross-fade into the next move state
  EXPECT_EQ(a->GetInteger("move_speed"), 400);
  stroll.OnStateExit(*a, Info("walk", 1), 0);  // exits first, but no longer owns the speed
  EXPECT_EQ(a->GetInteger("move_speed"), 400);
  run.OnStateExit(*a, Info("run", 1), 0);
  EXPECT_EQ(a->GetInteger("move_speed"), 100);  // what it found on entering
}

TEST_F(BehaviourTest, FidgetFiresOnceAfterItsIdleTimeAndWanderRerollsAtMostSoOften) {
  FidgetWander fidget;
  // Equal bounds take the chance out of the waiting time: it is exactly 1 s.
  fidget.minIdleTime = fidget.maxIdleTime = 1;
  fidget.OnStateEnter(*a, Info("idle", 0), 0);
  // 10 frames of 0.05 s make 0.5 s, too early; the 12 that follow bring it to 1.1 s.
  driver->Run(10, 0.05);
  fidget.OnStateUpdate(*a, Info("idle", 0), 0);
  EXPECT_FALSE(a->IsTriggerSet("fidget"));
  driver->Run(12, 0.05);
  fidget.OnStateUpdate(*a, Info("idle", 0), 0);
  EXPECT_TRUE(a->IsTriggerSet("fidget"));
  int32_t r = a->GetInteger("__randomness");
  EXPECT_GE(r, 0);
  EXPECT_LT(r, 100);
  // Reset by hand so that a second firing would show: one entry into the state gives one trigger.
  a->ResetTrigger("fidget");
  fidget.OnStateUpdate(*a, Info("idle", 0), 0);
  EXPECT_FALSE(a->IsTriggerSet("fidget"));

  AnimWander wander;
  wander.minimumRerollTime = 2;
  // 0 serves as the mark for "not rerolled", since a roll of the wander lies between 1 and 100.
  a->SetInteger("__randomness", 0);
  wander.OnStateMachineEnter(*a, 0);  // 1.1 s since 0: too soon
  EXPECT_EQ(a->GetInteger("__randomness"), 0);
  driver->Run(20, 0.05);
  for (int i = 0; i < 50; ++i) {
    // Moves the last roll well over 2 s into the past, so each round really rolls again.
    wander.lastRerollTime = -10;
    wander.OnStateMachineEnter(*a, 0);
    EXPECT_GE(a->GetInteger("__randomness"), 1);
    EXPECT_LE(a->GetInteger("__randomness"), 100);
  }

  ClearTrigger clear;
  clear.triggerName = "fidget";
  a->SetTrigger("fidget");
  clear.OnStateEnter(*a, Info("idle", 0), 0);
  EXPECT_FALSE(a->IsTriggerSet("fidget"));
}

TEST_F(BehaviourTest, ExpressionsFollowTheClipAcrossLoops) {
  auto* avatar = go->AddComponent<PlayerAvatar>();
  AnimEvents events;
  // The clip lasts 1 s, so normalized time equals seconds. An event fires when an update passes
  // its time: going from 0.1 to 0.5 passes 0.2, and from 0.5 to 0.9 passes 0.8.
  events.events = {{0.2f, AnimEvents::EventType::SetExpression, "squint"},
                   {0.8f, AnimEvents::EventType::ClearExpression, ""}};
  events.OnStateEnter(*a, Info("wave", 0), 0);
  events.OnStateUpdate(*a, Info("wave", 0.1f), 0);
  EXPECT_FALSE(avatar->expressionAnim());
  events.OnStateUpdate(*a, Info("wave", 0.5f), 0);
  EXPECT_EQ(avatar->expressionAnim(), "squint");
  events.OnStateUpdate(*a, Info("wave", 0.9f), 0);
  EXPECT_FALSE(avatar->expressionAnim());
  events.OnStateUpdate(*a, Info("wave", 1.3f), 0);  // looped: the 0.2 s event again
  EXPECT_EQ(avatar->expressionAnim(), "squint");
  events.OnStateExit(*a, Info("wave", 1.3f), 0);  // the face set before the exit is cleared
  EXPECT_FALSE(avatar->expressionAnim());
}

TEST_F(BehaviourTest, SlaveFollowsItsMasterByStateName) {
  GameObject* shadowGo = nullptr;
  FakeAnimator* shadow = MakeAnimator(shadowGo, "shadow");
  shadow->AddState("shadow_walk");
  auto* slave = shadowGo->AddComponent<AnimSlave>();
  slave->master.reset(a);
  // Two entries name the same master state and the shadow has both targets, so the order in the
  // list decides: the first match wins.
  slave->animations = {{"walk", "shadow_walk"}, {"walk", "wave"}};
  a->SetCurrentState("walk");
  // Emptied so that the search below sees just the calls of the one frame stepped.
  shadow->calls.clear();
  driver->Step(0.05);
  ASSERT_FALSE(shadow->calls.empty());
  EXPECT_NE(std::find(shadow->calls.begin(), shadow->calls.end(), "Play shadow_walk -"), shadow->calls.end());
  EXPECT_EQ(std::find(shadow->calls.begin(), shadow->calls.end(), "Play wave -"), shadow->calls.end());

  GameObject* lone = GameObject::Create("lone");
  auto* orphan = lone->AddComponent<AnimSlave>();  // no animator of its own: switches itself off
  EXPECT_FALSE(orphan->enabled());
}

TEST_F(FoleyTest, BodySoundsLoopAtTheirPlaceUnderTheBody) {
  GameObject* go = GameObject::Create("well");
  auto* body = go->AddComponent<BodyBuilder>();
  body->AddSound("creak", {40, 5, 90}, 100, 0.5f);
  auto* asrc = go->GetComponentInChildren<engine::AudioSourceComponent>();
  ASSERT_TRUE(asrc);
  // The source sits on a child, which lets a sound have a place apart from the body's own.
  EXPECT_NE(&asrc->gameObject(), go);
  EXPECT_EQ(asrc->transform().parent(), &go->transform());
  EXPECT_EQ(asrc->transform().position(), Vec3(40, 5, 90));
  EXPECT_TRUE(asrc->source.loop);
  EXPECT_EQ(asrc->source.volume, 0.5f);
  EXPECT_TRUE(asrc->source.isStarted());
  body->AddSound("nosuchsound", {}, 100, 1);  // nothing to play: nothing added
  EXPECT_EQ(go->GetComponentsInChildren<engine::AudioSourceComponent>().size(), 1u);
}
