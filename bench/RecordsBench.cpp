// Record accessors on a typical record: the hot path of every script and table read.

#include <benchmark/benchmark.h>

#include "data/records/MData.h"

static void BM_RecordGetInt(benchmark::State& state) {
  MData record(MData::ITEM, "hat");
  for (int i = 0; i < 40; ++i) record.SetInt("key" + std::to_string(i), i + 1);
  for (auto _ : state) benchmark::DoNotOptimize(record.GetInt("key20", 0));
}
BENCHMARK(BM_RecordGetInt);

static void BM_RecordSplitArray(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(MData::SplitArray("alpha, beta\\,gamma, delta,,epsilon", true));
}
BENCHMARK(BM_RecordSplitArray);
