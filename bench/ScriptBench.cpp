// The two evaluators that every argument, condition and text of a script goes through.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "data/records/MBucket.h"
#include "data/records/MData.h"
#include "script/MCommand.h"
#include "script/MEvalContext.h"
#include "script/MExpression.h"
#include "script/ScriptModel.h"

namespace {

// A model with a player record and a few buckets, as typical script content reads them.
class BenchModel final : public ScriptModel {
 public:
  MData player{MData::PLAYER, "PLAYER"};
  MData daily{MData::FLAGS, "dailyflags"};
  MData perma{MData::FLAGS, "permaflags"};
  MBucket greetings{"greetings", std::vector<std::string>{"howdy", "hello", "hey there", "evening"}};
  MBucket names{"names", std::vector<std::string>{"Tex", "Dusty", "Slim"}};

  BenchModel() {
    // Values cycle 0, 1, 2, so the expressions below meet both zero and nonzero flags: flag3 is 0,
    // flag4 is 1 and flag5 is 2. Sixty flags give the record a realistic number of keys to look a
    // name up among.
    for (int i = 0; i < 60; ++i) player.SetInt("flag" + std::to_string(i), i % 3);
    player.SetInt("gold", 120);
    player.SetInt("met_sheriff", 1);
    player.SetString("name", "Tex");
    daily.SetInt("visited", 1);
  }
  MData* Player() override { return &player; }
  MData* DailyFlags(MData*) override { return &daily; }
  MData* PermaFlags(MData*) override { return &perma; }
  MData* Record(std::string_view, const std::string&) override { return nullptr; }
  // Only the two ids used by the texts below resolve; any other id yields null.
  MBucket* Bucket(const std::string& id) override {
    if (id == "greetings") return &greetings;
    if (id == "names") return &names;
    return nullptr;
  }
  int32_t LoadCount() override { return 1; }
  MData* LoadedWaa() override { return nullptr; }
  MData* LoadedWaaElement(const std::string&) override { return nullptr; }
  int32_t NSkillLevel(const std::string&) override { return 2; }
  int32_t CItem(const std::string&) override { return 1; }
  bool FHasGear(const std::string&) override { return true; }
  int32_t CEffectStacks(const std::string&) override { return 0; }
  int32_t CStoreItem(const std::string&, const std::string&) override { return 0; }
  bool FHasAchievement(const std::string&) override { return false; }
  std::optional<std::string> Translate(const std::string&, const std::string&) override { return std::nullopt; }
};

// Installs the model for the length of one benchmark. The model is a member, so it is built before
// the constructor body hands out its address, and the destructor body clears the global pointer
// before the model is destroyed. The player is pushed after the reset, so evaluation starts with
// that one record as its context.
struct Setup {
  BenchModel model;
  Setup() {
    ScriptModel::Set(&model);
    MEvalContext::ResetStatics();
    MEvalContext::Push(&model.player);
  }
  ~Setup() {
    MEvalContext::ResetStatics();
    ScriptModel::Set(nullptr);
  }
};

// Takes one item per iteration in turn, so the reported time is an average over the mix: with
// eight expressions, iteration 8 returns to index 0. The mix must not be empty, since its size is
// the divisor. The texts flag chooses between substitution and expression evaluation.
void RunMix(benchmark::State& state, const std::vector<std::string>& mix, bool texts) {
  Setup setup;
  size_t i = 0;
  for (auto _ : state) {
    const std::string& item = mix[i++ % mix.size()];
    if (texts)
      benchmark::DoNotOptimize(MCommand::MadlibString(item));
    else
      benchmark::DoNotOptimize(MExpression::Evaluate(item));
  }
  state.SetItemsProcessed(state.iterations());
}

}  // namespace

static void BM_ExpressionFlagRead(benchmark::State& state) { RunMix(state, {"met_sheriff"}, false); }
BENCHMARK(BM_ExpressionFlagRead);

static void BM_ExpressionNumber(benchmark::State& state) { RunMix(state, {"42"}, false); }
BENCHMARK(BM_ExpressionNumber);

// The parenthesised comparison works out as (120 - 20) * 2 = 200 against 2 + 3 = 5.
static void BM_ExpressionMix(benchmark::State& state) {
  RunMix(state,
         {"met_sheriff", "gold >= 100", "flag3 && !flag4", "flag1 || flag2 && dailyflags.visited", "hasitem(hat) > 0",
          "(gold - 20) * 2 > (flag5 + 3)", "player.gold", "rand(1, 6) = 6"},
         false);
}
BENCHMARK(BM_ExpressionMix);

// The last text holds no tokens, so the average includes the cost of merely scanning a plain line.
static void BM_SubstitutionMix(benchmark::State& state) {
  RunMix(state,
         {"Howdy, @name@.", "%greetings/uppercase%, stranger!", "^big hat^titlecase^ for %names/1%",
          "You have @gold@ Meat and ^@gold@/2^eval^ to spare.", "A plain line with no tokens at all."},
         true);
}
BENCHMARK(BM_SubstitutionMix);
