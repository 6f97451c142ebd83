#pragma once
// The argument chunks of a command in one buffer: the texts back to back, and where each ends.
// A command's chunks are usually one or two short texts: they then live inside the command
// itself (small-string buffers), with no heap block of their own. Commands read from a script
// file keep longer texts in the script's ChunkTextStore instead, shared by the whole load.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// Append-only text for the chunks of many commands: one heap block holds the texts of hundreds of
// commands, and a text never moves once it is in.
class ChunkTextStore {
 public:
  // A copy of text that stays where it is for as long as the store lives.
  std::string_view Add(std::string_view text) {
    if (text.size() > m_left) {
      if (text.size() > BLOCK_BYTES / 4) {
        // An outsized text gets a block of its own; the open block stays open.
        m_blocks.push_back(std::make_unique_for_overwrite<char[]>(text.size()));
        text.copy(m_blocks.back().get(), text.size());
        return std::string_view(m_blocks.back().get(), text.size());
      }
      m_blocks.push_back(std::make_unique_for_overwrite<char[]>(BLOCK_BYTES));
      m_next = m_blocks.back().get();
      m_left = BLOCK_BYTES;
    }
    char* at = m_next;
    text.copy(at, text.size());
    m_next += text.size();
    m_left -= text.size();
    return std::string_view(at, text.size());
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
  // A copy, or a chunk list moved elsewhere, owns its text: only the list the reader placed in a
  // script reads from the script's store.
  MCommandChunks(const MCommandChunks& other) : m_text(other.text()), m_ends(other.m_ends) {}
  MCommandChunks(MCommandChunks&& other) noexcept
      : m_text(other.m_stored ? std::string(other.text()) : std::move(other.m_text)), m_ends(std::move(other.m_ends)) {
    other.clear();
  }
  MCommandChunks& operator=(const MCommandChunks& other) {
    if (this != &other) {
      m_text.assign(other.text());
      m_ends = other.m_ends;
      m_stored = nullptr;
    }
    return *this;
  }
  MCommandChunks& operator=(MCommandChunks&& other) noexcept {
    if (this != &other) {
      if (other.m_stored)
        m_text.assign(other.text());
      else
        m_text = std::move(other.m_text);
      m_ends = std::move(other.m_ends);
      m_stored = nullptr;
      other.clear();
    }
    return *this;
  }

  size_t size() const { return m_ends.size(); }
  bool empty() const { return m_ends.empty(); }
  std::string_view operator[](size_t i) const {
    size_t start = i == 0 ? 0 : m_ends[i - 1];
    return text().substr(start, m_ends[i] - start);
  }
  std::string_view front() const { return (*this)[0]; }
  std::string_view back() const { return (*this)[size() - 1]; }

  void push_back(std::string_view text) {
    Own();
    m_text.append(text);
    m_ends.push_back(static_cast<char32_t>(m_text.size()));
  }
  void clear() {
    m_text.clear();
    m_ends.clear();
    m_stored = nullptr;
  }
  // Room for count chunks of bytes in all.
  void reserve(size_t count, size_t bytes = 0) {
    m_ends.reserve(count);
    if (!m_stored) m_text.reserve(bytes);
  }
  // Takes the chunks of other; a text longer than the small-string buffer is kept in store, which
  // must outlive this list.
  void AssignFrom(const MCommandChunks& other, ChunkTextStore& store) {
    std::string_view all = other.text();
    m_ends = other.m_ends;
    if (all.size() > SMALL_TEXT) {
      m_text.clear();
      m_stored = store.Add(all).data();
    } else {
      m_text.assign(all);
      m_stored = nullptr;
    }
  }

  std::vector<std::string> ToVector() const {
    std::vector<std::string> out;
    out.reserve(size());
    for (size_t i = 0; i < size(); ++i) out.emplace_back((*this)[i]);
    return out;
  }

  bool operator==(const MCommandChunks& other) const { return m_ends == other.m_ends && text() == other.text(); }

 private:
  static constexpr size_t SMALL_TEXT = 15;

  std::string_view text() const {
    return m_stored ? std::string_view(m_stored, m_ends.empty() ? 0 : m_ends.back()) : std::string_view(m_text);
  }
  void Own() {
    if (!m_stored) return;
    m_text.assign(text());
    m_stored = nullptr;
  }

  std::string m_text;
  // End offset of each chunk in the text (a small-string buffer holds three without a heap block).
  std::u32string m_ends;
  // The text in a store, when the list reads from one; m_text is then empty.
  const char* m_stored = nullptr;
};
