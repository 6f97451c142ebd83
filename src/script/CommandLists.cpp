/*
 * Implements two containers that either own their commands or view commands in a pool. Copying
 * reads through the common range access and yields owned commands; moving hands over an owned
 * vector but copies viewed commands. Changing a list through push_back or reserve first turns a
 * view into an owned copy, so the pool's run is not resized.
 */
#include "script/CommandLists.h"

#include <utility>

#include "script/MCommand.h"

CommandList::CommandList(const CommandList& other) : m_own(other.begin(), other.end()) {}

CommandList::CommandList(CommandList&& other) noexcept { *this = std::move(other); }

CommandList& CommandList::operator=(const CommandList& other) {
  if (this != &other) {
    // Copied before the old commands go, so other may lie inside one of them.
    std::vector<MCommand> copy(other.begin(), other.end());
    m_own = std::move(copy);
    m_view = nullptr;
    m_viewSize = 0;
  }
  return *this;
}

CommandList& CommandList::operator=(CommandList&& other) noexcept {
  if (this != &other) {
    if (other.m_view)
      m_own.assign(other.begin(), other.end());
    else
      m_own = std::move(other.m_own);
    m_view = nullptr;
    m_viewSize = 0;
    other.clear();
  }
  return *this;
}

CommandList::~CommandList() = default;

void CommandList::Own() {
  if (!m_view) return;
  std::vector<MCommand> copy(m_view, m_view + m_viewSize);
  m_own = std::move(copy);
  m_view = nullptr;
  m_viewSize = 0;
}

void CommandList::push_back(MCommand cmd) {
  Own();
  m_own.push_back(std::move(cmd));
}

void CommandList::reserve(size_t n) {
  Own();
  m_own.reserve(n);
}

void CommandList::clear() {
  m_own.clear();
  m_view = nullptr;
  m_viewSize = 0;
}

void CommandList::View(MCommand* first, size_t count) {
  m_own.clear();
  // An empty run is stored as no view, so Own has nothing to copy.
  m_view = count ? first : nullptr;
  m_viewSize = count;
}

CommandBlock::CommandBlock(const CommandBlock& other) {
  // A block with an empty vector still has a value, and so does its copy.
  if (other.has_value()) {
    std::span<const MCommand> cmds = *other;
    m_bits = reinterpret_cast<uintptr_t>(new std::vector<MCommand>(cmds.begin(), cmds.end()));
  }
}

CommandBlock::CommandBlock(CommandBlock&& other) noexcept { *this = std::move(other); }

CommandBlock& CommandBlock::operator=(const CommandBlock& other) {
  if (this != &other) {
    // The full copy exists before the old block is released, so other may be nested in it.
    CommandBlock copy(other);
    *this = std::move(copy);
  }
  return *this;
}

CommandBlock& CommandBlock::operator=(CommandBlock&& other) noexcept {
  if (this != &other) {
    reset();
    if (other.FViewing()) {
      // After reset, Owned makes an empty vector, which receives a copy of the viewed command.
      Owned().push_back(*other.Viewed());
      other.m_bits = 0;
    } else {
      m_bits = std::exchange(other.m_bits, 0);
    }
  }
  return *this;
}

std::vector<MCommand>& CommandBlock::Owned() {
  if (FViewing()) {
    auto* own = new std::vector<MCommand>{*Viewed()};
    m_bits = reinterpret_cast<uintptr_t>(own);
  } else if (!m_bits) {
    m_bits = reinterpret_cast<uintptr_t>(new std::vector<MCommand>());
  }
  return *OwnedPtr();
}

void CommandBlock::reset() {
  // A viewed command belongs to its pool and is not deleted; with no block, this deletes null,
  // which does nothing.
  if (!FViewing()) delete OwnedPtr();
  m_bits = 0;
}

void CommandBlock::View(MCommand* cmd) {
  reset();
  // The lowest address bit marks a view, so commands and vectors must sit at even addresses.
  if (cmd) m_bits = reinterpret_cast<uintptr_t>(cmd) | VIEW_BIT;
}
