// Queue timelines against a fake element and the World clock: waiting for named end events,
// delays, queues side by side and in sequence, deferred clears, delayed starts, owed end events,
// late additions to an emptied queue and the bound on one update's work.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "app/ClockState.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/core/GameObject.h"
#include "engine/core/SceneGraph.h"
#include "script/MCommand.h"
#include "script/MEvalContext.h"
#include "script/ScriptQueue.h"
#include "app/GameAppServices.h"
#include "engine/core/ServiceSlot.h"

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

class ScriptQueueTest : public ::testing::Test {
 protected:
  // The queue times its commands on the game's world clock.
  GameAppServices app;
  engine::ServiceScope<AppServices> appScope{&app};
  void SetUp() override {
    ScriptQueue::hooks = {};
    ClockState::instance();
    ScriptQueue::instance();
    ScriptQueue::hooks.execute = [this](MCommand& cmd, MEvalContext&) { Execute(cmd); };
    ScriptQueue::hooks.runScript = [this](const std::string& script, const std::optional<std::string>& state,
                                          std::shared_ptr<MEvalContext> ctx) {
      runs.push_back(script + "/" + state.value_or("(entry)"));
      if (onRun) onRun(ctx);
    };
  }
  void TearDown() override {
    engine::SceneGraph::Reset();  // the objects point into this fixture: they go with it
    ScriptQueue::hooks = {};
  }

  void Execute(MCommand& cmd) {
    std::string arg = cmd.argChunk().value_or("");
    if (cmd.op == MCommand::ANIMATE) {
      auto comma = arg.find(',');
      elements.at(arg.substr(0, comma))->Animate(std::stod(arg.substr(comma + 1)));
    } else if (cmd.op == MCommand::SAY) {
      said.push_back({arg, ClockState::T(ClockState::Clock::World)});
      if (onSay) onSay(arg);
    } else if (cmd.op == MCommand::LOG) {
      throw std::runtime_error("broken " + arg);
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
  std::vector<std::string> runs;
  std::function<void(const std::string&)> onSay;
  std::function<void(std::shared_ptr<MEvalContext>)> onRun;
};

}  // namespace

TEST_F(ScriptQueueTest, QueueWaitsForTheNamedEndEventThenGoesOn) {
  FakeElement* door = Element("door");
  auto ctx = std::make_shared<MEvalContext>();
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
  auto ctx = std::make_shared<MEvalContext>();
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
  auto ctx = std::make_shared<MEvalContext>();
  ScriptQueue::StartOrAppendQueue({Cmd(MCommand::DELAY, "500"), Cmd(MCommand::SAY, "done")}, ctx);
  Frames(30);
  EXPECT_NEAR(SaidAt("done"), 0.5 + kDt, 2 * kDt);
}

TEST_F(ScriptQueueTest, AsideBlocksOverlapAndQueueBlocksFollowEachOther) {
  FakeElement* a = Element("a");
  FakeElement* b = Element("b");
  auto ctx = std::make_shared<MEvalContext>();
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
  auto first = std::make_shared<MEvalContext>(), second = std::make_shared<MEvalContext>();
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
  auto ctx = std::make_shared<MEvalContext>();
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
  auto ctx = std::make_shared<MEvalContext>();
  ScriptQueue::StartOrAppendQueue({Cmd(MCommand::ANIMATE, "mule,100"), Cmd(MCommand::SAY, "free")}, ctx);
  Frames(3);
  EXPECT_TRUE(said.empty());
  engine::Destroy(&e->gameObject());
  Frames(2);
  EXPECT_EQ(said.size(), 1u);
}

TEST_F(ScriptQueueTest, EndEventForNobodyAndStartOutsideAStartChangeNothing) {
  Element("a");
  auto ctx = std::make_shared<MEvalContext>();
  ScriptQueue::StartOrAppendQueue({Cmd(MCommand::ANIMATE, "a,1.0"), Cmd(MCommand::SAY, "done")}, ctx);
  Frames(2);
  ScriptQueue::HandleEndEvent("anim_b");
  ScriptQueue::HandleStartEvent("anim_c");
  Frames(2);
  EXPECT_TRUE(said.empty());
  EXPECT_EQ(ScriptQueue::instance().queues()[0]->strNameWaitingFor, "anim_a");
}

TEST_F(ScriptQueueTest, CommandsAddedToAnEmptiedQueueInTheSameUpdateStillRun) {
  auto a = std::make_shared<MEvalContext>(), b = std::make_shared<MEvalContext>();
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
  auto ctx = std::make_shared<MEvalContext>();
  std::vector<std::string> errors;
  MEvalContext::s_errorObserver = [&](const std::string& text) { errors.push_back(text); };
  MCommand bad = Cmd(MCommand::GOTO, "onlyscript");
  ScriptQueue::StartOrAppendQueue({Cmd(MCommand::GOTO, "s1,next"), bad, Cmd(MCommand::RUNSCRIPT, "other"),
                                   Cmd(MCommand::SAY, "after")}, ctx);
  std::vector<MEvalContext*> contexts;
  onRun = [&](std::shared_ptr<MEvalContext> c) { contexts.push_back(c.get()); };
  Frames(1);
  MEvalContext::s_errorObserver = nullptr;
  EXPECT_EQ(runs, (std::vector<std::string>{"s1/next", "other/(entry)"}));
  ASSERT_EQ(contexts.size(), 2u);
  EXPECT_EQ(contexts[0], ctx.get());  // GOTO: the same evaluation context
  EXPECT_NE(contexts[1], ctx.get());  // RUNSCRIPT: a copy
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0], "Command [" + bad.ToString() + "] expects two arguments, has 1.");
  EXPECT_NE(SaidAt("after"), -1);
}

TEST_F(ScriptQueueTest, FailingCommandIsReportedAndCountsAsStarted) {
  auto ctx = std::make_shared<MEvalContext>();
  std::vector<std::string> errors;
  MEvalContext::s_errorObserver = [&](const std::string& text) { errors.push_back(text); };
  MCommand failing = Cmd(MCommand::LOG, "x");
  ScriptQueue::StartOrAppendQueue({failing, Cmd(MCommand::SAY, "after")}, ctx);
  Frames(1);
  MEvalContext::s_errorObserver = nullptr;
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0], "Queued command [" + failing.ToString() + "] caused an exception:\nbroken x");
  EXPECT_NE(SaidAt("after"), -1);
}

TEST_F(ScriptQueueTest, EndlessGotoLoopIsBoundedPerFrameAndLoggedOnce) {
  auto ctx = std::make_shared<MEvalContext>();
  // The target state queues the same GOTO again, which completes at once.
  onRun = [](std::shared_ptr<MEvalContext> c) {
    ScriptQueue::StartOrAppendQueue(MCommand(MCommand::GOTO, std::vector<std::string>{"loop,again"}), c);
  };
  ScriptQueue::StartOrAppendQueue(Cmd(MCommand::GOTO, "loop,again"), ctx);
  int warnings = 0;
  auto old = engine::Log::SetSink([&](engine::LogLevel level, std::string_view) {
    if (level == engine::LogLevel::Warning) ++warnings;
  });
  Frames(3);
  engine::Log::SetSink(old);
  EXPECT_EQ(runs.size(), 3u * ScriptQueue::MAX_COMMANDS_PER_QUEUE_PER_UPDATE);
  EXPECT_EQ(warnings, 1);
  EXPECT_TRUE(ScriptQueue::hasQueue());
  ScriptQueue::ClearAllQueues();
  EXPECT_FALSE(ScriptQueue::hasQueue());
}
