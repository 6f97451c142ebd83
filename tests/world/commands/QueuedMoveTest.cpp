// A script walks the deputy over with queued commands, through the real runner, command queue,
// element and body: the move, then the animation, then the line, each waiting for the one before.

#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "app/GameAppServices.h"
#include "script/ScriptContext.h"
#include "script/ScriptQueue.h"
#include "support/FakeDialogServices.h"
#include "world/WaaTestFixture.h"
#include "world/elements/ElementComponents.h"
#include "world/bodies/BodyBuilder.h"
#include "world/elements/Element.h"

namespace {

class QueuedMoveTest : public waatest::WaaFixture {
 protected:
  FakeDialogServices dialogs;
  GameAppServices app;  // the world clock the queue reads
  engine::ServiceScope<AppServices> appScope{&app};
  std::vector<std::string> errors;
  void SetUp() override {
    WaaFixture::SetUp();
    RegisterElementComponents();
    DialogServices::Set(&dialogs);
    MEvalContext::s_errorObserver = [this](const std::string& e) { errors.push_back(e); };
  }
  void TearDown() override {
    MEvalContext::s_errorObserver = nullptr;
    DialogServices::Set(nullptr);
    WaaFixture::TearDown();
  }
};

TEST_F(QueuedMoveTest, TheDeputyWalksThenWavesThenSpeaks) {
  ModelManager::Instance().Parse(R"({
    "waas": {"el_test": {"width": 2, "elements": {"deputy": {"prefab": "body_cowboy", "x": 500, "z": 100}}}},
    "scripts": {"stroll": {"start": [
      ["SAY", "Watch this."],
      ["QUEUE"], ["MOVEELEMENT", "deputy,700,100,200,walk"],
      ["QUEUE"], ["ANIMATE", "deputy,wave"],
      ["QUEUE"], ["SAY", "Told you."]]}}})",
                                 true);
  Request("el_test");
  FramesUntilLoaded();
  Element* deputy = waa->ElementForId("deputy");
  ASSERT_NE(deputy, nullptr);
  BodyBuilder* body = deputy->bodybuilder();
  ASSERT_NE(body, nullptr);
  const std::string n = std::to_string(deputy->instanceNumber());
  ASSERT_NE(body->animator(), nullptr);

  {
    ScriptContext ctx("stroll", &MPlayer::instance(), waa->waa(), nullptr, false);
    ctx.Run();
  }
  // The state ran to its end at once; the queued commands wait for the frames.
  EXPECT_EQ(dialogs.said, std::vector<std::string>{"Watch this."});
  EXPECT_TRUE(ScriptQueue::hasQueue());

  // One line per change: what the queue waits for and what the body does.
  std::vector<std::string> trace;
  std::string lastWait = "-", lastState = BodyBuilder::StateName(body->state());
  size_t lastSaid = dialogs.said.size();
  for (int frame = 0; frame < 600 && ScriptQueue::hasQueue(); ++frame) {
    Frames(1);
    const auto& queues = ScriptQueue::instance().queues();
    std::string wait = queues.empty() ? "-" : queues.front()->strNameWaitingFor.value_or("-");
    if (wait != lastWait) trace.push_back("wait " + (lastWait = wait));
    std::string state = BodyBuilder::StateName(body->state());
    if (state != lastState) trace.push_back("body " + (lastState = state));
    if (dialogs.said.size() != lastSaid) trace.push_back("say " + dialogs.said[lastSaid++]);
  }
  EXPECT_FALSE(ScriptQueue::hasQueue());
  const std::vector<std::string> want = {"wait element_move_ deputy_" + n, "body MoveToPoint", "wait wave_" + n,
                                         "body Animate", "say Told you."};
  // Each wanted line appears, in this order (the body's return to idle may come between).
  size_t at = 0;
  for (const std::string& line : trace)
    if (at < want.size() && line == want[at]) ++at;
  EXPECT_EQ(at, want.size()) << ::testing::PrintToString(trace) << ::testing::PrintToString(errors);
  // The move ended where it was sent and was written back into the record.
  EXPECT_NEAR(deputy->transform().position().x, 700, 0.5);
  EXPECT_EQ(deputy->element()->GetInt("x"), 700);
  EXPECT_EQ(deputy->element()->GetInt("z"), 100);
  EXPECT_TRUE(errors.empty()) << errors.front();
}

}  // namespace

namespace {

// The frames until each line was said, counted from the script's run.
std::map<std::string, int> SaidAtFrames(QueuedMoveTest* /*unused*/, FakeDialogServices& dialogs,
                                        const std::function<void()>& frame) {
  std::map<std::string, int> at;
  size_t seen = dialogs.said.size();
  for (int f = 1; f <= 240 && ScriptQueue::hasQueue(); ++f) {
    frame();
    while (seen < dialogs.said.size()) at[dialogs.said[seen++]] = f;
  }
  return at;
}

TEST_F(QueuedMoveTest, AQueueDelayComesFirstAndAsideBlocksRunSideBySide) {
  ModelManager::Instance().Parse(R"({
    "waas": {"el_test": {"width": 2, "elements": {
      "a": {"prefab": "body_cowboy", "x": 300, "z": 100}, "b": {"prefab": "body_cowboy", "x": 600, "z": 100}}}},
    "scripts": {
      "later": {"start": [["QUEUE", "500"], ["SAY", "half a second"], ["QUEUE", "0"], ["SAY", "right after"]]},
      "both": {"start": [["ASIDE"], ["ANIMATE", "a,wave"], ["ASIDE"], ["ANIMATE", "b,wave"],
                         ["QUEUE"], ["SAY", "own queue"]]}}})",
                                 true);
  Request("el_test");
  FramesUntilLoaded();
  {
    ScriptContext ctx("later", &MPlayer::instance(), waa->waa(), nullptr, false);
    ctx.Run();
  }

  auto at = SaidAtFrames(this, dialogs, [this] { Frames(1); });
  ASSERT_EQ(at.size(), 2u);
  EXPECT_NEAR(at["half a second"], 30, 2);
  EXPECT_EQ(at["right after"], at["half a second"]);  // no delay: the same frame

  BodyBuilder* a = waa->ElementForId("a")->bodybuilder();
  BodyBuilder* b = waa->ElementForId("b")->bodybuilder();
  {
    ScriptContext ctx("both", &MPlayer::instance(), waa->waa(), nullptr, false);
    ctx.Run();
  }
  Frames(2);
  // Each ASIDE block has a queue of its own beside the script's queue, so both wave at once.
  EXPECT_EQ(BodyBuilder::StateName(a->state()), std::string("Animate"));
  EXPECT_EQ(BodyBuilder::StateName(b->state()), std::string("Animate"));
  EXPECT_EQ(dialogs.said.back(), "own queue");
  for (int i = 0; i < 600 && ScriptQueue::hasQueue(); ++i) Frames(1);
  EXPECT_FALSE(ScriptQueue::hasQueue());
  EXPECT_TRUE(errors.empty()) << errors.front();
}

}  // namespace

namespace {

// The demo's crate: bumping it brings the deputy over, who waves and then has a word.
TEST_F(QueuedMoveTest, TheTownCrateBringsTheDeputyOver) {
  Request("cinder_flats");
  FramesUntilLoaded();
  Element* crate = waa->ElementForId("crate");
  Element* deputy = waa->ElementForId("deputy");
  ASSERT_TRUE(crate && deputy);
  const std::string script = crate->script.value_or("");
  waa->RunScriptElement(*crate, script);
  EXPECT_TRUE(dialogs.said.empty());
  for (int i = 0; i < 900 && ScriptQueue::hasQueue(); ++i) Frames(1);
  EXPECT_FALSE(ScriptQueue::hasQueue());
  EXPECT_NEAR(deputy->transform().position().x, 1000, 0.5);
  EXPECT_EQ(dialogs.said, std::vector<std::string>{"Easy on that crate, friend. It's holding up half the town."});
  EXPECT_TRUE(errors.empty()) << errors.front();
}

}  // namespace
