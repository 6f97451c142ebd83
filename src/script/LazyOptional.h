#pragma once
// An optional value kept behind a pointer: a pointer's size while it was never set, and its
// block is kept when it is emptied, so that setting it again allocates nothing. For caches that
// most objects never fill.

#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

template <typename T>
class LazyOptional {
 public:
  LazyOptional() = default;
  LazyOptional(const LazyOptional& other) {
    if (other.has_value()) m_box = std::make_unique<std::optional<T>>(*other);
  }
  LazyOptional(LazyOptional&&) noexcept = default;
  LazyOptional& operator=(const LazyOptional& other) {
    if (this == &other) return *this;
    if (other.has_value())
      emplace(*other);
    else
      reset();
    return *this;
  }
  LazyOptional& operator=(LazyOptional&&) noexcept = default;
  LazyOptional& operator=(const std::optional<T>& value) {
    if (value)
      emplace(*value);
    else
      reset();
    return *this;
  }
  template <typename U>
    requires(!std::is_same_v<std::remove_cvref_t<U>, LazyOptional> &&
             !std::is_same_v<std::remove_cvref_t<U>, std::optional<T>>)
  LazyOptional& operator=(U&& value) {
    if (m_box && m_box->has_value())
      **m_box = std::forward<U>(value);
    else
      emplace(std::forward<U>(value));
    return *this;
  }

  bool has_value() const { return m_box && m_box->has_value(); }
  explicit operator bool() const { return has_value(); }
  T& operator*() { return **m_box; }
  const T& operator*() const { return **m_box; }
  T* operator->() { return &**m_box; }
  const T* operator->() const { return &**m_box; }

  template <typename... Args>
  T& emplace(Args&&... args) {
    if (!m_box) m_box = std::make_unique<std::optional<T>>();
    return m_box->emplace(std::forward<Args>(args)...);
  }
  void reset() {
    if (m_box) m_box->reset();
  }
  // The value as an optional, for callers that hand it on.
  const std::optional<T>& get() const {
    static const std::optional<T> none;
    return m_box ? *m_box : none;
  }

 private:
  std::unique_ptr<std::optional<T>> m_box;
};
