/*
 * Loads small scripts as JSON, runs them through ScriptContext and observes the outcome in player
 * flags, collected errors, log lines and the fake dialog windows. A context starts at an entry
 * state, can jump to other states and scripts, and ends by exiting or by being left to the window
 * that shows it. While it runs, it is on the chain behind ScriptContext::current, which must be
 * restored after nested runs, repeated runs and exceptions. The last tests enter the runner by
 * other ways: data hooks such as acquiring an item, a single command, and the command queue.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "script/MCommand.h"
#include "support/FakeServices.h"
#include "data/saves/SavedGame.h"
#include "script/ScriptQueue.h"
#include "script/RunnerTestFixture.h"

namespace {

using Window = DialogServices::Window;

class ScriptContextTest : public RunnerTest {};

TEST_F(ScriptContextTest, TheEntryStateNamePicksTheWindow) {
  // The window follows from the state's name, with the more specific endings kept apart:
  // shop_invpopup must not be taken for an ordinary popup, and toptitle_popup is a Popup in spite
  // of its prefix.
  struct Case {
    const char* state;
    ScriptType type;
    Window window;
  } cases[] = {
      {"shop_invpopup", ScriptType::InventoryPopup, Window::InventoryPopup},
      {"toptitle_popup", ScriptType::Popup, Window::Popup},
      {"intro_silentmovie", ScriptType::SilentMovie, Window::SilentMovie},
      {"toptitle_card", ScriptType::TopTitlePopup, Window::TopTitle},
      {"start", ScriptType::Dialog, Window::Main},
  };
  for (const Case& c : cases) {
    Load(std::string(R"({"scripts":{"w":{")") + c.state + R"(":[["SAY","hello"]]}}})");
    // Emptied for each case, so exactly one handled command is expected below.
    dialogs.handled.clear();
    ScriptContext ctx("w", &player(), nullptr, nullptr, false);
    EXPECT_EQ(ctx.type, c.type) << c.state;
    ctx.Run();
    ASSERT_EQ(dialogs.handled.size(), 1u) << c.state;
    EXPECT_EQ(dialogs.handled[0], std::to_string(static_cast<int>(c.window)) + " SAY hello") << c.state;
  }
  // A given entry state decides, not the first one.
  ScriptContext named("w", std::string("x_popup"), &player(), nullptr, nullptr, false);
  EXPECT_EQ(named.type, ScriptType::Popup);
}

TEST_F(ScriptContextTest, ASelfJumpStopsAfterAThousandPasses) {
  Load(R"({"scripts":{"spin":{"loop":[["INCFLAG","spins"],["GOTO","loop"]]}}})");
  ScriptContext ctx("spin", &player(), nullptr, nullptr, false);
  ctx.Run();
  // INCFLAG without an amount adds 1, so the flag counts the passes through the loop.
  EXPECT_EQ(player().GetInt("spins"), 1000);
  EXPECT_TRUE(ctx.isError);
  EXPECT_TRUE(ErrorContains("looped 1000 times, is there an infinite loop somewhere?"));
  // The counter goes up once per run and not per pass, even though the run ended in an error.
  EXPECT_EQ(ScriptContext::HOW_MANY_SCRIPTS_HAVE_RUN_LIKE_EVER, 1u);

  ScriptContext again("spin", &player(), nullptr, nullptr, false);
  // The error flag is checked before the first command, so spins stays at 1000.
  again.isError = true;
  again.Run();
  EXPECT_TRUE(ErrorContains("Can't run because of a previous error!"));
  EXPECT_EQ(player().GetInt("spins"), 1000);
}

TEST_F(ScriptContextTest, JumpsBetweenStatesAndScripts) {
  // The flag never sits behind each jump and in the branch not taken. If it turns up, a command
  // ran after control should have left its state.
  Load(R"({"scripts":{
    "a":{"one":[["ADDFLAG","visited_one"],["GOTO","two"],["ADDFLAG","never"]],
         "two":[["IF","visited_one"],["RUNSCRIPT","b"],["ELSE"],["ADDFLAG","never"]]},
    "b":{"first":[["ADDFLAG","in_b"]]},
    "broken":{"s":[["GOTO","nowhere"],["ADDFLAG","never"]]},
    "tojunk":{"s":[["RUNSCRIPT","nothere"]]}}})");
  ScriptContext ctx("a", &player(), nullptr, nullptr, false);
  ctx.Run();
  EXPECT_TRUE(player().GetBool("visited_one"));
  EXPECT_TRUE(player().GetBool("in_b"));
  EXPECT_FALSE(player().HasKey("never"));
  // A jump to another script moves the existing context there instead of creating a second one, so
  // its ID changes.
  EXPECT_EQ(ctx.scriptID(), "b");
  EXPECT_FALSE(ctx.isError);

  ScriptContext broken("broken", &player(), nullptr, nullptr, false);
  broken.Run();
  EXPECT_TRUE(broken.isError);
  EXPECT_TRUE(ErrorContains("References non-existent state [nowhere]"));
  EXPECT_FALSE(player().HasKey("never"));

  ScriptContext junk("tojunk", &player(), nullptr, nullptr, false);
  junk.Run();
  EXPECT_TRUE(junk.isError);
  EXPECT_TRUE(ErrorContains("Tried to jump to script [nothere], which wasn't found."));
  // The three Run calls count once each: jumps add nothing, and the two failed runs are included.
  EXPECT_EQ(ScriptContext::HOW_MANY_SCRIPTS_HAVE_RUN_LIKE_EVER, 3u);
}

TEST_F(ScriptContextTest, RefusalsAndMissingScriptsAndStates) {
  Load(R"({"scripts":{"s":{"start":[["ADDFLAG","ran"]]}}})");
  // The missing script is already an error after construction; Run then just refuses.
  ScriptContext missing("nope", &player(), nullptr, nullptr, false);
  EXPECT_TRUE(missing.isError);
  EXPECT_TRUE(ErrorContains("The script was not found."));
  missing.Run();
  EXPECT_TRUE(ErrorContains("Can't run because of a previous error!"));

  ScriptContext ctx("s", &player(), nullptr, nullptr, false);
  // An unknown state stops the run before any command, so the start state does not step in for it.
  ctx.RunState(std::string("elsewhere"));
  EXPECT_TRUE(ctx.isError);
  EXPECT_TRUE(ErrorContains("Tried to run state [elsewhere], but that state wasn't found in the script."));
  EXPECT_FALSE(player().HasKey("ran"));

  // No window shows the context: it exits after its run and refuses the next one.
  ScriptContext once("s", &player(), nullptr, nullptr, false);
  once.Run();
  EXPECT_TRUE(once.isExited);
  EXPECT_EQ(once.evalContext(), nullptr);
  // Removed so that a second run, if it took place, would be visible as the flag coming back.
  player().RemoveKey("ran");
  MEvalContextPusher caller(&player());  // the refusal goes to the caller's error sink
  once.Run();
  EXPECT_TRUE(ErrorContains("exited, but is being asked to run again!"));
  EXPECT_FALSE(player().HasKey("ran"));
}

TEST_F(ScriptContextTest, ExitOpensTheNamedStateAndAJumpCancelsAPendingExit) {
  // hop sets the exit flag by hand and then jumps, so landing without an exit shows that RUNSCRIPT
  // clears a pending exit. shop and pop use the EXIT command itself, with and without the name of
  // a state to open.
  Load(R"({"scripts":{
    "shop":{"start":[["SAY","Welcome"],["EXIT","store"],["ADDFLAG","never"]]},
    "hop":{"start":[["ADDPROPERTY","__command_args.__EXIT,1"],["RUNSCRIPT","land"]]},
    "land":{"start":[["ADDFLAG","landed"]]},
    "pop":{"a_popup":[["EXIT"]]}}})");
  FakeWaaServices waa;
  ScriptContext shop("shop", &player(), nullptr, nullptr, true);
  dialogs.open[Window::Main] = "shop";
  // Registers the context as the one its window shows. A context that no window shows exits after
  // its run, which would hide what is tested here.
  dialogs.contexts[Window::Main] = &shop;
  shop.Run();
  EXPECT_TRUE(shop.isExited);
  EXPECT_EQ(app.pushedStates, std::vector<std::string>{"store"});
  EXPECT_FALSE(player().HasKey("never"));
  EXPECT_EQ(waa.updatesAfterScript, 1);  // the area is refreshed after the run, exit or not

  ScriptContext hop("hop", &player(), nullptr, nullptr, false);
  dialogs.contexts[Window::Main] = &hop;
  hop.Run();
  EXPECT_TRUE(player().GetBool("landed"));
  EXPECT_FALSE(hop.isExited);
  EXPECT_EQ(dialogs.calls.back(), "PostRunScript 0");
  // The fake belongs to the fixture and outlives these local contexts, so its pointers to them are
  // dropped before they go.
  dialogs.contexts.clear();

  // A popup leaves the closing to its window.
  ScriptContext pop("pop", &player(), nullptr, nullptr, false);
  dialogs.open[Window::Popup] = "pop";
  dialogs.contexts[Window::Popup] = &pop;
  pop.Run();
  EXPECT_FALSE(pop.isExited);
  EXPECT_FALSE(MEvalContext::HasKey(MCommand::KEY_EXIT_FLAG));
  // Looked up again with the popup's own context on top, where a leftover exit flag would be
  // found.
  MEvalContext::Push(pop.evalContext());
  EXPECT_FALSE(MEvalContext::HasKey(MCommand::KEY_EXIT_FLAG));
  MEvalContext::Pop();
  EXPECT_EQ(dialogs.calls.back(), "PostRunScript 1");
  dialogs.contexts.clear();
}

TEST_F(ScriptContextTest, AnExceptionStopsTheScriptIsLoggedAndStillCounts) {
  Load(R"({"scripts":{"boom":{"start":[["ADDFLAG","before"],["SAY","bang"],["ADDFLAG","after"]]}}})");
  ScriptContext ctx("boom", &player(), nullptr, nullptr, false);
  // SAY throws from inside the handler, between the two ADDFLAG commands, so exactly the first
  // flag may be set.
  ctx.handleCommand([](MEvalContext&, MCommand& cmd) -> bool {
    if (cmd.op == MCommand::SAY) throw std::runtime_error("the saloon burned down");
    return false;
  });
  dialogs.contexts[Window::Main] = &ctx;
  dialogs.open[Window::Main] = "boom";
  ctx.Run();
  EXPECT_TRUE(LogContains("Script stopped due to exception:\nthe saloon burned down"));
  EXPECT_TRUE(player().GetBool("before"));
  EXPECT_FALSE(player().HasKey("after"));
  EXPECT_EQ(ScriptContext::HOW_MANY_SCRIPTS_HAVE_RUN_LIKE_EVER, 1u);
  // Both the script chain and the context stack must be unwound on the exception path; an entry
  // left behind would let later scripts read names through a context that no longer runs.
  EXPECT_EQ(ScriptContext::current, nullptr);
  EXPECT_EQ(MEvalContext::instance(), nullptr);
  dialogs.contexts.clear();
}

TEST_F(ScriptContextTest, NestedRunsKeepTheChainInnermostFirst) {
  Load(R"({"scripts":{"outer":{"start":[["SAY","open inner"],["ADDFLAG","outer_done"]]},
                      "inner":{"start":[["ADDFLAG","inner_done"]]}}})");
  ScriptContext outer("outer", &player(), nullptr, nullptr, false);
  std::vector<std::string> seen;
  // The handler runs a complete second script while the outer one is in the middle of its SAY. It
  // notes the current context before and after, so both notes must name outer: the inner run may
  // remove only itself.
  outer.handleCommand([&](MEvalContext&, MCommand&) -> bool {
    seen.push_back(ScriptContext::current ? ScriptContext::current->ToString() : "none");
    ScriptContext inner("inner", &player(), nullptr, nullptr, false);
    inner.Run();
    seen.push_back(ScriptContext::current ? ScriptContext::current->ToString() : "none");
    return true;
  });
  outer.Run();
  // Two entries also show that the handler was called once; the ADDFLAG that follows does not go
  // through it.
  EXPECT_EQ(seen, (std::vector<std::string>{"SC:outer", "SC:outer"}));
  EXPECT_TRUE(player().GetBool("inner_done"));
  EXPECT_TRUE(player().GetBool("outer_done"));
  EXPECT_EQ(ScriptContext::current, nullptr);
  EXPECT_EQ(ScriptContext::HOW_MANY_SCRIPTS_HAVE_RUN_LIKE_EVER, 2u);
}

TEST_F(ScriptContextTest, AContextRunAgainFromItsOwnCommandIsPushedOnceAndReported) {
  Load(R"({"scripts":{"again":{"start":[["SAY","again"],["ADDFLAG","after"]],"second":[["ADDFLAG","second_done"]]}}})");
  ScriptContext ctx("again", &player(), nullptr, nullptr, false);
  bool reentered = false;
  ctx.handleCommand([&](MEvalContext&, MCommand&) -> bool {
    // Keeps a further handled command from starting another nested run of the same context.
    if (reentered) return true;
    reentered = true;
    ctx.RunState(std::string("second"));  // the same context, while it runs
    return true;
  });
  ctx.Run();
  EXPECT_TRUE(player().GetBool("second_done"));
  EXPECT_TRUE(player().GetBool("after"));
  // The second push is refused and logged, so the chain has one entry for two runs. The nested
  // run's pop removes that entry, and the outer run's pop then finds nothing and logs the second
  // message.
  EXPECT_TRUE(LogContains("Tried to Push() script context [SC:again] while it's already pushed!"));
  EXPECT_TRUE(LogContains("Tried to Pop() script context [SC:again] while it's not pushed!"));
  EXPECT_EQ(ScriptContext::current, nullptr) << "the chain is left empty";
}

TEST_F(ScriptContextTest, DataLayerHooksRunThroughTheRunner) {
  Load(R"({"scripts":{
      "stats":{"start":[["SAY","Grit: @grit@"],["OPTION","x","Nope"],["SAY",""],["SAY","Meat: @meat@"]]},
      "patchflags":{"start":[["ADDFLAG","patched"]]},
      "on_hat":{"start":[["ADDPROPERTY","last_item,@item.name@"]]}},
    "items":{"hat":{"name":"Dusty Hat","category":"gear","slot":"hat","onacquire":"on_hat"}}})");
  player().SetInt("grit", 3);
  player().SetInt("meat", 12);
  // StrParagraph collects the SAY texts, one per line, and shows no window. An empty SAY becomes a
  // line with a single blank, and OPTION is reported and left out.
  EXPECT_EQ(MPlayer::StrParagraph("stats", &player()), "Grit: 3\n \nMeat: 12");
  EXPECT_TRUE(ErrorContains("Unhandled script command [OPTION(x) Nope]!"));
  EXPECT_TRUE(dialogs.handled.empty());
  // Reading a paragraph does not count as a script run.
  EXPECT_EQ(ScriptContext::HOW_MANY_SCRIPTS_HAVE_RUN_LIKE_EVER, 0u);

  ScriptServices::Instance().RunPlayerScript("patchflags");
  EXPECT_TRUE(player().GetBool("patched"));

  // Acquiring the hat runs its onacquire script, in which @item.name@ reads the new item's record.
  player().AddItem("hat", 1, TFN::False);
  EXPECT_EQ(player().GetStr("last_item"), "Dusty Hat");

  // Splitting also evaluates argument functions; with one choice pickone has a fixed result.
  EXPECT_EQ(MCommand::SplitArgs("pickone(only),b"), (std::vector<std::string>{"only", "b"}));

  ScriptContext::DebugRunOneCommand(MCommand(MCommand::ADDFLAG, {"from_console,4"}));
  EXPECT_EQ(player().GetInt("from_console"), 4);
}

TEST_F(ScriptContextTest, TheCommandQueueRunsThroughTheCommandSetAndTheRunner) {
  Load(R"({"scripts":{"q":{"start":[["SAY","unused"]],"later":[["ADDFLAG","jumped"]]}}})");
  auto ectx = std::make_shared<MEvalContext>(&player());
  // The namespaces are prepared before any command is queued, because the queue runs on this
  // context without a ScriptContext constructor having set it up.
  ScriptContext::EnsureContextNamespaces(*ectx, nullptr, nullptr);
  MEvalContextPusher pusher(ectx);

  // The GOTO names both script and state, so the queue hands over to the runner in later and
  // bypasses start. One Update is enough for both commands, after which the queue is gone.
  ScriptQueue::StartOrAppendQueue({MCommand(MCommand::INCFLAG, {"queued,2"}), MCommand(MCommand::GOTO, {"q,later"})},
                                  ectx);
  ScriptQueue::instance().Update();
  EXPECT_EQ(player().GetInt("queued"), 2);
  EXPECT_TRUE(player().GetBool("jumped"));
  EXPECT_FALSE(ScriptQueue::hasQueue());
}

}  // namespace
