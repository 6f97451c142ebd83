// Script runs through the runner: a state of simple flag commands, a conversation-like loop of
// flag changes, conditions, substitutions and jumps between states, and the shared workload
// (../shared/perf/script_workload.lua) beside Lua 5.4 running the same work. Items are commands run.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#if GULCH_HAVE_LUA
#include <lua.hpp>
#endif

#include "BenchRatio.h"

#include "data/player/MPlayer.h"
#include "data/store/ModelManager.h"
#include "script/MEvalContext.h"
#include "script/ScriptContext.h"
#include "script/ScriptLanguage.h"

namespace {

constexpr int SIMPLE_COMMANDS = 1000;
// The loop below runs LOOP_ROUNDS rounds of six commands (two states of three), plus the start.
constexpr int LOOP_ROUNDS = 200;

void LoadScripts() {
  static bool loaded = false;
  if (loaded) return;
  loaded = true;
  static ScriptLanguage s_language;
  ScriptServices::Set(&s_language);
  std::string simple = R"({"scripts":{"simple":{"start":[)";
  for (int i = 0; i < SIMPLE_COMMANDS; ++i) {
    if (i > 0) simple += ",";
    simple += i % 2 ? R"(["ADDFLAG","f)" + std::to_string(i % 16) + R"(,1"])" : R"(["INCFLAG","counter"])";
  }
  simple += "]}}}";
  ModelManager::Instance().Parse(simple, true);
  ModelManager::Instance().Parse(R"({"scripts":{"talk":{
      "start":[["ADDFLAG","n,0"],["GOTO","ask"]],
      "ask":[["INCFLAG","n"],["IF","n < )" + std::to_string(LOOP_ROUNDS + 1) + R"("],["GOTO","answer"]],
      "answer":[["ADDFLAG","twice,n*2"],["SAY","Howdy, @name@, round @n@."],["GOTO","ask"]]}}})",
                                 true);
  MPlayer::instance().SetString("name", "Tex");
}

void BM_RunSimpleCommands(benchmark::State& state) {
  LoadScripts();
  MEvalContext::ResetStatics();
  for (auto _ : state) {
    ScriptContext ctx("simple", &MPlayer::instance(), nullptr, nullptr, false);
    ctx.Run();
  }
  state.SetItemsProcessed(state.iterations() * SIMPLE_COMMANDS);
}
BENCHMARK(BM_RunSimpleCommands);

void BM_RunConversationLoop(benchmark::State& state) {
  LoadScripts();
  MEvalContext::ResetStatics();
  for (auto _ : state) {
    ScriptContext ctx("talk", &MPlayer::instance(), nullptr, nullptr, false);
    ctx.Run();
    if (ctx.isError) state.SkipWithError("the loop hit the jump limit");
  }
  // The start state, LOOP_ROUNDS full rounds, and the last ask that falls through.
  state.SetItemsProcessed(state.iterations() * (2 + LOOP_ROUNDS * 6 + 2));
}
BENCHMARK(BM_RunConversationLoop);

// Making a script context and letting it go, without running it: the set-up every run pays.
void BM_ContextSetup(benchmark::State& state) {
  LoadScripts();
  MEvalContext::ResetStatics();
  for (auto _ : state) {
    ScriptContext ctx("talk", &MPlayer::instance(), nullptr, nullptr, false);
    benchmark::DoNotOptimize(ctx.evalContext().get());
  }
}
BENCHMARK(BM_ContextSetup);

// The shared workload, pass by pass: ADDFLAG, INCFLAG, ADDFLAG, IF, SAY, GOTO, INCFLAG, SAY (eight
// commands), written as the workload writes it. All operators share one precedence and group from
// the left; the parentheses are kept, as the workload has them, so the evaluator's pass over them
// is part of the work.
constexpr int WORKLOAD_PASSES = 1000;
constexpr int WORKLOAD_COMMANDS_PER_PASS = 8;

std::string WorkloadPath() { return std::string(GULCH_PERF_DIR) + "/script_workload.lua"; }

#if GULCH_HAVE_LUA
// The workload file loaded into a Lua state, ready to run WORKLOAD_PASSES passes per call.
class LuaWorkload {
 public:
  LuaWorkload() {
    if (!std::filesystem::exists(WorkloadPath())) {
      m_error = "no workload at " + WorkloadPath();
      return;
    }
    m_L = luaL_newstate();
    luaL_openlibs(m_L);
    // The workload prints its own timing; the benchmark keeps the console for its table.
    luaL_dostring(m_L, "print = function() end");
    lua_newtable(m_L);
    lua_pushinteger(m_L, WORKLOAD_PASSES);
    lua_rawseti(m_L, -2, 1);
    lua_setglobal(m_L, "arg");
    if (luaL_loadfile(m_L, WorkloadPath().c_str()) != LUA_OK) m_error = lua_tostring(m_L, -1);
  }
  ~LuaWorkload() {
    if (m_L) lua_close(m_L);
  }
  LuaWorkload(const LuaWorkload&) = delete;
  LuaWorkload& operator=(const LuaWorkload&) = delete;
  const std::string& error() const { return m_error; }
  bool FRun() {
    lua_pushvalue(m_L, -1);
    if (lua_pcall(m_L, 0, 0, 0) == LUA_OK) return true;
    m_error = lua_tostring(m_L, -1);
    return false;
  }

 private:
  lua_State* m_L = nullptr;
  std::string m_error;
};
#endif

// The workload's scripts and flags through the runner; each run is WORKLOAD_PASSES passes, one
// script context per pass, the dialog's part of a SAY being its substituted text.
class RunnerWorkload {
 public:
  RunnerWorkload() {
    LoadScripts();
    ModelManager::Instance().Parse(R"({"scripts":{"workload":{
        "a":[["ADDFLAG","flag_1"],["INCFLAG","flag_3"],["ADDFLAG","flag_4,(flag_4 + 1) % 12"],
             ["IF","flag_3 > 2 && flag_4 < 10"],["SAY","Howdy @name@, you have @meat@ Meat."],["GOTO","b"]],
        "b":[["INCFLAG","flag_2,2"],["SAY","The @nothing@ is here."]]}}})",
                                   true);
    MPlayer& player = MPlayer::instance();
    player.SetString("name", "Drifter");
    player.SetString("meat", "120");
    MEvalContext::ResetStatics();
  }
  void Run() {
    MPlayer& player = MPlayer::instance();
    auto handler = [this](MEvalContext&, MCommand& cmd) {
      if (cmd.op == MCommand::SAY) m_said += cmd.StrArgSay().size();
      return true;
    };
    for (int pass = 0; pass < WORKLOAD_PASSES; ++pass) {
      ScriptContext ctx("workload", &player, nullptr, nullptr, false);
      ctx.handleCommand(handler);
      ctx.Run();
    }
  }
  size_t said() const { return m_said; }

 private:
  size_t m_said = 0;
};

constexpr const char* NO_LUA =
    "Lua 5.4 is not installed (scripts/setup bench installs it): the runner has no baseline";

void BM_WorkloadLua(benchmark::State& state) {
#if GULCH_HAVE_LUA
  LuaWorkload lua;
  if (!lua.error().empty()) {
    state.SkipWithError(lua.error().c_str());
    return;
  }
  bench::Stopwatch watch;
  for (auto _ : state) {
    watch.Start();
    bool ok = lua.FRun();
    watch.Stop();
    if (!ok) {
      state.SkipWithError(lua.error().c_str());
      break;
    }
  }
  const double commands = static_cast<double>(state.iterations()) * WORKLOAD_PASSES * WORKLOAD_COMMANDS_PER_PASS;
  bench::RecordBaseline("script_lua", watch.seconds() / commands);
  state.SetItemsProcessed(state.iterations() * WORKLOAD_PASSES * WORKLOAD_COMMANDS_PER_PASS);
#else
  state.SkipWithError(NO_LUA);
#endif
}
BENCHMARK(BM_WorkloadLua)->Unit(benchmark::kMillisecond);

// The same work through the runner; speed_vs_lua is the commands per second over Lua's in the
// run above. Without that baseline the benchmark fails rather than report a bare speed.
void BM_WorkloadRunner(benchmark::State& state) {
  RunnerWorkload runner;
  bench::Stopwatch watch;
  for (auto _ : state) {
    watch.Start();
    runner.Run();
    watch.Stop();
  }
  if (runner.said() == 0) state.SkipWithError("the texts were never said");
  const double commands = static_cast<double>(state.iterations()) * WORKLOAD_PASSES * WORKLOAD_COMMANDS_PER_PASS;
  auto it = bench::Baselines().find("script_lua");
  if (it == bench::Baselines().end() || it->second <= 0)
    state.SkipWithError(GULCH_HAVE_LUA ? "the Lua baseline did not run or failed (filter BM_Workload)" : NO_LUA);
  else if (watch.seconds() > 0)
    state.counters["speed_vs_lua"] = it->second * commands / watch.seconds();
  state.SetItemsProcessed(state.iterations() * WORKLOAD_PASSES * WORKLOAD_COMMANDS_PER_PASS);
}
BENCHMARK(BM_WorkloadRunner)->Unit(benchmark::kMillisecond);

// Lua and the runner in turns, one run of each per iteration, so that whatever else the machine
// does weighs on both alike; speed_vs_lua is Lua's time over the runner's.
void BM_WorkloadInTurns(benchmark::State& state) {
#if GULCH_HAVE_LUA
  LuaWorkload lua;
  if (!lua.error().empty()) {
    state.SkipWithError(lua.error().c_str());
    return;
  }
  RunnerWorkload runner;
  bench::Stopwatch luaWatch, runnerWatch;
  for (auto _ : state) {
    luaWatch.Start();
    bool ok = lua.FRun();
    luaWatch.Stop();
    runnerWatch.Start();
    runner.Run();
    runnerWatch.Stop();
    if (!ok) {
      state.SkipWithError(lua.error().c_str());
      break;
    }
  }
  if (runner.said() == 0) state.SkipWithError("the texts were never said");
  const double commands = static_cast<double>(state.iterations()) * WORKLOAD_PASSES * WORKLOAD_COMMANDS_PER_PASS;
  if (runnerWatch.seconds() > 0) state.counters["speed_vs_lua"] = luaWatch.seconds() / runnerWatch.seconds();
  state.counters["lua_Mcmd_s"] = commands / luaWatch.seconds() / 1e6;
  state.counters["runner_Mcmd_s"] = commands / runnerWatch.seconds() / 1e6;
#else
  state.SkipWithError(NO_LUA);
#endif
}
BENCHMARK(BM_WorkloadInTurns)->Unit(benchmark::kMillisecond);

}  // namespace
