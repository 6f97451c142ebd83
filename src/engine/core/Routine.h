#pragma once
// Routines: C++20 coroutines that span frames. A routine is started by a component (or with no
// owner by the scene graph), runs at once up to its first wait and is then resumed by the frame:
//
//   engine::Routine Blink() {
//     co_await engine::NextFrame{};                 // resumed in the next frame's routine step
//     co_await engine::EndOfFrame{};                // resumed after this frame's render
//     co_await engine::WaitSeconds{0.5, clock};     // until clock() has advanced 0.5 s
//     co_await engine::WaitUntil{[&] { return done; }};
//     co_await OtherRoutine();                      // runs it as a routine and waits for its end
//   }
//
// Waits never resume in the frame in which they began (end-of-frame waits resume at the end of
// that frame). Stopping a routine destroys its frame, so its locals' destructors run.

#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <utility>

namespace engine {

enum class RoutineWait { None, NextFrame, EndOfFrame, Seconds, Condition };

struct NextFrame {};
struct EndOfFrame {};
struct WaitSeconds {
  // The clock the wait is measured on; none means the engine's scaled time.
  explicit WaitSeconds(double s, std::function<double()> c = {}) : seconds(s), clock(std::move(c)) {}
  double seconds;
  std::function<double()> clock;
};
struct WaitUntil {
  explicit WaitUntil(std::function<bool()> c) : condition(std::move(c)) {}
  std::function<bool()> condition;
};

class Routine;

namespace internal {
struct RoutineWaitState {
  RoutineWait kind = RoutineWait::None;
  double until = 0;
  std::function<double()> clock;
  std::function<bool()> condition;
  long long notBeforeFrame = 0;
};
// Starts a nested routine with the same owner as the one awaiting it; returns its id.
uint64_t StartNestedRoutine(Routine routine, uint64_t parentId);
bool IsRoutineRunning(uint64_t id);
long long RoutineFrame();
bool InEndOfFrameStep();
double ScaledTime();
}  // namespace internal

class Routine {
 public:
  struct promise_type {
    internal::RoutineWaitState wait;
    std::exception_ptr exception;
    uint64_t id = 0;

    Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { exception = std::current_exception(); }

    std::suspend_always await_transform(NextFrame) {
      wait = {};
      wait.kind = RoutineWait::NextFrame;
      wait.notBeforeFrame = internal::RoutineFrame() + 1;
      return {};
    }
    std::suspend_always await_transform(EndOfFrame) {
      wait = {};
      wait.kind = RoutineWait::EndOfFrame;
      wait.notBeforeFrame = internal::RoutineFrame() + (internal::InEndOfFrameStep() ? 1 : 0);
      return {};
    }
    std::suspend_always await_transform(WaitSeconds w) {
      wait = {};
      wait.kind = RoutineWait::Seconds;
      wait.clock = std::move(w.clock);
      double now = wait.clock ? wait.clock() : internal::ScaledTime();
      wait.until = now + w.seconds;
      wait.notBeforeFrame = internal::RoutineFrame() + 1;
      return {};
    }
    std::suspend_always await_transform(WaitUntil w) {
      wait = {};
      wait.kind = RoutineWait::Condition;
      wait.condition = std::move(w.condition);
      wait.notBeforeFrame = internal::RoutineFrame() + 1;
      return {};
    }
    struct NestedAwaiter {
      bool ready;
      bool await_ready() const noexcept { return ready; }
      void await_suspend(std::coroutine_handle<>) const noexcept {}
      void await_resume() const noexcept {}
    };
    NestedAwaiter await_transform(Routine&& nested);
  };

  Routine() = default;
  Routine(Routine&& other) noexcept : m_handle(std::exchange(other.m_handle, {})) {}
  Routine& operator=(Routine&& other) noexcept {
    if (this != &other) {
      if (m_handle) m_handle.destroy();
      m_handle = std::exchange(other.m_handle, {});
    }
    return *this;
  }
  ~Routine() {
    if (m_handle) m_handle.destroy();
  }
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;

  explicit operator bool() const { return static_cast<bool>(m_handle); }
  // Gives up ownership of the coroutine (the scheduler takes it).
  std::coroutine_handle<promise_type> Release() { return std::exchange(m_handle, {}); }

 private:
  explicit Routine(std::coroutine_handle<promise_type> h) : m_handle(h) {}
  std::coroutine_handle<promise_type> m_handle;
};

inline Routine::promise_type::NestedAwaiter Routine::promise_type::await_transform(Routine&& nested) {
  uint64_t child = internal::StartNestedRoutine(std::move(nested), id);
  if (!internal::IsRoutineRunning(child)) return {true};
  wait = {};
  wait.kind = RoutineWait::Condition;
  wait.condition = [child] { return !internal::IsRoutineRunning(child); };
  wait.notBeforeFrame = internal::RoutineFrame() + 1;
  return {false};
}

// Identifies a started routine; reads as not running once it has finished or was stopped.
class RoutineHandle {
 public:
  RoutineHandle() = default;
  explicit RoutineHandle(uint64_t id) : m_id(id) {}
  bool running() const { return m_id != 0 && internal::IsRoutineRunning(m_id); }
  explicit operator bool() const { return running(); }
  uint64_t id() const { return m_id; }

 private:
  uint64_t m_id = 0;
};

}  // namespace engine
