#pragma once
// A small pool of worker threads of our own for splitting one piece of row work (rows that do not
// depend on each other) across the processor's cores. The threads are started on the first split
// and kept; Shutdown joins them (at the engine's shutdown and on the reset), and the next split
// starts them again. One split runs at a time: a split asked for from inside a split, or from
// another thread while one is under way, runs whole on its caller. The caller always takes a band
// of the rows too and returns once every band is done, so the work is that of one thread, only
// sooner.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace engine {

class WorkerPool {
 public:
  // The pool shared by the whole program.
  static WorkerPool& instance();
  // Joins the shared pool's threads; a later split starts them again.
  static void Shutdown();

  // A pool of `workers` threads besides the caller (0: every split runs on its caller).
  explicit WorkerPool(int workers);
  ~WorkerPool();
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  // Calls body(begin, end) over consecutive bands of [0, count) that together cover it once,
  // each band at least minPerBand long (one band, on the caller, when count is below twice that),
  // at most one band a thread; returns when all are done.
  void For(int count, int minPerBand, const std::function<void(int begin, int end)>& body);

  int workers() const { return m_nWorkers; }
  // Threads running now (started by a split, none after Stop).
  int threadsRunning() const;
  // Joins the threads.
  void Stop();

 private:
  void Start();
  void Loop();
  // Runs bands of the current split until none is left.
  void RunBands(const std::function<void(int, int)>& body, int count, int bands);

  const int m_nWorkers;
  mutable std::mutex m_mutex;
  std::condition_variable m_wake, m_done;
  std::vector<std::thread> m_threads;
  // The split under way, set under the mutex with a new generation.
  const std::function<void(int, int)>* m_body = nullptr;
  int m_count = 0, m_bands = 0;
  std::uint64_t m_generation = 0;
  std::atomic<int> m_next{0};
  int m_bandsLeft = 0;  // under the mutex
  int m_active = 0;     // workers inside a split, under the mutex
  bool m_stop = false;
  std::atomic<bool> m_busy{false};
};

}  // namespace engine
