#pragma once
// A string-keyed map that enumerates its entries in insertion order.
//
// Entries live in a vector; a hash index gives O(1) lookup. Removing an entry moves the last
// entry into its place, so order is kept only until the first removal (nothing relies on it after).
// Small maps (most records) have no index and are scanned: that saves an allocation and a hash per
// key when the game data are loaded. The index is an open-addressed table of entry positions with
// their hashes: no node or key copy per entry, and one probe usually finds the entry.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <algorithm>
#include <tuple>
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
    m_slots.clear();
    m_cUsedSlots = 0;
  }
  void reserve(size_t n) {
    m_entries.reserve(n);
    if (n > INDEX_THRESHOLD && SlotsFor(n) > m_slots.size()) Rehash(SlotsFor(n));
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
    return Append(key, std::move(value));
  }

  // Appends value under key when the key is new (true, value moved from); leaves the map and value
  // alone when the key is present (false). One index probe, for the loads of large sections.
  bool TryAppend(std::string_view key, V& value) {
    if (Slot(key) != NPOS) return false;
    Append(key, std::move(value));
    return true;
  }

  // Set with the value made from args: assigned over an existing value, or made in place at the
  // end. Saves the moves of a value built first, for the loads of many small records.
  template <typename... Args>
  V& SetFrom(std::string_view key, Args&&... args) {
    if (V* existing = Find(key)) {
      *existing = V(std::forward<Args>(args)...);
      return *existing;
    }
    return Emplace(key, std::forward<Args>(args)...);
  }

  // Appends the value made from args when key is new (true); leaves the map alone when the key is
  // present (false). One lookup.
  template <typename... Args>
  bool TryEmplace(std::string_view key, Args&&... args) {
    if (Slot(key) != NPOS) return false;
    Emplace(key, std::forward<Args>(args)...);
    return true;
  }

  // Brings in the index slot where a lookup of key starts, ahead of that lookup: in the loads of
  // large sections each lookup of a new key would otherwise wait for memory.
  void Prefetch(std::string_view key) const {
    if (m_slots.empty()) return;
    __builtin_prefetch(&m_slots[HashOf(key) & (m_slots.size() - 1)]);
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
    if (indexed) Unindex(key, slot);
    if (slot != m_entries.size() - 1) {
      m_entries[slot] = std::move(m_entries.back());
      if (indexed) Reindex(m_entries[slot].first, m_entries.size() - 1, slot);
    }
    m_entries.pop_back();
    if (m_entries.size() == INDEX_THRESHOLD) {
      m_slots.clear();
      m_cUsedSlots = 0;
    }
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
  // A slot holds an entry position + 1; 0 is empty, TOMB a removed entry's place.
  static constexpr uint32_t EMPTY = 0;
  static constexpr uint32_t TOMB = UINT32_MAX;
  struct IndexSlot {
    uint32_t hash = 0;
    uint32_t entry = EMPTY;
  };

  static uint32_t HashOf(std::string_view key) { return static_cast<uint32_t>(StringHash{}(key)); }
  // A power of two with room for n entries at three quarters full.
  static size_t SlotsFor(size_t n) {
    size_t slots = 16;
    while (slots * 3 < n * 4) slots *= 2;
    return slots;
  }

  // Keys of one record often share their start ("flag_1", "flag_2"): the length and the last byte
  // turn most of them away before the bytes are compared.
  static bool FSameKey(const std::string& stored, std::string_view key) {
    const size_t n = key.size();
    if (stored.size() != n) return false;
    if (n == 0) return true;
    return stored[n - 1] == key[n - 1] && std::memcmp(stored.data(), key.data(), n - 1) == 0;
  }

  bool Indexed() const { return m_entries.size() > INDEX_THRESHOLD; }

  size_t Slot(std::string_view key) const {
    if (!Indexed()) {
      for (size_t i = 0; i < m_entries.size(); ++i)
        if (FSameKey(m_entries[i].first, key)) return i;
      return NPOS;
    }
    const uint32_t hash = HashOf(key);
    const size_t mask = m_slots.size() - 1;
    for (size_t i = hash & mask;; i = (i + 1) & mask) {
      const IndexSlot& s = m_slots[i];
      if (s.entry == EMPTY) return NPOS;
      if (s.entry != TOMB && s.hash == hash && m_entries[s.entry - 1].first == key) return s.entry - 1;
    }
  }

  V& Append(std::string_view key, V value) { return Emplace(key, std::move(value)); }

  template <typename... Args>
  V& Emplace(std::string_view key, Args&&... args) {
    m_entries.emplace_back(std::piecewise_construct, std::forward_as_tuple(key),
                           std::forward_as_tuple(std::forward<Args>(args)...));
    if (m_entries.size() == INDEX_THRESHOLD + 1) {
      // Keeps a larger table that reserve() made already.
      Rehash(std::max(m_slots.size(), SlotsFor(m_entries.size() * 2)));
    } else if (Indexed()) {
      if ((m_cUsedSlots + 1) * 4 > m_slots.size() * 3) Rehash(SlotsFor(m_entries.size() * 2));
      else Insert(HashOf(m_entries.back().first), m_entries.size() - 1);
    }
    return m_entries.back().second;
  }

  void Insert(uint32_t hash, size_t entry) {
    const size_t mask = m_slots.size() - 1;
    size_t i = hash & mask;
    while (m_slots[i].entry != EMPTY && m_slots[i].entry != TOMB) i = (i + 1) & mask;
    if (m_slots[i].entry == EMPTY) ++m_cUsedSlots;
    m_slots[i] = {hash, static_cast<uint32_t>(entry + 1)};
  }

  // Makes the table anew with the given number of slots, from the entries, without tombstones.
  void Rehash(size_t slots) {
    m_slots.assign(slots, IndexSlot{});
    m_cUsedSlots = 0;
    if (!Indexed()) return;
    for (size_t e = 0; e < m_entries.size(); ++e) Insert(HashOf(m_entries[e].first), e);
  }

  // The slot that points at entry.
  size_t SlotOfEntry(std::string_view key, size_t entry) const {
    const uint32_t target = static_cast<uint32_t>(entry + 1);
    const size_t mask = m_slots.size() - 1;
    for (size_t i = HashOf(key) & mask;; i = (i + 1) & mask)
      if (m_slots[i].entry == target) return i;
  }
  void Unindex(std::string_view key, size_t entry) { m_slots[SlotOfEntry(key, entry)].entry = TOMB; }
  void Reindex(std::string_view key, size_t from, size_t to) {
    m_slots[SlotOfEntry(key, from)].entry = static_cast<uint32_t>(to + 1);
  }

  std::vector<value_type> m_entries;
  std::vector<IndexSlot> m_slots;
  size_t m_cUsedSlots = 0;  // slots not empty, tombstones included
};

using StringMap = OrderedMap<std::string>;


