// Script runs through the runner: a state of simple flag commands, and a conversation-like loop
// of flag changes, conditions, substitutions and jumps between states. Items are commands run.

#include <benchmark/benchmark.h>

#include <string>

#include "data/MPlayer.h"
#include "data/ModelManager.h"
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

}  // namespace
