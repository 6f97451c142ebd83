#pragma once
// The argument chunks of a command in one buffer: how many, where each ends, and the texts back
// to back. A short buffer lives inside the command itself (a small-string buffer), with no heap
// block of its own. Commands read from a script file keep longer buffers in the script's
// ChunkTextStore instead, shared by the whole load.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// Append-only storage for the scripts of one load: the texts of the chunks of many commands (one
// heap block holds the texts of hundreds of commands), and the scripts' blocks of states and
// commands. Nothing moves once it is in; the memory goes with the store.
class ChunkTextStore {
 public:
  // A copy of text that stays where it is for as long as the store lives.
  std::string_view Add(std::string_view text) {
    char* at = Allocate(text.size());
    text.copy(at, text.size());
    return std::string_view(at, text.size());
  }
  // Room for size bytes, at a multiple of align (a power of two, at most 16), that stays where it
  // is for as long as the store lives.
  char* Allocate(size_t size, size_t align = 1) {
    const size_t pad = (align - reinterpret_cast<uintptr_t>(m_next) % align) % align;
    if (size + pad > m_left) {
      if (size > BLOCK_BYTES / 4) {
        // An outsized piece gets a block of its own; the open block stays open.
        m_blocks.push_back(std::make_unique_for_overwrite<char[]>(size));
        return m_blocks.back().get();
      }
      m_blocks.push_back(std::make_unique_for_overwrite<char[]>(BLOCK_BYTES));
      m_next = m_blocks.back().get();
      m_left = BLOCK_BYTES;
    } else {
      m_next += pad;
      m_left -= pad;
    }
    char* at = m_next;
    m_next += size;
    m_left -= size;
    return at;
  }

 private:
  static constexpr size_t BLOCK_BYTES = 64 * 1024;
  std::vector<std::unique_ptr<char[]>> m_blocks;
  char* m_next = nullptr;
  size_t m_left = 0;
};

class MCommandChunks {
 public:
  MCommandChunks() = default;
  // A copy, or a chunk list moved elsewhere, owns its buffer: only the list the reader placed in a
  // script reads from the script's store.
  MCommandChunks(const MCommandChunks& other) : m_own(other.Buffer()) {}
  MCommandChunks(MCommandChunks&& other) noexcept
      : m_own(other.m_stored ? std::string(other.Buffer()) : std::move(other.m_own)) {
    other.clear();
  }
  MCommandChunks& operator=(const MCommandChunks& other) {
    if (this != &other) {
      m_own.assign(other.Buffer());
      m_stored = nullptr;
    }
    return *this;
  }
  MCommandChunks& operator=(MCommandChunks&& other) noexcept {
    if (this != &other) {
      if (other.m_stored)
        m_own.assign(other.Buffer());
      else
        m_own = std::move(other.m_own);
      m_stored = nullptr;
      other.clear();
    }
    return *this;
  }

  size_t size() const { return m_stored || !m_own.empty() ? Word(0) : 0; }
  bool empty() const { return size() == 0; }
  std::string_view operator[](size_t i) const {
    const size_t count = Word(0);
    const size_t start = i == 0 ? 0 : Word(i);
    return std::string_view(Data() + HEADER * (1 + count) + start, Word(i + 1) - start);
  }
  std::string_view front() const { return (*this)[0]; }
  std::string_view back() const { return (*this)[size() - 1]; }

  void push_back(std::string_view text) {
    Own();
    if (m_own.empty()) m_own.assign(HEADER, '\0');
    const uint32_t count = Word(0);
    const uint32_t end = (count == 0 ? 0 : Word(count)) + static_cast<uint32_t>(text.size());
    m_own.insert(HEADER * (1 + count), reinterpret_cast<const char*>(&end), HEADER);
    m_own.append(text);
    SetWord(0, count + 1);
  }
  void clear() {
    m_own.clear();
    m_stored = nullptr;
  }
  // Room for count chunks of bytes in all.
  void reserve(size_t count, size_t bytes = 0) {
    if (!m_stored) m_own.reserve(HEADER * (1 + count) + bytes);
  }
  // Takes the chunks of other; a buffer longer than the small-string buffer is kept in store,
  // which must outlive this list.
  void AssignFrom(const MCommandChunks& other, ChunkTextStore& store) {
    std::string_view all = other.Buffer();
    if (all.size() > SMALL_TEXT) {
      m_own.clear();
      m_stored = store.Add(all).data();
    } else {
      m_own.assign(all);
      m_stored = nullptr;
    }
  }

  // The chunks pieces, written once: a buffer longer than the small-string buffer goes to store,
  // which must outlive this list.
  void AssignPieces(const std::vector<std::string_view>& pieces, ChunkTextStore& store) {
    m_stored = nullptr;
    m_own.clear();
    if (pieces.empty()) return;
    size_t total = HEADER * (1 + pieces.size());
    for (std::string_view piece : pieces) total += piece.size();
    char* out = nullptr;
    if (total > SMALL_TEXT) {
      out = store.Allocate(total);
      m_stored = out;
    } else {
      m_own.resize(total);
      out = m_own.data();
    }
    const uint32_t count = static_cast<uint32_t>(pieces.size());
    std::memcpy(out, &count, HEADER);
    char* text = out + HEADER * (1 + pieces.size());
    uint32_t end = 0;
    for (size_t i = 0; i < pieces.size(); ++i) {
      end += static_cast<uint32_t>(pieces[i].size());
      std::memcpy(out + HEADER * (1 + i), &end, HEADER);
      if (!pieces[i].empty()) std::memcpy(text, pieces[i].data(), pieces[i].size());
      text += pieces[i].size();
    }
  }

  std::vector<std::string> ToVector() const {
    std::vector<std::string> out;
    out.reserve(size());
    for (size_t i = 0; i < size(); ++i) out.emplace_back((*this)[i]);
    return out;
  }

  // Equal chunks make equal buffers.
  bool operator==(const MCommandChunks& other) const { return Buffer() == other.Buffer(); }

 private:
  // The buffer: the chunk count, the end offset of each chunk in the texts (32-bit words, in the
  // machine's order), then the texts back to back. Empty when there are no chunks.
  static constexpr size_t HEADER = sizeof(uint32_t);
  static constexpr size_t SMALL_TEXT = 15;

  const char* Data() const { return m_stored ? m_stored : m_own.data(); }
  uint32_t Word(size_t i) const {
    uint32_t w;
    std::memcpy(&w, Data() + HEADER * i, HEADER);
    return w;
  }
  void SetWord(size_t i, uint32_t w) { std::memcpy(m_own.data() + HEADER * i, &w, HEADER); }
  std::string_view Buffer() const {
    if (!m_stored) return m_own;
    const uint32_t count = Word(0);
    return std::string_view(m_stored, HEADER * (1 + count) + (count == 0 ? 0 : Word(count)));
  }
  void Own() {
    if (!m_stored) return;
    m_own.assign(Buffer());
    m_stored = nullptr;
  }

  std::string m_own;
  // The buffer in a store, when the list reads from one; m_own is then empty.
  const char* m_stored = nullptr;
};
