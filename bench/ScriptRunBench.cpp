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
// commands). All operators share one precedence and group from the left, so "flag_4 + 1 % 12" is
// Lua's (flag_4 + 1) % 12.
constexpr int WORKLOAD_PASSES = 1000;
constexpr int WORKLOAD_COMMANDS_PER_PASS = 8;

void BM_WorkloadLua(benchmark::State& state) {
#if GULCH_HAVE_LUA
  const std::string path = std::string(GULCH_PERF_DIR) + "/script_workload.lua";
  if (!std::filesystem::exists(path)) {
    state.SkipWithError(("no workload at " + path).c_str());
    return;
  }
  lua_State* L = luaL_newstate();
  luaL_openlibs(L);
  // The workload prints its own timing; the benchmark keeps the console for its table.
  luaL_dostring(L, "print = function() end");
  lua_newtable(L);
  lua_pushinteger(L, WORKLOAD_PASSES);
  lua_rawseti(L, -2, 1);
  lua_setglobal(L, "arg");
  if (luaL_loadfile(L, path.c_str()) != LUA_OK) {
    state.SkipWithError(lua_tostring(L, -1));
    lua_close(L);
    return;
  }
  bench::Stopwatch watch;
  for (auto _ : state) {
    lua_pushvalue(L, -1);
    watch.Start();
    if (lua_pcall(L, 0, 0, 0) != LUA_OK) {
      state.SkipWithError(lua_tostring(L, -1));
      break;
    }
    watch.Stop();
  }
  lua_close(L);
  const double commands = static_cast<double>(state.iterations()) * WORKLOAD_PASSES * WORKLOAD_COMMANDS_PER_PASS;
  bench::RecordBaseline("script_lua", watch.seconds() / commands);
  state.SetItemsProcessed(state.iterations() * WORKLOAD_PASSES * WORKLOAD_COMMANDS_PER_PASS);
#else
  state.SkipWithError("Lua 5.4 is not installed (scripts/setup bench installs it): no baseline");
#endif
}
BENCHMARK(BM_WorkloadLua)->Unit(benchmark::kMillisecond);

// The same work through the runner, one script context per pass; speed_vs_lua is the commands per
// second over Lua's.
void BM_WorkloadRunner(benchmark::State& state) {
  LoadScripts();
  ModelManager::Instance().Parse(R"({"scripts":{"workload":{
      "a":[["ADDFLAG","flag_1"],["INCFLAG","flag_3"],["ADDFLAG","flag_4,flag_4 + 1 % 12"],
           ["IF","flag_3 > 2 && flag_4 < 10"],["SAY","Howdy @name@, you have @meat@ Meat."],["GOTO","b"]],
      "b":[["INCFLAG","flag_2,2"],["SAY","The @nothing@ is here."]]}}})",
                                 true);
  MPlayer& player = MPlayer::instance();
  player.SetString("name", "Drifter");
  player.SetString("meat", "120");
  MEvalContext::ResetStatics();
  size_t said = 0;
  // The dialog's part of a SAY: its substituted text.
  auto handler = [&said](MEvalContext&, MCommand& cmd) {
    if (cmd.op == MCommand::SAY) said += cmd.StrArgSay().size();
    return true;
  };
  bench::Stopwatch watch;
  for (auto _ : state) {
    watch.Start();
    for (int pass = 0; pass < WORKLOAD_PASSES; ++pass) {
      ScriptContext ctx("workload", &player, nullptr, nullptr, false);
      ctx.handleCommand(handler);
      ctx.Run();
    }
    watch.Stop();
  }
  benchmark::DoNotOptimize(said);
  if (said == 0) state.SkipWithError("the texts were never said");
  const double commands = static_cast<double>(state.iterations()) * WORKLOAD_PASSES * WORKLOAD_COMMANDS_PER_PASS;
  auto it = bench::Baselines().find("script_lua");
  if (it != bench::Baselines().end() && watch.seconds() > 0)
    state.counters["speed_vs_lua"] = it->second * commands / watch.seconds();
  state.SetItemsProcessed(state.iterations() * WORKLOAD_PASSES * WORKLOAD_COMMANDS_PER_PASS);
}
BENCHMARK(BM_WorkloadRunner)->Unit(benchmark::kMillisecond);

}  // namespace
