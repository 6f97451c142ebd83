#pragma once
// Lists of commands (included by MCommand.h, which defines their inline members). Commands read from a file live in their script's command pool, one array per
// script, so that reading a script allocates a few blocks in all rather than a few per state and
// per block; the lists of a state or a block then only view a run of that pool. Lists built by
// code (and every copy) own their commands.
//
// A viewed list belongs to the pool that holds its commands: a copy, or a viewed list moved
// elsewhere, takes its own copies of the commands, as the commands' argument chunks do.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

class MCommand;

// The commands of a state.
class CommandList {
 public:
  CommandList() = default;
  CommandList(const CommandList& other);
  CommandList(CommandList&& other) noexcept;
  CommandList& operator=(const CommandList& other);
  CommandList& operator=(CommandList&& other) noexcept;
  ~CommandList();

  // Defined after MCommand (MCommand.h), which they need whole.
  size_t size() const;
  bool empty() const { return size() == 0; }
  MCommand* begin();
  MCommand* end();
  const MCommand* begin() const;
  const MCommand* end() const;
  MCommand& operator[](size_t i);
  const MCommand& operator[](size_t i) const;

  // Adding makes the list own its commands (a viewed run is copied first).
  void push_back(MCommand cmd);
  void reserve(size_t n);
  void clear();

  // Views count commands from first, which live in a script's pool.
  void View(MCommand* first, size_t count);

 private:
  void Own();

  std::vector<MCommand> m_own;
  MCommand* m_view = nullptr;
  size_t m_viewSize = 0;
};

// The commands of one branch of an IF, QUEUE or ASIDE, a pointer's size in the many commands
// without one: none, a vector of its own, or one command in a script's pool (a block read from a
// file holds exactly one).
class CommandBlock {
 public:
  CommandBlock() = default;
  CommandBlock(const CommandBlock& other);
  CommandBlock(CommandBlock&& other) noexcept;
  CommandBlock& operator=(const CommandBlock& other);
  CommandBlock& operator=(CommandBlock&& other) noexcept;
  ~CommandBlock() { reset(); }

  bool has_value() const { return m_bits != 0; }
  explicit operator bool() const { return has_value(); }
  std::span<MCommand> operator*();
  std::span<const MCommand> operator*() const;

  // The block's own vector, made (empty) when there is no block; a viewed command is copied in.
  std::vector<MCommand>& Owned();
  void reset();
  // Views one command in a script's pool.
  void View(MCommand* cmd);

 private:
  static constexpr uintptr_t VIEW_BIT = 1;
  bool FViewing() const { return (m_bits & VIEW_BIT) != 0; }
  MCommand* Viewed() const { return reinterpret_cast<MCommand*>(m_bits & ~VIEW_BIT); }
  std::vector<MCommand>* OwnedPtr() const { return reinterpret_cast<std::vector<MCommand>*>(m_bits); }

  uintptr_t m_bits = 0;
};
