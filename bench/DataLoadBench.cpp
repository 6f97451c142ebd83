// Loading a large game-data file into the record store, beside simdjson's bare parse of the same bytes.

#include <benchmark/benchmark.h>

#include <string>

#include <simdjson.h>

#include "BenchRatio.h"
#include "data/store/ModelManager.h"
#include "script/ScriptLanguage.h"

namespace {

// Thousands of items, skills, areas with elements, and scripts: tens of megabytes. As in the
// game's own data, most of the bytes are scripts.
const std::string& LargeDataFile() {
  static const std::string text = [] {
    std::string s;
    s.reserve(40u << 20);
    s += "{\"items\": {";
    for (int i = 0; i < 8000; ++i) {
      if (i) s += ',';
      std::string n = std::to_string(i);
      s += "\"item_" + n + "\": {\"name\": \"Item number " + n + "\", \"category\": \"gear\", \"slot\": \"hat\", " +
           "\"sellvalue\": " + std::to_string(i % 97) + ", \"buyvalue\": 2.5, \"stackable\": 1, " +
           "\"description\": \"A thing of the frontier, worn and dusty, numbered " + n + ".\", " +
           "\"damagelow\": 2, \"damagehigh\": 5, \"enchantments\": {\"muscle\": 1, \"moxie\": -1, \"bluetext\": \"Shiny\"}}";
    }
    s += "}, \"skills\": {";
    for (int i = 0; i < 1000; ++i) {
      if (i) s += ',';
      s += "\"skill_" + std::to_string(i) + "\": {\"name\": \"Skill\", \"xptype\": \"moxie\", \"levels\": [";
      for (int l = 1; l <= 5; ++l) {
        if (l > 1) s += ',';
        s += "{\"level\": \"" + std::to_string(l) + "\", \"cost\": " + std::to_string(l * 10) +
             ", \"enchantments\": {\"moxie\": " + std::to_string(l) + "}}";
      }
      s += "]}";
    }
    s += "}, \"waas\": {";
    for (int i = 0; i < 1000; ++i) {
      if (i) s += ',';
      s += "\"waa_" + std::to_string(i) + "\": {\"name\": \"Area\", \"width\": 3, \"groundtexture\": \"ground_dirt\", " +
           "\"horizon\": \"hills\", \"elements\": {";
      for (int e = 0; e < 20; ++e) {
        if (e) s += ',';
        s += "\"el_" + std::to_string(e) + "\": {\"asset\": \"barrel\", \"x\": " + std::to_string(e * 100) +
             ", \"z\": 120.5, \"script\": \"el_script_" + std::to_string(e) + "\", \"condition\": \"\"}";
      }
      s += "}}";
    }
    s += "}, \"scripts\": {";
    // Scripts as the game writes them: states of [op, argument chunks...] entries with substitution
    // tokens, conditions, options, blocks and the odd escaped line break.
    for (int i = 0; i < 32000; ++i) {
      if (i) s += ',';
      std::string n = std::to_string(i);
      s += "\"script_" + n + "\": {\"name\": \"Talk " + n + "\", \"start\": [" +
           "[\"SAY\", \"Howdy, @name@.<p>Welcome to the gulch, stranger number " + n + ".\"], " +
           "[\"IF\", \"met_sheriff_" + n + " && hasitem(badge) > 0\"], [\"SAY\", \"Nice badge, %greetings%.\"], " +
           "[\"ELSE\"], [\"ADDFLAG\", \"met_sheriff_" + n + ",1\"], " +
           "[\"OPTION\", \"ask,1\", \"Tell me about the town.\"], [\"OPTION\", \"shop\", \"What do you sell?\"], " +
           "[\"OPTION\", \"leave\", \"Bye.\"]], \"ask\": [" +
           "[\"INCFLAG\", \"asked_" + n + "\"], [\"SAY\", \"It has @meat@ Meat worth of trouble.\\\\nMind it.\"], " +
           "[\"ADDITEM\", \"beans,2\"], [\"ADDMEAT\", \"-5\"], [\"GOTO\", \"start\"]], \"shop\": [" +
           "[\"NPCSTORE\", \"store_" + n + "\"], [\"PLAYSOUND\", \"coins\"], [\"EXIT\"]], \"leave\": [[\"EXIT\"]]}";
    }
    s += "}, \"buckets\": {";
    for (int i = 0; i < 2000; ++i) {
      if (i) s += ',';
      s += "\"bucket_" + std::to_string(i) + "\": [\"line one\", \"line two\", 3, true]";
    }
    s += "}}";
    return s;
  }();
  return text;
}

void BM_BareParse(benchmark::State& state) {
  const std::string& text = LargeDataFile();
  simdjson::dom::parser parser;
  bench::Stopwatch watch;
  for (auto _ : state) {
    watch.Start();
    simdjson::dom::element doc;
    if (parser.parse(text.data(), text.size(), true).get(doc) != simdjson::SUCCESS) state.SkipWithError("parse");
    benchmark::DoNotOptimize(doc);
    watch.Stop();
  }
  bench::RecordBaseline("data_parse", watch.seconds() / static_cast<double>(state.iterations()));
  state.counters["megabytes"] = static_cast<double>(text.size()) / 1e6;
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_BareParse)->Unit(benchmark::kMillisecond);

// The whole load as the game does it, scripts included (range 1), or without the script reader;
// x_simdjson is its time over BM_BareParse's.
void BM_LoadIntoStore(benchmark::State& state) {
  const std::string& text = LargeDataFile();
  static ScriptLanguage s_language;
  ScriptServices::Set(state.range(0) ? &s_language : nullptr);
  bench::Stopwatch watch;
  for (auto _ : state) {
    state.PauseTiming();
    ModelManager::ResetInstance();
    state.ResumeTiming();
    watch.Start();
    ModelManager::Instance().Parse(text, false);
    watch.Stop();
    state.PauseTiming();
    if (state.range(0) && !ModelManager::GetScript("script_7")) state.SkipWithError("the scripts were not read");
    ModelManager::ResetInstance();  // freeing the records is not part of the load
    state.ResumeTiming();
  }
  // The load's time over simdjson's bare parse of the same bytes.
  bench::ReportRatio(state, "data_parse", "x_simdjson", watch.seconds() / static_cast<double>(state.iterations()));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_LoadIntoStore)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

namespace {

// The same two measures taken in turns, one of each per iteration, so that the load on a shared
// machine, which drifts from second to second, weighs on both alike: x_simdjson is the load's
// summed time over the parse's.
void BM_LoadAndParseInTurns(benchmark::State& state) {
  const std::string& text = LargeDataFile();
  static ScriptLanguage s_language;
  ScriptServices::Set(&s_language);
  simdjson::dom::parser parser;
  bench::Stopwatch parse;
  bench::Stopwatch load;
  for (auto _ : state) {
    parse.Start();
    simdjson::dom::element doc;
    if (parser.parse(text.data(), text.size(), true).get(doc) != simdjson::SUCCESS) state.SkipWithError("parse");
    benchmark::DoNotOptimize(doc);
    parse.Stop();
    state.PauseTiming();
    ModelManager::ResetInstance();
    state.ResumeTiming();
    load.Start();
    ModelManager::Instance().Parse(text, false);
    load.Stop();
    state.PauseTiming();
    if (!ModelManager::GetScript("script_7")) state.SkipWithError("the scripts were not read");
    ModelManager::ResetInstance();
    state.ResumeTiming();
  }
  const double iterations = static_cast<double>(state.iterations());
  state.counters["parse_ms"] = parse.seconds() * 1e3 / iterations;
  state.counters["load_ms"] = load.seconds() * 1e3 / iterations;
  if (parse.seconds() > 0) state.counters["x_simdjson"] = load.seconds() / parse.seconds();
}
BENCHMARK(BM_LoadAndParseInTurns)->Unit(benchmark::kMillisecond);

}  // namespace
