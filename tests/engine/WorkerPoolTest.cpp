// The worker pool splits row work into bands that cover every row once, runs small work whole on
// its caller, runs a split asked for from inside a split on that caller, and starts its threads
// again after they were joined.

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <set>
#include <thread>
#include <utility>
#include <vector>

#include "engine/core/WorkerPool.h"

using engine::WorkerPool;

namespace {

TEST(WorkerPool, BandsCoverEveryRowOnceAndSmallWorkStaysOnTheCaller) {
  struct Case {
    int workers, count, minPerBand, bands;  // bands expected
    const char* what;
  };
  const Case cases[] = {
      {3, 1080, 17, 4, "full height, four ways"},
      {3, 135, 68, 1, "below twice the least band: one band"},
      {3, 136, 68, 2, "twice the least band: two"},
      {3, 7, 1, 4, "more rows than threads: one band a thread"},
      {2, 1001, 10, 3, "odd rows across three"},
      {0, 500, 1, 1, "no workers: the caller alone"},
      {3, 0, 1, 0, "no rows: nothing called"},
  };
  for (const Case& c : cases) {
    WorkerPool pool(c.workers);
    std::vector<int> hits(static_cast<std::size_t>(c.count), 0);
    std::mutex m;
    std::vector<std::pair<int, int>> bands;
    std::set<std::thread::id> threads;
    pool.For(c.count, c.minPerBand, [&](int begin, int end) {
      for (int i = begin; i < end; ++i) ++hits[static_cast<std::size_t>(i)];
      std::lock_guard<std::mutex> lock(m);
      bands.emplace_back(begin, end);
      threads.insert(std::this_thread::get_id());
    });
    int missed = 0;
    for (int h : hits) missed += h != 1;
    EXPECT_EQ(missed, 0) << c.what;
    EXPECT_EQ(static_cast<int>(bands.size()), c.bands) << c.what;
    for (const auto& [begin, end] : bands) EXPECT_GE(end - begin, c.bands > 1 ? c.minPerBand : 0) << c.what;
    if (c.bands <= 1) {
      EXPECT_EQ(pool.threadsRunning(), 0) << c.what << ": no thread started for work done whole";
      EXPECT_TRUE(threads.empty() || *threads.begin() == std::this_thread::get_id()) << c.what;
    }
  }
}

TEST(WorkerPool, ASplitInsideASplitRunsOnItsCallerAndStoppedThreadsStartAgain) {
  WorkerPool pool(3);
  std::atomic<int> inner{0}, outerBands{0};
  for (int round = 0; round < 2; ++round) {
    pool.For(400, 10, [&](int begin, int end) {
      ++outerBands;
      int calls = 0;
      pool.For(end - begin, 1, [&](int b, int e) {
        ++calls;
        inner += e - b;
      });
      EXPECT_EQ(calls, 1) << "the inner split is one band on the outer band's thread";
    });
    EXPECT_EQ(pool.threadsRunning(), 3);
    pool.Stop();
    EXPECT_EQ(pool.threadsRunning(), 0);
  }
  EXPECT_EQ(inner.load(), 800);
  EXPECT_EQ(outerBands.load(), 8);
  // Many splits in a row: every one waits for all its bands.
  long long sum = 0;
  std::vector<long long> part(4);
  for (int i = 0; i < 200; ++i) {
    std::fill(part.begin(), part.end(), 0);
    pool.For(4, 1, [&](int b, int e) {
      for (int k = b; k < e; ++k) part[static_cast<std::size_t>(k)] = k + i;
    });
    for (long long p : part) sum += p;
  }
  EXPECT_EQ(sum, 200LL * 6 + 4LL * (199 * 200 / 2));
}

}  // namespace
