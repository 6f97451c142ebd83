// Queue timelines against a fake element and the World clock, through the command set and the
// script runner: waiting for named end events, delays, queues side by side and in sequence,
// deferred clears, delayed starts, owed end events, late additions to an emptied queue and the
// bound on one update's work. The contexts' command handler stands in for a window: it animates
// the fake elements and notes what is said.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/ClockState.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/core/GameObject.h"
#include "engine/core/Resets.h"
#include "engine/core/SceneGraph.h"
#include "script/MCommand.h"
#include "script/MEvalContext.h"
#include "script/ScriptQueue.h"
#include "script/RunnerTestFixture.h"

namespace {

constexpr double kDt = 0.05;  // exact enough and above the clock's minimum step

// A body that animates for a number of seconds of World time and reports its events.
class FakeElement : public engine::Component {
 public:
  std::string id;
  double tEnd = -1;
  double tStarted = -1;
  ScriptQueueEvents events;
  int busyFrames = 0;  // HandleDelayExecution this many times before starting

  void Animate(double seconds) {
    if (busyFrames > 0) {
      --busyFrames;
      ScriptQueue::HandleDelayExecution();
      return;
    }
    tStarted = ClockState::T(ClockState::Clock::World);
    tEnd = tStarted + seconds;
    events.Start("anim_" + id);
  }
  void Update() override {
    if (tEnd >= 0 && ClockState::T(ClockState::Clock::World) >= tEnd) {
      tEnd = -1;
      events.End("anim_" + id);
    }
  }
};

struct Said {
  std::string text;
  double t;
};

class ScriptQueueTest : public RunnerTest {
 protected:
  void SetUp() override {
    RunnerTest::SetUp();
    // Scripts the GOTO and RUNSCRIPT commands start; each says where it runs.
    Load(R"J({"scripts":{
        "s1":{"first":[["SAY","s1/(entry)"]],"next":[["SAY","s1/next"]]},
        "other":{"start":[["SAY","other/(entry)"]]},
        "loop":{"again":[["SAY","loop/again"]]}}})J");
    ClockState::instance();
    ScriptQueue::instance();
  }
  void TearDown() override {
    engine::Resets::RunAll();  // the objects point into this fixture: they go with it
    RunnerTest::TearDown();
  }

  // A context whose commands come to this fixture, as a window's would.
  std::shared_ptr<MEvalContext> Ctx() {
    auto ctx = std::make_shared<MEvalContext>(&player());
    ctx->handleCommand = [this](MEvalContext& c, MCommand& cmd) {
      Execute(cmd, c);
      return true;
    };
    return ctx;
  }

  void Execute(MCommand& cmd, MEvalContext& ctx) {
    std::string arg = cmd.argChunk().value_or("");
    if (cmd.op == MCommand::ANIMATE) {
      auto comma = arg.find(',');
      elements.at(arg.substr(0, comma))->Animate(std::stod(arg.substr(comma + 1)));
    } else if (cmd.op == MCommand::SAY) {
      std::string text = cmd.sayArg().value_or(arg);
      if (text.rfind("broken", 0) == 0) throw std::runtime_error(text);
      said.push_back({text, ClockState::T(ClockState::Clock::World)});
      contexts.push_back(&ctx);
      if (onSay) onSay(text);
    }
  }

  FakeElement* Element(const std::string& id) {
    auto* e = engine::GameObject::Create("element " + id)->AddComponent<FakeElement>();
    e->id = id;
    elements[id] = e;
    return e;
  }
  static MCommand Cmd(MCommand::Op op, const std::string& arg = "") {
    return arg.empty() ? MCommand(op) : MCommand(op, std::vector<std::string>{arg});
  }
  void Frames(int n) { driver.Run(n, kDt); }
  double SaidAt(const std::string& text) const {
    for (const Said& s : said)
      if (s.text == text) return s.t;
    return -1;
  }

  engine::FrameDriver driver;
  std::map<std::string, FakeElement*> elements;
  std::vector<Said> said;
  std::vector<MEvalContext*> contexts;  // the context of each SAY
  std::function<void(const std::string&)> onSay;
};

}  // namespace

TEST_F(ScriptQueueTest, QueueWaitsForTheNamedEndEventThenGoesOn) {
  FakeElement* door = Element("door");
  auto ctx = Ctx();
  ScriptQueue::StartOrAppendQueue(Cmd(MCommand::ANIMATE, "door,1.0"), ctx);
  EXPECT_TRUE(ScriptQueue::hasQueue());  // before the first update
  ScriptQueue::StartOrAppendQueue(Cmd(MCommand::SAY, "after"), ctx);
  Frames(10);
  EXPECT_TRUE(said.empty());
  Frames(20);
  ASSERT_EQ(said.size(), 1u);
  double waited = SaidAt("after") - door->tStarted;
  EXPECT_GE(waited, 1.0 - 1e-9);
  EXPECT_LE(waited, 1.0 + 2 * kDt);
  Frames(1);
  EXPECT_FALSE(ScriptQueue::hasQueue());
}

TEST_F(ScriptQueueTest, DelayDoesNotCompleteWhileTheWorldIsPaused) {
  auto ctx = Ctx();
  ScriptQueue::StartOrAppendQueue({Cmd(MCommand::DELAY, "1.5"), Cmd(MCommand::SAY, "done")}, ctx);
  Frames(2);
  ClockState::PushPause(ClockState::Clock::World);
  Frames(60);  // three seconds of real time
  EXPECT_TRUE(said.empty());
  ClockState::PopPause(ClockState::Clock::World);
  Frames(40);
  ASSERT_EQ(said.size(), 1u);
  EXPECT_NEAR(SaidAt("done"), 1.5 + kDt, 2 * kDt);
}

TEST_F(ScriptQueueTest, DelayInMillisecondsWithoutAPoint) {
  auto ctx = Ctx();
  ScriptQueue::StartOrAppendQueue({Cmd(MCommand::DELAY, "500"), Cmd(MCommand::SAY, "done")}, ctx);
  Frames(30);
  EXPECT_NEAR(SaidAt("done"), 0.5 + kDt, 2 * kDt);
}

TEST_F(ScriptQueueTest, AsideBlocksOverlapAndQueueBlocksFollowEachOther) {
  FakeElement* a = Element("a");
  FakeElement* b = Element("b");
  auto ctx = Ctx();
  // Two ASIDE blocks: each a queue of its own.
  ScriptQueue::StartOrAppendQueue({Cmd(MCommand::ANIMATE, "a,1.0"), Cmd(MCommand::SAY, "a done")}, ctx->CloneAside());
  ScriptQueue::StartOrAppendQueue({Cmd(MCommand::ANIMATE, "b,1.0"), Cmd(MCommand::SAY, "b done")}, ctx->CloneAside());
  // Two QUEUE blocks of one script: one sequence.
  auto child = ctx->CloneChild();
  ScriptQueue::StartOrAppendQueue({Cmd(MCommand::DELAY, "0.5"), Cmd(MCommand::SAY, "q1")}, ctx);
  ScriptQueue::StartOrAppendQueue({Cmd(MCommand::DELAY, "0.5"), Cmd(MCommand::SAY, "q2")}, child);
  EXPECT_EQ(ScriptQueue::instance().queuesToAdd().size(), 3u);
  Frames(40);
  ASSERT_EQ(said.size(), 4u);
  EXPECT_EQ(a->tStarted, b->tStarted);
  EXPECT_NEAR(SaidAt("a done"), SaidAt("b done"), 1e-9);
  EXPECT_NEAR(SaidAt("a done") - a->tStarted, 1.0, 2 * kDt);
  EXPECT_NEAR(SaidAt("q1"), 0.5, 2 * kDt);
  EXPECT_NEAR(SaidAt("q2"), 1.0, 3 * kDt);
  EXPECT_GT(SaidAt("q2"), SaidAt("q1") + 0.4);
}

TEST_F(ScriptQueueTest, ClearRequestedMidRunTakesEffectAfterTheUpdate) {
  auto first = Ctx(), second = Ctx();
  ScriptQueue::StartOrAppendQueue({Cmd(MCommand::SAY, "clear"), Cmd(MCommand::SAY, "same queue, same frame")}, first);
  ScriptQueue::StartOrAppendQueue({Cmd(MCommand::SAY, "other queue"), Cmd(MCommand::DELAY, "1.0"),
                                   Cmd(MCommand::SAY, "never")}, second);
  onSay = [](const std::string& text) {
    if (text == "clear") ScriptQueue::ClearAllQueues();
  };
  Frames(1);
  EXPECT_EQ(said.size(), 3u);  // the update went on through both queues
  EXPECT_FALSE(ScriptQueue::hasQueue());
  Frames(30);
  EXPECT_EQ(SaidAt("never"), -1);
}

TEST_F(ScriptQueueTest, BusyBodyStartsAgainNextFrameFromScratch) {
  FakeElement* e = Element("cart");
  e->busyFrames = 2;
  auto ctx = Ctx();
  ScriptQueue::StartOrAppendQueue({Cmd(MCommand::ANIMATE, "cart,0.5"), Cmd(MCommand::SAY, "moved")}, ctx);
  Frames(1);
  ASSERT_EQ(ScriptQueue::instance().queues().size(), 1u);
  EXPECT_FALSE(ScriptQueue::instance().queues()[0]->fCommandStarted);
  Frames(2);
  EXPECT_TRUE(ScriptQueue::instance().queues()[0]->fCommandStarted);
  double tStart = ScriptQueue::instance().queues()[0]->tCommandStarted;
  Frames(15);
  EXPECT_NEAR(SaidAt("moved") - tStart, 0.5, 2 * kDt);
}

TEST_F(ScriptQueueTest, DestroyedBodyReportsTheEndEventItOwes) {
  FakeElement* e = Element("mule");
  auto ctx = Ctx();
  ScriptQueue::StartOrAppendQueue({Cmd(MCommand::ANIMATE, "mule,100"), Cmd(MCommand::SAY, "free")}, ctx);
  Frames(3);
  EXPECT_TRUE(said.empty());
  engine::Destroy(&e->gameObject());
  Frames(2);
  EXPECT_EQ(said.size(), 1u);
}

TEST_F(ScriptQueueTest, EndEventForNobodyAndStartOutsideAStartChangeNothing) {
  Element("a");
  auto ctx = Ctx();
  ScriptQueue::StartOrAppendQueue({Cmd(MCommand::ANIMATE, "a,1.0"), Cmd(MCommand::SAY, "done")}, ctx);
  Frames(2);
  ScriptQueue::HandleEndEvent("anim_b");
  ScriptQueue::HandleStartEvent("anim_c");
  Frames(2);
  EXPECT_TRUE(said.empty());
  EXPECT_EQ(ScriptQueue::instance().queues()[0]->strNameWaitingFor, "anim_a");
}

TEST_F(ScriptQueueTest, CommandsAddedToAnEmptiedQueueInTheSameUpdateStillRun) {
  auto a = Ctx(), b = Ctx();
  ScriptQueue::StartOrAppendQueue(Cmd(MCommand::SAY, "a1"), a);
  ScriptQueue::StartOrAppendQueue(Cmd(MCommand::SAY, "b1"), b);
  // b's command, run after a's queue emptied in the same update, queues into a.
  onSay = [a](const std::string& text) {
    if (text == "b1") ScriptQueue::StartOrAppendQueue(MCommand(MCommand::SAY, std::vector<std::string>{"a2"}), a);
  };
  Frames(1);
  ASSERT_EQ(ScriptQueue::instance().queues().size(), 1u);  // a kept, b removed
  Frames(1);
  EXPECT_NE(SaidAt("a2"), -1);
}

TEST_F(ScriptQueueTest, GotoRunsTheStateAtOnceAndTheQueueGoesOn) {
  auto ctx = Ctx();
  MCommand bad = Cmd(MCommand::GOTO, "onlyscript");
  ScriptQueue::StartOrAppendQueue({Cmd(MCommand::GOTO, "s1,next"), bad, Cmd(MCommand::RUNSCRIPT, "other"),
                                   Cmd(MCommand::SAY, "after")}, ctx);
  Frames(1);
  // GOTO runs in the same evaluation context; RUNSCRIPT in a copy, which shows in a window of its own.
  ASSERT_EQ(said.size(), 2u);
  EXPECT_EQ(said[0].text, "s1/next");
  EXPECT_EQ(contexts[0], ctx.get());
  EXPECT_EQ(dialogs.said, (std::vector<std::string>{"other/(entry)"}));
  EXPECT_EQ(said[1].text, "after");
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0], "Command [" + bad.ToString() + "] expects two arguments, has 1.");
}

TEST_F(ScriptQueueTest, FailingCommandIsReportedAndCountsAsStarted) {
  auto ctx = Ctx();
  MCommand failing = Cmd(MCommand::SAY, "broken x");
  ScriptQueue::StartOrAppendQueue({failing, Cmd(MCommand::SAY, "after")}, ctx);
  Frames(1);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0], "Queued command [" + failing.ToString() + "] caused an exception:\nbroken x");
  EXPECT_NE(SaidAt("after"), -1);
}

TEST_F(ScriptQueueTest, EndlessGotoLoopIsBoundedPerFrameAndLoggedOnce) {
  auto ctx = Ctx();
  // The target state queues the same GOTO again, which completes at once.
  int loops = 0;
  onSay = [&](const std::string& text) {
    if (text != "loop/again") return;
    ++loops;
    ScriptQueue::StartOrAppendQueue(MCommand(MCommand::GOTO, std::vector<std::string>{"loop,again"}), ctx);
  };
  ScriptQueue::StartOrAppendQueue(Cmd(MCommand::GOTO, "loop,again"), ctx);
  int warnings = 0;
  auto old = engine::Log::SetSink([&](engine::LogLevel level, std::string_view) {
    if (level == engine::LogLevel::Warning) ++warnings;
  });
  Frames(3);
  engine::Log::SetSink(old);
  EXPECT_EQ(loops, 3 * ScriptQueue::MAX_COMMANDS_PER_QUEUE_PER_UPDATE);
  EXPECT_EQ(warnings, 1);
  EXPECT_TRUE(ScriptQueue::hasQueue());
  ScriptQueue::ClearAllQueues();
  EXPECT_FALSE(ScriptQueue::hasQueue());
}
