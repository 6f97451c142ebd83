// Bodies: the request state machine on the World clock (teleports, moves, waited and unseen
// animations, markers, idles, busy bodies, controllers), the parts and their opacity and
// material, and the attachment texts with what a record attaches.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/ClockState.h"
#include "app/FixturePacks.h"
#include "app/Gulchward.h"
#include "app/assets/SpriteLoader.h"
#include "data/records/MData.h"
#include "data/records/MItem.h"
#include "engine/Engine.h"
#include "engine/anim/FakeAnimator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/core/Resets.h"
#include "engine/core/SceneGraph.h"
#include "engine/core/Time.h"
#include "engine/render/Material.h"
#include "engine/render/RenderReflect.h"
#include "engine/render/SpriteRenderer.h"
#include "script/MCommand.h"
#include "script/MEvalContext.h"
#include "script/ScriptQueue.h"
#include "world/DepthSortingElement.h"
#include "world/bodies/AnimationMarkerHelper.h"
#include "world/bodies/BodyBuilder.h"
#include "world/bodies/BodyComponents.h"
#include "world/bodies/IBodyBuilderController.h"

using engine::GameObject;
using engine::SpriteRenderer;
using engine::Vec3;
using State = BodyBuilder::State;

namespace {

// A test makes a request on a body, steps frames of a fixed length and reads back the state, the
// position, the animator's call log and the end events still owed. An event is owed from the
// accepted request until the body reports the end, and that is what a script queue waits for.
// MakeBody must come first, since it fills the body and animator fields that the tests use. The
// later fixture also opens the asset packs, so records can load sprites and templates. Expected
// distances are speed times this frame length: 100 units per second gives 5 per frame.
constexpr double kDt = 0.05;

// Two of these share one log, so the entries show the order of the calls between controllers and
// not just within one.
class RecordingController : public IBodyBuilderController {
 public:
  RecordingController(std::string name, std::vector<std::string>& log) : m_name(std::move(name)), m_log(log) {}
  bool wants = false;
  bool FWantsActive(BodyBuilder&) override { return wants; }
  void UpdateActive(BodyBuilder&) override { m_log.push_back(m_name + " active"); }
  void UpdateInactive(BodyBuilder&) override { m_log.push_back(m_name + " inactive"); }

 private:
  std::string m_name;
  // Held by reference: the log has to outlive the controller.
  std::vector<std::string>& m_log;
};

// Both a component and a controller, so destroying its object takes the controller away while a
// body still refers to it.
class ElementLike : public engine::Component, public IBodyBuilderController {
 public:
  int active = 0;
  bool FWantsActive(BodyBuilder&) override { return true; }
  void UpdateActive(BodyBuilder&) override { ++active; }
  void UpdateInactive(BodyBuilder&) override {}
};

class BodyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    errors.clear();
    // The observer captures the fixture, which is why TearDown clears it before anything else.
    MEvalContext::s_errorObserver = [this](const std::string& e) { errors.push_back(e); };
    // Keeps a context pushed for the whole test; attachment texts hold expressions such as 2+3
    // that have to be evaluated.
    context = std::make_unique<MEvalContextPusher>(std::make_shared<MEvalContext>());
    engine::RegisterRenderComponents();
    RegisterBodyComponents();
    driver = std::make_unique<engine::FrameDriver>();
    ClockState::instance();
  }
  void TearDown() override {
    MEvalContext::s_errorObserver = nullptr;
    context.reset();
    driver.reset();
    engine::Resets::RunAll();
  }

  // A body "deputy" with the parts head, torso and fronthand (the head at opacity 0.5 in the
  // template), and a fake animator with the states idle, walk, wave and loop.
  BodyBuilder* MakeBody(bool withAnimator = true) {
    // Created inactive, so that the animator and the list of parts are complete before the body
    // wakes at SetActive.
    GameObject* go = GameObject::Create("deputy", nullptr, false);
    // Without an animator the field keeps whatever it held before, so such a test must not use it.
    if (withAnimator) {
      animator = go->AddComponent<engine::FakeAnimator>();
      for (const char* s : {"idle", "walk", "wave", "loop"}) animator->AddState(s);
      animator->AddParameter({"walk", engine::AnimatorControllerParameterType::Bool});
      animator->AddParameter({"is_idle", engine::AnimatorControllerParameterType::Int});
      animator->AddParameter({"move_speed", engine::AnimatorControllerParameterType::Int});
      animator->SetCurrentState("idle");
    }
    body = go->AddComponent<BodyBuilder>();
    for (const char* part : {"head", "torso", "fronthand"}) {
      GameObject* child = GameObject::Create(part, &go->transform());
      auto* rend = child->AddComponent<SpriteRenderer>();
      if (std::string(part) == "head") {
        // An opacity other than 1 lets the tests tell the template's own value from full opacity.
        rend->color.a = 0.5f;
        // Null unless a test sets headMaterial before it calls MakeBody.
        rend->material = headMaterial;
      }
      body->bodyParts.push_back({part, rend, BodyBuilder::PartType::Centered});
    }
    go->SetActive(true);
    return body;
  }

  // Twenty frames make one second.
  void Step(int frames = 1) { driver->Run(frames, kDt); }
  double T() const { return ClockState::T(ClockState::Clock::World); }

  std::unique_ptr<MEvalContextPusher> context;
  std::unique_ptr<engine::FrameDriver> driver;
  engine::FakeAnimator* animator = nullptr;
  BodyBuilder* body = nullptr;
  std::shared_ptr<const engine::Material> headMaterial;
  std::vector<std::string> errors;
};

TEST_F(BodyTest, TeleportArrivesAtTheNextUpdateNotInTheCall) {
  MakeBody();
  ASSERT_EQ(body->state(), State::Idle);
  // The call just records the goal; a teleport goes through the same state as a walk and is
  // carried out by the update.
  body->TeleportTo({300, 0, 150}, false);
  EXPECT_EQ(body->state(), State::MoveToPoint);
  EXPECT_EQ(body->transform().position(), Vec3());
  Step();
  EXPECT_EQ(body->transform().position(), Vec3(300, 0, 150));
  EXPECT_EQ(body->state(), State::Idle);
  EXPECT_TRUE(body->FIsReadyForCommand());
}

TEST_F(BodyTest, MoveToTheCurrentPositionStartsInTheCallAndEndsAtTheNextUpdate) {
  MakeBody();
  // Even with no distance to cover, the move owes its event and sets the walk flag first, so a
  // waiting script sees the same sequence as for a real walk.
  body->MoveTo(body->transform().position(), 0, std::nullopt, "element_move_ deputy_1");
  EXPECT_TRUE(body->events().owes("element_move_ deputy_1"));
  EXPECT_TRUE(animator->GetBool("walk"));
  Step();
  EXPECT_FALSE(body->events().owes("element_move_ deputy_1"));
  EXPECT_FALSE(animator->GetBool("walk"));
  EXPECT_EQ(body->state(), State::Idle);
}

TEST_F(BodyTest, MoveSpeedComesFromTheRequestTheAnimatorOrTheDefault) {
  struct Case {
    float speed;
    int32_t animatorSpeed;
    float expectedStep;
  } cases[] = {{0, 0, 256 * kDt}, {-5, 0, 256 * kDt}, {0, 100, 100 * kDt}, {40, 100, 40 * kDt}};
  for (const Case& c : cases) {
    // Each case needs a new body at the origin. The framework has already run SetUp once, so
    // tearing down first keeps the pairs balanced.
    TearDown();
    SetUp();
    MakeBody();
    animator->SetInteger("move_speed", c.animatorSpeed);
    body->MoveTo({1000, 0, 0}, c.speed, std::nullopt, std::nullopt);
    Step();
    EXPECT_NEAR(body->transform().position().x, c.expectedStep, 1e-3) << c.speed << " " << c.animatorSpeed;
  }
}

TEST_F(BodyTest, MoveWalksTheRootAndStartsTheMoveAnimation) {
  MakeBody();
  GameObject* root = GameObject::Create("element");
  // From here on moves shift this transform instead of the body's own.
  body->SetRootTransform(&root->transform());
  body->MoveTo({10, 0, 0}, 100, "walk", "ev");
  // The move animation starts inside the call, with a cross-fade of 0.1, before any frame has run.
  EXPECT_EQ(animator->calls.back(), "CrossFade walk 0.1");
  Step();
  EXPECT_NEAR(root->transform().position().x, 5, 1e-4);
  EXPECT_EQ(body->transform().position().x, 0);  // the body's own object is not the moved root
  // The first frame covered 5 of the 10 units; this one lands exactly on the goal, and the event
  // ends with it.
  Step();
  EXPECT_EQ(root->transform().position(), Vec3(10, 0, 0));
  EXPECT_FALSE(body->events().owes("ev"));
}

TEST_F(BodyTest, BusyBodyDropsRequestsWithoutEvent) {
  MakeBody();
  // 1000 units at 10 per second take 100 s, so the body stays busy for the whole test.
  body->MoveTo({1000, 0, 0}, 10, std::nullopt, std::nullopt);
  body->MoveTo({-1000, 0, 0}, 10, std::nullopt, std::nullopt);
  body->TeleportTo({0, 0, 300}, false);
  // True says that the state exists, not that it was started; a caller who must know has to look
  // at the body's state or the owed event.
  EXPECT_TRUE(body->FTryTriggerAnimation("wave", std::nullopt, false));  // a known state, but dropped
  EXPECT_EQ(body->currentMoveRequest().posGoal, Vec3(1000, 0, 0));
  EXPECT_EQ(body->state(), State::MoveToPoint);
  // The name is checked even while the body is busy, so an unknown state is still reported as
  // false.
  EXPECT_FALSE(body->FTryTriggerAnimation("nosuchstate", "ev", false));
}

TEST_F(BodyTest, WaitedLoopingAnimationEndsAfterFifteenSeconds) {
  MakeBody();
  ASSERT_TRUE(body->FTryTriggerAnimation("loop", "loop_7", false));
  // Completes the cross-fade, so loop is the animator's current state from here on.
  animator->FinishFade();
  EXPECT_TRUE(body->events().owes("loop_7"));
  double t0 = T();
  while (T() - t0 < 14.9) Step();
  EXPECT_EQ(body->state(), State::Animate);
  EXPECT_TRUE(body->events().owes("loop_7"));
  // Four frames add 0.2 s, from about 14.9 s to past the 15 s limit, which keeps a looping clip
  // from holding a script forever.
  Step(4);
  EXPECT_EQ(body->state(), State::Idle);
  EXPECT_FALSE(body->events().owes("loop_7"));
}

TEST_F(BodyTest, UnwaitedLoopKeepsTheBodyBusyWhileItPlays) {
  MakeBody();
  // No event is given, so nobody waits and the 15 s limit does not apply. The last argument asks
  // for an instant start: a fade of 0 instead of 0.1.
  ASSERT_TRUE(body->FTryTriggerAnimation("loop", std::nullopt, true));
  EXPECT_EQ(animator->calls.back(), "CrossFade loop 0");
  Step(400);  // 20 s
  EXPECT_EQ(body->state(), State::Animate);
  // What frees the body is the animator leaving the state.
  animator->SetCurrentState("idle");
  Step();
  EXPECT_EQ(body->state(), State::Idle);
}

TEST_F(BodyTest, AnimationTheAnimatorNeverShowsEndsAfterTenUpdates) {
  MakeBody();
  ASSERT_TRUE(body->FTryTriggerAnimation("wave", "wave_7", false));
  // Drops the pending state, so wave shows up neither as the current state nor as the next one.
  animator->SetNextState("");  // the animator refuses to switch
  // Nine updates are tolerated; the tenth gives up and ends the event, so the waiting script goes
  // on.
  Step(9);
  EXPECT_EQ(body->state(), State::Animate);
  Step();
  EXPECT_EQ(body->state(), State::Idle);
  EXPECT_FALSE(body->events().owes("wave_7"));
}

TEST_F(BodyTest, MarkerEndsTheWaitWhileTheAnimationPlaysOn) {
  MakeBody();
  body->gameObject().AddComponent<AnimationMarkerHelper>();
  ASSERT_TRUE(body->FTryTriggerAnimation("wave", "wave_7", false));
  animator->FinishFade();
  // Looked up by name and called without arguments, the way an event in a clip reaches its
  // handler.
  auto marker = engine::FindHandlerByName(body->gameObject(), "AnimationMarker");
  ASSERT_TRUE(marker);
  marker({});
  // The marker ends the event alone. The script may go on, but the body takes no new request until
  // the animator has left wave.
  EXPECT_FALSE(body->events().owes("wave_7"));
  EXPECT_EQ(body->state(), State::Animate);
  animator->SetCurrentState("idle");
  Step(10);
  EXPECT_EQ(body->state(), State::Idle);
}

TEST_F(BodyTest, IdleChangesAndTheirErrors) {
  MakeBody();
  EXPECT_FALSE(body->FTryIdle("nosuch"));
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0], "can't find idle animation [nosuch] on [deputy]");

  ASSERT_TRUE(body->FTryIdle("loop"));
  // A forced idle lasts until an update sees the new idle playing; then the body is plainly idle
  // again.
  EXPECT_EQ(body->state(), State::ForcedIdle);
  EXPECT_EQ(animator->calls.back(), "CrossFade loop 0.1");
  animator->FinishFade();
  Step();
  EXPECT_EQ(body->state(), State::Idle);
  // Remembers the length of the log, so that the loop below checks the later calls alone.
  size_t calls = animator->calls.size();
  ASSERT_TRUE(body->FTryIdle("loop"));  // already playing: not restarted
  EXPECT_EQ(body->state(), State::Idle);
  // rfind with position 0 is a test for the prefix: Evaluate calls are allowed, a new cross-fade
  // is not.
  for (size_t i = calls; i < animator->calls.size(); ++i) EXPECT_EQ(animator->calls[i].rfind("Evaluate", 0), 0u);

  TearDown();
  // Clears the error list too, so the count of one holds again for the body without an animator.
  SetUp();
  MakeBody(false);
  EXPECT_FALSE(body->FTryIdle("wave"));
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0], "can't trigger idle animation [wave] on [deputy], there's no animator here!");
  // No name asks for the default idle, which works without an animator.
  EXPECT_TRUE(body->FTryIdle(std::nullopt));
  EXPECT_EQ(body->state(), State::ForcedIdle);  // idle again at the next update
  Step();
  EXPECT_FALSE(body->FTryTriggerAnimation("wave", std::nullopt, false));
  // A frame at 1000 units per second could cover 50, but the body stops at the goal 5 units away
  // instead of overshooting.
  body->MoveTo({5, 0, 0}, 1000, std::nullopt, std::nullopt);  // bodies without animator still walk
  Step();
  EXPECT_EQ(body->transform().position(), Vec3(5, 0, 0));
}

TEST_F(BodyTest, ScriptSideControllerIsAskedFirstAndOnlyWhileIdle) {
  MakeBody();
  std::vector<std::string> log;
  RecordingController user("user", log), script("script", log);
  body->SetBodyctrlUser(&user);
  body->SetBodyctrlScript(&script);
  // When both want control the script side gets it. In each case the one that is not active is
  // called first, so it can let go before the other takes over.
  struct Case {
    bool userWants, scriptWants;
    std::vector<std::string> expected;
  } cases[] = {
      {true, true, {"user inactive", "script active"}},
      {true, false, {"script inactive", "user active"}},
      {false, false, {"user inactive", "script inactive"}},
  };
  for (const Case& c : cases) {
    user.wants = c.userWants;
    script.wants = c.scriptWants;
    log.clear();
    Step();
    EXPECT_EQ(log, c.expected);
  }
  user.wants = script.wants = true;
  // The slow move keeps the body busy; both controllers are then told they are inactive although
  // both want control.
  body->MoveTo({1000, 0, 0}, 1, std::nullopt, std::nullopt);
  log.clear();
  Step();
  EXPECT_EQ(log, (std::vector<std::string>{"user inactive", "script inactive"}));
}

TEST_F(BodyTest, ControllerThatWentAwayIsForgotten) {
  MakeBody();
  auto* element = GameObject::Create("element")->AddComponent<ElementLike>();
  body->SetBodyctrlScript(element);
  Step();
  EXPECT_EQ(element->active, 1);
  // The body is not told that its controller is going; within two frames it must have dropped the
  // pointer by itself.
  engine::Destroy(element->gameObject());
  Step(2);
  EXPECT_EQ(body->bodyctrlScript(), nullptr);
}

TEST_F(BodyTest, PausedWorldFreezesTheBody) {
  MakeBody();
  body->MoveTo({1000, 0, 0}, 100, std::nullopt, std::nullopt);
  // The body moves by the World clock, so a pause stops it without ending the request, and it
  // walks on after the pop. Each push needs its pop.
  ClockState::PushPause(ClockState::Clock::World);
  Step(5);
  EXPECT_EQ(body->transform().position().x, 0);
  ClockState::PopPause(ClockState::Clock::World);
  Step();
  EXPECT_GT(body->transform().position().x, 0);
}

TEST_F(BodyTest, ResetAndConfigurationEndRunningRequests) {
  MakeBody();
  body->MoveTo({1000, 0, 0}, 10, std::nullopt, "mv");
  body->ResetAnimationState(true);  // waited and busy: left for the queue to retry
  EXPECT_EQ(body->state(), State::MoveToPoint);
  // Without the wait flag the reset goes through at once: the move is dropped, its event ends and
  // the animator is rebound.
  body->ResetAnimationState(false);
  EXPECT_EQ(body->state(), State::Idle);
  EXPECT_FALSE(body->events().owes("mv"));
  EXPECT_NE(std::find(animator->calls.begin(), animator->calls.end(), "Rebind"), animator->calls.end());

  ASSERT_TRUE(body->FTryTriggerAnimation("wave", "wv", false));
  MData record(MData::WAA_ELEMENT, "deputy");
  // Configuring ends a running animation in the same way, including the event it owes.
  body->ConfigureFromData(&record);
  EXPECT_EQ(body->state(), State::Idle);
  EXPECT_FALSE(body->events().owes("wv"));
}

TEST_F(BodyTest, DestroyedBodyReportsTheEndsItOwes) {
  MakeBody();
  body->MoveTo({1000, 0, 0}, 10, std::nullopt, "mv");
  ScriptQueueEvents probe;  // nothing else waits: the destruction must simply not leave it owed
  engine::Destroy(body->gameObject());
  Step();
  EXPECT_FALSE(probe.owes("mv"));
}

// Through the real command queue: a queued move waits for its end event, a request made while the
// body is busy is retried each frame until the body is free, then the queue goes on.
TEST_F(BodyTest, TheQueueWaitsForTheBodyAndRetriesWhileItIsBusy) {
  MakeBody();
  ScriptQueue::instance();
  std::vector<std::string> said;
  int attempts = 0;
  // The contexts' handler stands in for the area's: it hands the commands to the body.
  MEvalContext::HandleCommand handler = [&](MEvalContext&, MCommand& cmd) {
    std::string arg = cmd.argChunk().value_or("");
    if (cmd.op == MCommand::MOVEELEMENT) {
      // The event name carries the argument, so the queue waits for this very move.
      body->MoveTo({std::stof(arg), 0, 0}, 100, std::nullopt, "element_move_ deputy_" + arg);
    } else if (cmd.op == MCommand::ANIMATE) {
      // Counts how often the queue hands over the same command, which is how the retries become
      // visible.
      ++attempts;
      body->FTryTriggerAnimation(arg, arg + "_1", false);
    } else if (cmd.op == MCommand::SAY) {
      // Notes where the body stood when the line was spoken; a queue that did not wait would give
      // an x below 20.
      said.push_back(cmd.sayArg().value_or(arg) + " at " +
                     std::to_string(static_cast<int>(body->transform().position().x)));
    }
    return true;
  };
  auto cmd = [](MCommand::Op op, const std::string& arg) { return MCommand(op, std::vector<std::string>{arg}); };
  auto walker = std::make_shared<MEvalContext>();
  walker->handleCommand = handler;
  ScriptQueue::StartOrAppendQueue({cmd(MCommand::MOVEELEMENT, "20"), cmd(MCommand::SAY, "arrived")}, walker);
  // A second context gets a queue of its own, so its animation is tried while the first one is
  // still walking.
  auto waver = std::make_shared<MEvalContext>();
  waver->handleCommand = handler;
  ScriptQueue::StartOrAppendQueue({cmd(MCommand::ANIMATE, "wave"), cmd(MCommand::SAY, "waved")}, waver);
  // 20 units at 100 per second need four frames; after three the body stands at 15 at most, so
  // neither line may have been spoken.
  Step(3);
  EXPECT_TRUE(said.empty());
  EXPECT_GE(attempts, 2);  // retried while the body walks
  Step(3);
  ASSERT_EQ(said.size(), 1u);
  EXPECT_EQ(said[0], "arrived at 20");
  animator->FinishFade();
  animator->SetCurrentState("idle");  // the wave is over
  // Twelve updates are more than the ten granted to an animation that does not show, so the wave
  // ends within them either way.
  Step(12);
  EXPECT_EQ(said.back(), "waved at 20");
}

TEST(BodyFailureTexts, RequestsThatDidNotStart) {
  // The second number is two thirds of z where y is 0: 150 gives 100, and 3 gives 2 in the next
  // text. Whole numbers print without decimals.
  EXPECT_EQ(BodyBuilder::StrMoveToFailed({100, 0, 150}, State::Animate),
            "MoveTo should have started a new move to (100, 100), but failed. Current state: Animate");
  EXPECT_EQ(BodyBuilder::StrTeleportToFailed({-2.5f, 0, 3}, State::Nil),
            "TeleportTo should have teleported to (-2.5, 2), but failed. Current state: Nil");
  EXPECT_EQ(BodyBuilder::StrTriggerAnimationFailed("wave", State::MoveToPoint),
            "FTryTriggerAnimation should have started a new animation to (wave), but failed. Current state: "
            "MoveToPoint");
}

// ----------------------------------------------------------------------------------------------
// Parts and attachments, with the demo game's packs.

class BodyPartsTest : public BodyTest {
 protected:
  void SetUp() override {
    BodyTest::SetUp();
    // Opened after the base setup and closed after the base teardown, so the packs stay open for
    // as long as the bodies exist.
    ASSERT_TRUE(FixturePacks::Open(GULCH_RUNTIME_DIR "/resources", GULCH_RUNTIME_DIR "/packs"));
  }
  void TearDown() override {
    BodyTest::TearDown();
    FixturePacks::Close();
  }
  SpriteRenderer* Part(const std::string& name) { return body->SprGetPart(name); }
};

TEST_F(BodyPartsTest, AttachmentTextTable) {
  MakeBody();
  // A text is the asset, then a part if the second word names one, then x, y, z and rotation as
  // expressions. "lantern,2+3,1.5,,90*2" gives x 5, y 1.5, z 0 and rotation 180. Values after the
  // rotation are ignored.
  struct Case {
    const char* text;
    // Used when the text gives no z: "decal_star,3" with -0.1 lands at z -0.1, while an explicit z
    // of 3 stays 3.
    float zDefault;
    const char* asset;
    // Null means that no part is named.
    const char* part;
    Vec3 pos;
    float rotation = 0;
  } cases[] = {
      {"hat_feather,head,0,12,-1,15", 0, "hat_feather", "head", {0, 12, -1}, 15},
      {"lantern,40,80", 0, "lantern", nullptr, {40, 80, 0}},
      {"decal_star,3", -0.1f, "decal_star", nullptr, {3, 0, -0.1f}},
      {"lantern,torso", -0.1f, "lantern", "torso", {0, 0, -0.1f}},
      {"lantern,unknownword,5", 0, "lantern", nullptr, {0, 5, 0}},  // an unknown word is an expression: 0
      {"lantern,2+3,1.5,,90*2", 0, "lantern", nullptr, {5, 1.5f, 0}, 180},
      {"lantern,1,2,3,4,5,6", 0, "lantern", nullptr, {1, 2, 3}, 4},
      {"", 0, "", nullptr, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    BodyBuilder::PropInfo info = body->ParsePropInfo(c.text, c.zDefault);
    EXPECT_EQ(info.asset, c.asset) << c.text;
    EXPECT_EQ(info.part.has_value(), c.part != nullptr) << c.text;
    if (c.part) {
      EXPECT_EQ(*info.part, c.part);
      EXPECT_EQ(info.xfmPart, &Part(c.part)->transform());
    }
    EXPECT_NEAR(info.pos.x, c.pos.x, 1e-6) << c.text;
    EXPECT_NEAR(info.pos.y, c.pos.y, 1e-6) << c.text;
    EXPECT_NEAR(info.pos.z, c.pos.z, 1e-6) << c.text;
    EXPECT_EQ(info.rotation, c.rotation) << c.text;
  }
}

TEST_F(BodyPartsTest, RecordAttachesPropsDecalsAndEmittersUnderConfigKeys) {
  MakeBody();
  // Not 0, so that the shift of decals placed on the body itself can be seen.
  body->xCenter = 7;
  // Nine attachment entries leave six keys. prop10 names a template that loads elsewhere here, so
  // its number is what keeps it out; prop2 and decal3 name nothing that can be loaded, and they do
  // not stop the others.
  MData record(MData::WAA_ELEMENT, "deputy",
               {{"prop", "lantern,40,80"},
                {"prop9", "hat_feather,head,0,12,-1,15"},
                {"prop10", "lantern"},
                {"decal", "decal_star,3"},
                {"decal2", "decal_star,head,1"},
                {"emitter", "lantern,fronthand,1,2"},
                {"emitter1", "lantern,9,9"},
                {"prop2", "nosuchtemplate"},
                {"decal3", "../../../etc/passwd"},
                {"head", "body_head"},
                {"torso", "body_torso"}});
  body->ConfigureFromData(&record);
  std::vector<std::string> keys;
  // The comparison below relies on the attachments coming in key order.
  for (const auto& [key, go] : body->props()) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"config_decal", "config_decal2", "config_emitter", "config_emitter1",
                                            "config_prop", "config_prop9"}));
  GameObject* prop = body->GobjProp("config_prop");
  EXPECT_EQ(prop->transform().parent(), &body->transform());
  EXPECT_EQ(prop->transform().localPosition(), Vec3(40, 80, 0));
  GameObject* feather = body->GobjProp("config_prop9");
  EXPECT_EQ(feather->transform().parent(), &Part("head")->transform());
  EXPECT_NEAR(feather->transform().localEulerAngles().z, 15, 1e-3);
  GameObject* decal = body->GobjProp("config_decal");
  EXPECT_EQ(decal->name(), "decal");  // named with the key before its prefix
  EXPECT_EQ(decal->transform().localPosition(), Vec3(10, 0, -0.1f));  // x + xCenter, z -0.1
  EXPECT_EQ(body->GobjProp("config_decal2")->transform().localPosition(), Vec3(1, 0, -0.1f));  // on a part: no xCenter
  GameObject* emitter = body->GobjProp("config_emitter");
  EXPECT_EQ(emitter->transform().parent(), &Part("fronthand")->transform());
  // Emitters get the same default z of -0.1 as decals, where props get 0.
  EXPECT_EQ(emitter->transform().localPosition(), Vec3(1, 2, -0.1f));
  // Coming from a record, an emitter without a part hangs under the body and is kept; the direct
  // call below behaves differently.
  EXPECT_EQ(body->GobjProp("config_emitter1")->transform().parent(), &body->transform());
  // An emitter added on its own without a part has no parent: placed in the world, not kept.
  body->transform().SetPosition({100, 0, 30});
  body->AddParticleEmitter("puff", "lantern,9,9", false);
  GameObject* loose = GameObject::Find("puff");
  ASSERT_TRUE(loose);
  EXPECT_EQ(loose->transform().parent(), nullptr);
  // 100 + 9, 0 + 9 and 30 - 0.1: placed from the body's position, without adding xCenter.
  EXPECT_EQ(loose->transform().position(), Vec3(109, 9, 29.9f));
  // Not stored under its key, so a later configuration leaves it alone.
  EXPECT_FALSE(body->GobjProp("puff"));
  body->transform().SetPosition({});
  for (GameObject* go : {prop, feather, decal, emitter}) EXPECT_TRUE(go->GetComponent<DepthSortingElement>());

  // A second configuration replaces every config_ attachment.
  MData bare(MData::WAA_ELEMENT, "deputy", {{"prop", "lantern,1,1"}});
  body->ConfigureFromData(&bare);
  EXPECT_EQ(body->props().size(), 1u);
  EXPECT_FALSE(loose->isMarkedForDestroy());
  // Destruction is deferred: no frame has run since, so the old pointers can still be asked for
  // their mark.
  EXPECT_TRUE(prop->isMarkedForDestroy());
  EXPECT_TRUE(feather->isMarkedForDestroy());
}

TEST_F(BodyPartsTest, AddingUnderAnExistingKeyReplacesAndRemovePropsTakesAPrefix) {
  MakeBody();
  body->AddProp("lamp", "lantern,1,0");
  GameObject* first = body->GobjProp("lamp");
  body->AddProp("lamp", "lantern,2,0");
  EXPECT_TRUE(first->isMarkedForDestroy());
  EXPECT_EQ(body->GobjProp("lamp")->transform().localPosition().x, 2);
  // Its key starts with lamp, so RemoveProps takes it along with lamp itself; other stays.
  body->AddDecal("lamp_star", "decal_star");
  body->AddProp("other", "lantern");
  body->RemoveProps("lamp");
  EXPECT_EQ(body->props().size(), 1u);
  EXPECT_TRUE(body->GobjProp("other"));
  body->RemoveProp("nothing");  // no such key: nothing happens
}

TEST_F(BodyPartsTest, RecordWithoutASpriteClearsThePartUnlessDefaultsAreKept) {
  MakeBody();
  body->ReplaceBodyPartWithSprite("torso", "body_torso", -1, false);
  ASSERT_TRUE(Part("torso")->sprite);
  // Both records carry the defaultsprites key, so its value decides: 1 keeps the parts a record
  // does not name, 0 clears them.
  MData keep(MData::WAA_ELEMENT, "deputy", {{"defaultsprites", "1"}, {"head", "body_head"}});
  body->ConfigureFromData(&keep);
  EXPECT_TRUE(Part("torso")->sprite);
  EXPECT_EQ(Part("head")->sprite->name(), "body_head");
  MData clear(MData::WAA_ELEMENT, "deputy", {{"defaultsprites", "0"}, {"head", "body_head"}});
  body->ConfigureFromData(&clear);
  EXPECT_FALSE(Part("torso")->sprite);
  EXPECT_TRUE(Part("head")->sprite);
}

TEST_F(BodyPartsTest, ReplacingAPartChangesOnlyWhatDiffersAndTheTintFollowsAtOnce) {
  MakeBody();
  EXPECT_FALSE(body->ReplaceBodyPartWithSprite("tail", "body_head", -1, false));
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0],
            "Tried to replace part [tail] on body [deputy] with sprite [body_head], but that body doesn't have that part!");

  // The result says whether anything changed, so the same request straight afterwards gives false.
  EXPECT_TRUE(body->ReplaceBodyPartWithSprite("head", "body_head", -1, false));
  EXPECT_EQ(Part("head")->color.a, 0.5f);  // the template's opacity
  EXPECT_FALSE(body->ReplaceBodyPartWithSprite("head", "body_head", -1, false));
  // -1 is resolved to the template's 0.5 before comparing, so asking for 0.5 outright is no
  // change.
  EXPECT_FALSE(body->ReplaceBodyPartWithSprite("head", "body_head", 0.5f, false));  // -1 is the template's
  auto shown = Part("head")->sprite;
  EXPECT_TRUE(body->ReplaceBodyPartWithSprite("head", "body_head", 0.25f, false));
  EXPECT_EQ(Part("head")->sprite, shown);          // same picture kept
  EXPECT_EQ(Part("head")->color.a, 0.25f);         // but the new alpha shows now
  body->SetAlpha(0.5f);
  // The part's alpha times the body's: 0.25 x 0.5 = 0.125. The torso, at full opacity, gets 0.5.
  EXPECT_EQ(Part("head")->color.a, 0.125f);
  EXPECT_EQ(Part("torso")->color.a, 0.5f);
  // Written past the body as a mark: if the second SetAlpha repainted the parts, it would be 0.5
  // again.
  Part("torso")->color.a = 1;
  body->SetAlpha(0.5f);  // the same opacity: nothing happens
  EXPECT_EQ(Part("torso")->color.a, 1);
  // A sprite that cannot be found still counts as a change: the part ends up empty instead of
  // keeping its old picture.
  EXPECT_TRUE(body->ReplaceBodyPartWithSprite("head", "nosuchsprite", -1, false));
  EXPECT_FALSE(Part("head")->sprite);
}

TEST_F(BodyPartsTest, ItemsBringTheirPropsOnceAndTheirLookGoesWithThem) {
  // Inactive until the material path is set, so the component wakes with it in place.
  GameObject* main = GameObject::Create("main", nullptr, false);
  main->AddComponent<Gulchward>()->elVibratoMaterial = "materials/el_vibrato";
  main->SetActive(true);
  auto vibrato = BodyBuilder::ElVibratoMaterial();
  ASSERT_TRUE(vibrato);
  EXPECT_GT(vibrato->vibratoAmplitude, 0);
  // Has to be set before MakeBody, which gives it to the head. The torso has none, which is what
  // the last check expects back.
  headMaterial = std::make_shared<engine::Material>();
  MakeBody();

  MItem hat("magic_hat", {{"sprite", "body_hat"}, {"elvibrato", "1"}, {"prop", "hat_feather,head,0,4"}});
  body->ReplaceBodyPartWithItem("head", &hat);
  EXPECT_EQ(Part("head")->material, vibrato);
  // The key is the part's name followed by "prop", so each part can hold the attachment of its own
  // item.
  GameObject* feather = body->GobjProp("headprop");
  ASSERT_TRUE(feather);
  EXPECT_EQ(feather->transform().parent(), &Part("head")->transform());
  body->ReplaceBodyPartWithItem("head", &hat);  // the same item again: nothing changes
  EXPECT_EQ(body->GobjProp("headprop"), feather);
  EXPECT_FALSE(feather->isMarkedForDestroy());
  // No item empties the part and takes away all that the last one brought: picture, material and
  // prop.
  body->ReplaceBodyPartWithItem("head", nullptr);
  EXPECT_FALSE(Part("head")->sprite);
  EXPECT_EQ(Part("head")->material, headMaterial);  // the part's own material is back
  EXPECT_TRUE(feather->isMarkedForDestroy());
  EXPECT_FALSE(body->GobjProp("headprop"));

  // A record can make the whole body tremble, and the next one stop it again.
  MData trembling(MData::WAA_ELEMENT, "deputy", {{"elvibrato", "1"}, {"defaultsprites", "1"}, {"torso", "body_torso"}});
  body->ConfigureFromData(&trembling);
  EXPECT_TRUE(body->usesElVibrato());
  EXPECT_EQ(Part("torso")->material, vibrato);
  // Attachments added while the body trembles take the material as well, not just the parts
  // present at configuration.
  body->AddDecal("star", "decal_star");
  EXPECT_EQ(body->GobjProp("star")->GetComponent<SpriteRenderer>()->material, vibrato);
  MData calm(MData::WAA_ELEMENT, "deputy", {{"defaultsprites", "1"}});
  // This record does not mention elvibrato, and that is enough to switch it off; the torso returns
  // to having no material.
  body->ConfigureFromData(&calm);
  EXPECT_FALSE(body->usesElVibrato());
  EXPECT_EQ(Part("torso")->material, nullptr);
}

}  // namespace
