#pragma once
// A name-keyed cache whose entries age by checkpoints: every use tags the name with the current
// checkpoint number, and a checkpoint drops the names not used within the last
// m_cCheckpointKeepObjects checkpoints. Shared by the sprite and sound loaders.

#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

// How many checkpoints an unused entry survives: the main component's tunable
// (Gulchward::RESOURCE_CACHE_CHECKPOINT_COUNT), 10 without a main component.
struct ObjectCacheSettings {
  static int CheckpointCount();
};

template <typename T>
class ObjectCache {
 public:
  ObjectCache() : m_cCheckpointKeepObjects(ObjectCacheSettings::CheckpointCount()) {}

  // True and the object when cached; the name is tagged as used now.
  [[nodiscard]] bool FTryGetFromCache(const std::string& name, T& out) {
    auto it = m_mpStrT.find(name);
    if (it == m_mpStrT.end()) return false;
    out = it->second;
    m_mpStrCheckpointLastUsed[name] = m_nCheckpointCur;
    return true;
  }

  // Stores (replacing) and tags the name.
  void AddToCache(const std::string& name, T value) {
    m_mpStrT[name] = std::move(value);
    m_mpStrCheckpointLastUsed[name] = m_nCheckpointCur;
  }

  // Drops what was last used more than m_cCheckpointKeepObjects checkpoints ago, then advances.
  void Checkpoint() {
    std::vector<std::string> drop;
    for (const auto& [name, last] : m_mpStrCheckpointLastUsed)
      if (m_nCheckpointCur - last > m_cCheckpointKeepObjects) drop.push_back(name);
    for (const auto& name : drop) {
      m_mpStrT.erase(name);
      m_mpStrCheckpointLastUsed.erase(name);
    }
    ++m_nCheckpointCur;
  }

  // Empties the cache; the checkpoint number is kept.
  void Clear() {
    m_mpStrT.clear();
    m_mpStrCheckpointLastUsed.clear();
  }

  // A developer aid that writes nothing.
  void LogToFile(const std::string& /*fileName*/) const {}

  size_t size() const { return m_mpStrT.size(); }
  int checkpoint() const { return m_nCheckpointCur; }

 private:
  std::unordered_map<std::string, T> m_mpStrT;
  std::unordered_map<std::string, int> m_mpStrCheckpointLastUsed;
  int m_nCheckpointCur = 0;
  int m_cCheckpointKeepObjects;
};
