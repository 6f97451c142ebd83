// The element refresh that follows every script run and queued command that may change records,
// on the town street with nothing changed (the common case: a line of dialog, a flag set). The
// refresh visits every element record, finds its element, evaluates its condition and used state
// and compares versions, then rebuilds the walkable mesh. Baseline in the same run: the least any
// refresh must do, a walk over the same records that finds each element and evaluates its
// condition. Counters: refresh_us, baseline_us, ratio (refresh / baseline), mesh_us (the walkable
// mesh rebuild alone, the part of the refresh that is not per element), elements.

#include <benchmark/benchmark.h>

#include <optional>
#include <string>
#include <vector>

#include "BenchRatio.h"
#include "BenchStreet.h"
#include "data/records/MWaa.h"
#include "script/MExpression.h"
#include "world/areas/Waa.h"
#include "world/elements/Element.h"
#include "world/paths/PathMesh.h"

namespace {

void RefreshUnchangedStreet(benchmark::State& state) {
  bench::StreetGame game;
  if (!game.StartOnStreet(state, 5)) return;
  Waa* waa = game.waa();
  const std::vector<std::shared_ptr<MWaa::MElement>>& records = waa->waa()->elements;
  bench::Stopwatch refresh, baseline, mesh;
  int64_t sink = 0;
  constexpr int kRounds = 50;
  for (auto _ : state) {
    refresh.Start();
    for (int i = 0; i < kRounds; ++i) waa->UpdateElements();
    refresh.Stop();
    baseline.Start();
    for (int i = 0; i < kRounds; ++i)
      for (const auto& record : records) {
        if (Element* e = waa->ElementForId(record->id)) sink += e->condition();
        if (std::optional<std::string> cond = record->GetString("condition"); cond && !cond->empty())
          sink += MExpression::Evaluate(*cond);
      }
    baseline.Stop();
    mesh.Start();
    for (int i = 0; i < kRounds; ++i) PathMesh::Rebuild(waa->rightEdge);
    mesh.Stop();
  }
  benchmark::DoNotOptimize(sink);
  const double calls = static_cast<double>(state.iterations()) * kRounds;
  if (calls > 0) {
    state.counters["refresh_us"] = refresh.seconds() * 1e6 / calls;
    state.counters["baseline_us"] = baseline.seconds() * 1e6 / calls;
    state.counters["mesh_us"] = mesh.seconds() * 1e6 / calls;
    state.counters["ratio"] = baseline.seconds() > 0 ? refresh.seconds() / baseline.seconds() : 0;
    state.counters["elements"] = static_cast<double>(records.size());
  }
}

}  // namespace

BENCHMARK(RefreshUnchangedStreet)->Unit(benchmark::kMillisecond)->Iterations(20);
