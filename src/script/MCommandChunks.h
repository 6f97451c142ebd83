#pragma once
// The argument chunks of a command in one buffer: how many, where each ends, and the texts back
// to back. A short buffer lives inside the command itself (a small-string buffer), with no heap
// block of its own. Commands read from a script file keep longer buffers in the script's
// ChunkTextStore instead, shared by the whole load.

#include <algorithm>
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
  MCommandChunks(const MCommandChunks& other) { AssignOwned(other.Buffer()); }
  MCommandChunks(MCommandChunks&& other) noexcept { TakeFrom(other); }
  MCommandChunks& operator=(const MCommandChunks& other) {
    if (this != &other) AssignOwned(other.Buffer());
    return *this;
  }
  MCommandChunks& operator=(MCommandChunks&& other) noexcept {
    if (this != &other) {
      Free();
      TakeFrom(other);
    }
    return *this;
  }
  ~MCommandChunks() { Free(); }

  size_t size() const { return m_size ? Word(0) : 0; }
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
    const uint32_t count = m_size ? Word(0) : 0;
    const size_t head = HEADER * (1 + count);
    const size_t texts = m_size ? m_size - head : 0;
    const size_t grown = head + HEADER + texts + text.size();
    Reserve(grown);
    char* data = Mutable();
    // The texts move up by one word to make room for the new chunk's end.
    if (texts) std::memmove(data + head + HEADER, data + head, texts);
    const uint32_t end = static_cast<uint32_t>(texts + text.size());
    std::memcpy(data + head, &end, HEADER);
    if (!text.empty()) std::memcpy(data + head + HEADER + texts, text.data(), text.size());
    const uint32_t newCount = count + 1;
    std::memcpy(data, &newCount, HEADER);
    m_size = static_cast<uint32_t>(grown);
  }
  void clear() {
    if (m_kind == Kind::Store) m_kind = Kind::Inline;
    m_size = 0;
  }
  // Room for count chunks of bytes in all.
  void reserve(size_t count, size_t bytes = 0) {
    if (m_kind != Kind::Store) Reserve(HEADER * (1 + count) + bytes);
  }
  // Takes the chunks of other; a buffer longer than the small buffer is kept in store, which
  // must outlive this list.
  void AssignFrom(const MCommandChunks& other, ChunkTextStore& store) {
    std::string_view all = other.Buffer();
    if (!all.empty()) std::memcpy(PlaceBuffer(all.size(), store), all.data(), all.size());
    else clear();
  }
  // The chunks pieces, written once: a buffer longer than the small buffer goes to store, which
  // must outlive this list.
  void AssignPieces(const std::vector<std::string_view>& pieces, ChunkTextStore& store) {
    clear();
    if (pieces.empty()) return;
    size_t total = HEADER * (1 + pieces.size());
    for (std::string_view piece : pieces) total += piece.size();
    char* out = PlaceBuffer(total, store);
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
  // machine's order), then the texts back to back. Empty when there are no chunks. It lives in
  // the list itself while it fits in INLINE bytes, else in a heap block of the list's own, or in
  // a store (read-only; growing copies it out first).
  static constexpr size_t HEADER = sizeof(uint32_t);
  static constexpr size_t INLINE = 16;
  enum class Kind : uint8_t { Inline, Heap, Store };
  struct HeapBlock {
    char* data;
    uint32_t capacity;
  };

  const char* Data() const {
    switch (m_kind) {
      case Kind::Inline: return m_inline;
      case Kind::Heap: return m_heap.data;
      case Kind::Store: return m_store;
    }
    return m_inline;
  }
  // The buffer to write in; never a store's.
  char* Mutable() { return m_kind == Kind::Heap ? m_heap.data : m_inline; }
  size_t Capacity() const {
    return m_kind == Kind::Heap ? m_heap.capacity : m_kind == Kind::Inline ? INLINE : 0;
  }
  uint32_t Word(size_t i) const {
    uint32_t w;
    std::memcpy(&w, Data() + HEADER * i, HEADER);
    return w;
  }
  std::string_view Buffer() const { return std::string_view(Data(), m_size); }
  // Room for n bytes in a buffer of the list's own, keeping its content.
  void Reserve(size_t n) {
    if (m_kind != Kind::Store && n <= Capacity()) return;
    const size_t capacity = std::max(n, 2 * Capacity());
    char* block = new char[capacity];
    if (m_size) std::memcpy(block, Data(), m_size);
    Free();
    m_heap = HeapBlock{block, static_cast<uint32_t>(capacity)};
    m_kind = Kind::Heap;
  }
  // Room for a buffer of size bytes, to be written at once: in store when it is longer than the
  // small buffer (read-only from then on), else in the list itself.
  char* PlaceBuffer(size_t size, ChunkTextStore& store) {
    char* out = nullptr;
    if (size > INLINE) {
      Free();
      out = store.Allocate(size);
      m_store = out;
      m_kind = Kind::Store;
    } else {
      if (m_kind == Kind::Store) m_kind = Kind::Inline;
      out = Mutable();
    }
    m_size = static_cast<uint32_t>(size);
    return out;
  }
  // Makes the list own its buffer (a stored one is copied out).
  void Own() {
    if (m_kind != Kind::Store) return;
    const char* stored = m_store;
    const uint32_t size = m_size;
    m_kind = Kind::Inline;
    m_size = 0;
    if (size > INLINE) Reserve(size);
    std::memcpy(Mutable(), stored, size);
    m_size = size;
  }
  void AssignOwned(std::string_view bytes) {
    if (m_kind == Kind::Store) m_kind = Kind::Inline;  // bytes may be the store's: they stay put
    if (bytes.size() > Capacity()) {
      // A store's bytes or our own: copy before the old buffer goes.
      char* block = new char[bytes.size()];
      std::memcpy(block, bytes.data(), bytes.size());
      Free();
      m_heap = HeapBlock{block, static_cast<uint32_t>(bytes.size())};
      m_kind = Kind::Heap;
    } else {
      if (!bytes.empty()) std::memmove(Mutable(), bytes.data(), bytes.size());
    }
    m_size = static_cast<uint32_t>(bytes.size());
  }
  void TakeFrom(MCommandChunks& other) {
    if (other.m_kind == Kind::Heap) {
      m_heap = other.m_heap;
      m_kind = Kind::Heap;
      m_size = other.m_size;
      other.m_kind = Kind::Inline;
    } else {
      m_kind = Kind::Inline;
      m_size = 0;
      AssignOwned(other.Buffer());
    }
    other.m_size = 0;
    if (other.m_kind == Kind::Store) other.m_kind = Kind::Inline;
  }
  void Free() {
    if (m_kind == Kind::Heap) delete[] m_heap.data;
    m_kind = Kind::Inline;
    m_size = 0;
  }

  union {
    char m_inline[INLINE];
    HeapBlock m_heap;
    const char* m_store;
  };
  uint32_t m_size = 0;
  Kind m_kind = Kind::Inline;
};
