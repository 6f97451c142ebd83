#include "engine/core/WorkerPool.h"

#include <algorithm>
#include <memory>

#include "engine/core/Resets.h"

namespace engine {

namespace {

// Four threads besides the caller at most: the rows split five ways cost a fifth of the time
// on the caller, and the machine keeps cores for everything else it runs.
int SharedWorkers() {
  const unsigned cores = std::thread::hardware_concurrency();
  return cores <= 1 ? 0 : static_cast<int>(std::min(4u, cores - 1));
}

const bool s_registeredReset = Resets::Register(&WorkerPool::Shutdown, Resets::Order::Platform);

}  // namespace

WorkerPool& WorkerPool::instance() {
  static WorkerPool s_pool(SharedWorkers());
  return s_pool;
}

void WorkerPool::Shutdown() { instance().Stop(); }

WorkerPool::WorkerPool(int workers) : m_nWorkers(std::max(0, workers)) {}

WorkerPool::~WorkerPool() { Stop(); }

int WorkerPool::threadsRunning() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return static_cast<int>(m_threads.size());
}

void WorkerPool::Start() {
  std::lock_guard<std::mutex> lock(m_mutex);
  if (!m_threads.empty() || m_nWorkers == 0) return;
  m_stop = false;
  for (int i = 0; i < m_nWorkers; ++i) m_threads.emplace_back([this] { Loop(); });
}

void WorkerPool::Stop() {
  std::vector<std::thread> threads;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_stop = true;
    threads.swap(m_threads);
  }
  m_wake.notify_all();
  for (std::thread& t : threads) t.join();
}

void WorkerPool::Loop() {
  std::unique_lock<std::mutex> lock(m_mutex);
  std::uint64_t seen = m_generation;
  for (;;) {
    m_wake.wait(lock, [&] { return m_stop || m_generation != seen; });
    if (m_stop) return;
    seen = m_generation;
    // A split that ended before this worker woke is left alone.
    if (!m_body) continue;
    // The split's fields are read under the mutex and stay while any worker is inside it.
    const std::function<void(int, int)>* body = m_body;
    const int count = m_count, bands = m_bands;
    ++m_active;
    lock.unlock();
    RunBands(*body, count, bands);
    lock.lock();
    if (--m_active == 0) m_done.notify_all();
  }
}

void WorkerPool::RunBands(const std::function<void(int, int)>& body, int count, int bands) {
  for (;;) {
    const int i = m_next.fetch_add(1, std::memory_order_relaxed);
    if (i >= bands) return;
    const int begin = static_cast<int>(static_cast<long long>(count) * i / bands);
    const int end = static_cast<int>(static_cast<long long>(count) * (i + 1) / bands);
    body(begin, end);
    std::lock_guard<std::mutex> lock(m_mutex);
    if (--m_bandsLeft == 0) m_done.notify_all();
  }
}

void WorkerPool::For(int count, int minPerBand, const std::function<void(int begin, int end)>& body) {
  if (count <= 0) return;
  const int bands = std::min(m_nWorkers + 1, count / std::max(1, minPerBand));
  bool expected = false;
  if (bands <= 1 || !m_busy.compare_exchange_strong(expected, true)) {
    body(0, count);
    return;
  }
  Start();
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_body = &body;
    m_count = count;
    m_bands = bands;
    m_bandsLeft = bands;
    m_next.store(0, std::memory_order_relaxed);
    ++m_generation;
  }
  m_wake.notify_all();
  RunBands(body, count, bands);
  {
    std::unique_lock<std::mutex> lock(m_mutex);
    m_done.wait(lock, [&] { return m_bandsLeft == 0 && m_active == 0; });
    m_body = nullptr;
  }
  m_busy.store(false);
}

}  // namespace engine
