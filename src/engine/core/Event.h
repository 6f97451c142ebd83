#pragma once
// Multicast events: handlers subscribe and unsubscribe by token; Invoke calls every handler
// subscribed when it began, in subscription order (handlers removed meanwhile are skipped).
// Template files bind events to handlers by name (see Reflect.h); those bindings are ordinary
// subscriptions.

#include <algorithm>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace engine {

template <typename... Args>
class Event {
 public:
  using Handler = std::function<void(Args...)>;

  Event() = default;
  Event(const Event&) = delete;
  Event& operator=(const Event&) = delete;

  // Returns a token for Unsubscribe (never 0).
  int Subscribe(Handler handler) {
    int token = ++m_lastToken;
    m_entries.push_back(std::make_shared<Entry>(Entry{token, std::move(handler), true}));
    return token;
  }
  void Unsubscribe(int token) {
    for (auto& e : m_entries)
      if (e->token == token) e->live = false;
    std::erase_if(m_entries, [token](const auto& e) { return e->token == token; });
  }
  void Clear() {
    for (auto& e : m_entries) e->live = false;
    m_entries.clear();
  }
  bool empty() const { return m_entries.empty(); }
  size_t size() const { return m_entries.size(); }

  void Invoke(Args... args) const {
    if (m_entries.empty()) return;
    auto snapshot = m_entries;
    for (auto& e : snapshot)
      if (e->live && e->handler) e->handler(args...);
  }
  void operator()(Args... args) const { Invoke(args...); }

 private:
  struct Entry {
    int token;
    Handler handler;
    bool live;
  };
  std::vector<std::shared_ptr<Entry>> m_entries;
  int m_lastToken = 0;
};

// A subscription that ends itself when it goes (or on Reset): it holds what ends it, so it needs
// nothing of whoever made it at that point.
class Subscription {
 public:
  Subscription() = default;
  explicit Subscription(std::function<void()> end) : m_end(std::move(end)) {}
  Subscription(Subscription&& other) noexcept : m_end(std::exchange(other.m_end, nullptr)) {}
  Subscription& operator=(Subscription&& other) noexcept {
    if (this != &other) {
      Reset();
      m_end = std::exchange(other.m_end, nullptr);
    }
    return *this;
  }
  Subscription(const Subscription&) = delete;
  Subscription& operator=(const Subscription&) = delete;
  ~Subscription() { Reset(); }

  void Reset() {
    if (!m_end) return;
    std::function<void()> end = std::exchange(m_end, nullptr);
    end();
  }
  explicit operator bool() const { return static_cast<bool>(m_end); }

 private:
  std::function<void()> m_end;
};

// Subscribes handler to event and returns the subscription that ends it; the event must outlive
// the subscription.
template <typename... Args>
Subscription Subscribe(Event<Args...>& event, typename Event<Args...>::Handler handler) {
  const int token = event.Subscribe(std::move(handler));
  return Subscription([&event, token] { event.Unsubscribe(token); });
}

}  // namespace engine
