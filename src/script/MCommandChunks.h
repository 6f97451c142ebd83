#pragma once
// The argument chunks of a command in one buffer: the texts back to back, and where each ends.
// A command's chunks are usually one or two short texts: they then live inside the command
// itself (small-string buffers), with no heap block of their own.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class MCommandChunks {
 public:
  size_t size() const { return m_ends.size(); }
  bool empty() const { return m_ends.empty(); }
  std::string_view operator[](size_t i) const {
    size_t start = i == 0 ? 0 : m_ends[i - 1];
    return std::string_view(m_text).substr(start, m_ends[i] - start);
  }
  std::string_view front() const { return (*this)[0]; }
  std::string_view back() const { return (*this)[size() - 1]; }

  void push_back(std::string_view text) {
    m_text.append(text);
    m_ends.push_back(static_cast<char32_t>(m_text.size()));
  }
  void clear() {
    m_text.clear();
    m_ends.clear();
  }
  // Room for count chunks of bytes in all.
  void reserve(size_t count, size_t bytes = 0) {
    m_ends.reserve(count);
    m_text.reserve(bytes);
  }

  std::vector<std::string> ToVector() const {
    std::vector<std::string> out;
    out.reserve(size());
    for (size_t i = 0; i < size(); ++i) out.emplace_back((*this)[i]);
    return out;
  }

  bool operator==(const MCommandChunks& other) const = default;

 private:
  std::string m_text;
  // End offset of each chunk in m_text (a small-string buffer holds three without a heap block).
  std::u32string m_ends;
};
