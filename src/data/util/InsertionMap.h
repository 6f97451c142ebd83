#pragma once
// A map with keys of any hashable type that enumerates its entries in insertion order (like
// OrderedMap, whose keys are text). Removing an entry moves the last entry into its place.

#include <cstddef>
#include <unordered_map>
#include <utility>
#include <vector>

template <typename K, typename V>
class InsertionMap {
 public:
  using value_type = std::pair<K, V>;
  using iterator = typename std::vector<value_type>::iterator;
  using const_iterator = typename std::vector<value_type>::const_iterator;

  size_t size() const { return m_entries.size(); }
  bool empty() const { return m_entries.empty(); }
  void clear() {
    m_entries.clear();
    m_index.clear();
  }

  iterator begin() { return m_entries.begin(); }
  iterator end() { return m_entries.end(); }
  const_iterator begin() const { return m_entries.begin(); }
  const_iterator end() const { return m_entries.end(); }

  bool Contains(const K& key) const { return m_index.find(key) != m_index.end(); }

  V* Find(const K& key) {
    auto it = m_index.find(key);
    return it == m_index.end() ? nullptr : &m_entries[it->second].second;
  }
  const V* Find(const K& key) const {
    auto it = m_index.find(key);
    return it == m_index.end() ? nullptr : &m_entries[it->second].second;
  }

  // Stores value under key, replacing an existing value in place; new keys go to the end.
  V& Set(const K& key, V value) {
    if (V* existing = Find(key)) {
      *existing = std::move(value);
      return *existing;
    }
    m_index.emplace(key, m_entries.size());
    m_entries.emplace_back(key, std::move(value));
    return m_entries.back().second;
  }

  V& operator[](const K& key) {
    if (V* existing = Find(key)) return *existing;
    return Set(key, V{});
  }

  bool Remove(const K& key) {
    auto it = m_index.find(key);
    if (it == m_index.end()) return false;
    size_t slot = it->second;
    m_index.erase(it);
    if (slot != m_entries.size() - 1) {
      m_entries[slot] = std::move(m_entries.back());
      m_index[m_entries[slot].first] = slot;
    }
    m_entries.pop_back();
    return true;
  }

  std::vector<K> Keys() const {
    std::vector<K> keys;
    keys.reserve(m_entries.size());
    for (const auto& kv : m_entries) keys.push_back(kv.first);
    return keys;
  }

 private:
  std::vector<value_type> m_entries;
  std::unordered_map<K, size_t> m_index;
};
