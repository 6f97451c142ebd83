#pragma once
// A string-keyed map that enumerates its entries in insertion order.
//
// Entries live in a vector; a hash index gives O(1) lookup. Removing an entry moves the last
// entry into its place, so order is kept only until the first removal (nothing relies on it after).
// Small maps (most records) have no index and are scanned: that saves an allocation and a hash per
// key when the game data are loaded.

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>



struct StringHash {
  using is_transparent = void;
  size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
};

template <typename V>
class OrderedMap {
 public:
  using value_type = std::pair<std::string, V>;
  using iterator = typename std::vector<value_type>::iterator;
  using const_iterator = typename std::vector<value_type>::const_iterator;

  OrderedMap() = default;
  OrderedMap(std::initializer_list<value_type> init) {
    for (const auto& kv : init) Set(kv.first, kv.second);
  }

  size_t size() const { return m_entries.size(); }
  bool empty() const { return m_entries.empty(); }
  void clear() {
    m_entries.clear();
    m_index.clear();
  }
  void reserve(size_t n) {
    m_entries.reserve(n);
    if (n > INDEX_THRESHOLD) m_index.reserve(n);
  }

  iterator begin() { return m_entries.begin(); }
  iterator end() { return m_entries.end(); }
  const_iterator begin() const { return m_entries.begin(); }
  const_iterator end() const { return m_entries.end(); }

  bool Contains(std::string_view key) const { return Slot(key) != NPOS; }

  // The value under key, or nullptr.
  V* Find(std::string_view key) {
    size_t slot = Slot(key);
    return slot == NPOS ? nullptr : &m_entries[slot].second;
  }
  const V* Find(std::string_view key) const {
    size_t slot = Slot(key);
    return slot == NPOS ? nullptr : &m_entries[slot].second;
  }

  // Stores value under key, replacing an existing value in place; new keys go to the end.
  V& Set(std::string_view key, V value) {
    if (V* existing = Find(key)) {
      *existing = std::move(value);
      return *existing;
    }
    m_entries.emplace_back(std::string(key), std::move(value));
    if (m_entries.size() == INDEX_THRESHOLD + 1) {
      // Keeps a larger table that reserve() made already: asking for less would shrink it.
      if (m_index.bucket_count() < m_entries.size() * 2) m_index.reserve(m_entries.size() * 2);
      for (size_t i = 0; i < m_entries.size(); ++i) m_index.emplace(m_entries[i].first, i);
    } else if (m_entries.size() > INDEX_THRESHOLD + 1) {
      m_index.emplace(m_entries.back().first, m_entries.size() - 1);
    }
    return m_entries.back().second;
  }

  // Appends value under key when the key is new (true, value moved from); leaves the map and value
  // alone when the key is present (false). One index probe, for the loads of large sections.
  bool TryAppend(std::string_view key, V& value) {
    if (Indexed()) {
      if (!m_index.try_emplace(std::string(key), m_entries.size()).second) return false;
      m_entries.emplace_back(std::string(key), std::move(value));
      return true;
    }
    if (Slot(key) != NPOS) return false;
    Set(key, std::move(value));
    return true;
  }

  // The value under key, default-constructed and appended when missing.
  V& operator[](std::string_view key) {
    if (V* existing = Find(key)) return *existing;
    return Set(key, V{});
  }

  bool Remove(std::string_view key) {
    size_t slot = Slot(key);
    if (slot == NPOS) return false;
    bool indexed = Indexed();
    if (indexed) m_index.erase(m_index.find(key));
    if (slot != m_entries.size() - 1) {
      m_entries[slot] = std::move(m_entries.back());
      if (indexed) m_index.find(std::string_view(m_entries[slot].first))->second = slot;
    }
    m_entries.pop_back();
    if (m_entries.size() == INDEX_THRESHOLD) m_index.clear();
    return true;
  }

  // Keys in order.
  std::vector<std::string> Keys() const {
    std::vector<std::string> keys;
    keys.reserve(m_entries.size());
    for (const auto& kv : m_entries) keys.push_back(kv.first);
    return keys;
  }

  bool operator==(const OrderedMap& other) const { return m_entries == other.m_entries; }

 private:
  static constexpr size_t INDEX_THRESHOLD = 12;
  static constexpr size_t NPOS = static_cast<size_t>(-1);

  bool Indexed() const { return m_entries.size() > INDEX_THRESHOLD; }
  size_t Slot(std::string_view key) const {
    if (!Indexed()) {
      for (size_t i = 0; i < m_entries.size(); ++i)
        if (m_entries[i].first == key) return i;
      return NPOS;
    }
    auto it = m_index.find(key);
    return it == m_index.end() ? NPOS : it->second;
  }

  std::vector<value_type> m_entries;
  std::unordered_map<std::string, size_t, StringHash, std::equal_to<>> m_index;
};

using StringMap = OrderedMap<std::string>;


