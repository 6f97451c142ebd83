#pragma once
// A script: a record with named states, each an ordered list of commands. The entry state is the
// first state the script got.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "data/records/MData.h"
#include "data/util/OrderedMap.h"
#include "script/MCommand.h"

class MScript : public MData {
 public:
  class State {
   public:
    std::string id;
    CommandList commands;

    State() = default;
    explicit State(std::string_view id) : id(id) {}
    void AddCommand(MCommand cmd) { commands.push_back(std::move(cmd)); }
    void Clear();
    // Runs the commands in order and stops at the first that returns false.
    void Execute(const MCommand::Callback* callback);
  };

  // The longer argument texts of the commands read from a file, shared by the scripts of one load.
  std::shared_ptr<ChunkTextStore> chunkText;
  // States by name, in the order they were added. A state stays where it is while states are
  // added, so that firstState and callers' pointers stay valid.
  OrderedMap<State*> states;
  State* firstState = nullptr;

  MScript(std::string name, StringMap values = {});
  // Room for a new script read from a file: its states in one array, and one pool that the
  // reader places all its commands in (the states' commands and their blocks view runs of it),
  // both in chunkText's storage (made when the script has none).
  void ReserveForReading(size_t cStates, size_t cCommands);
  MCommand* CommandPool() { return m_read.Commands(); }

  // A new empty state under the name; an existing one of that name is emptied and reused in place.
  State* NewState(std::string_view name);
  State* StateForName(const std::string& name);
  bool FHasState(const std::string& name) const;

  void Clear() override;
  std::string Dump() override;
  std::string DumpBrief();

  std::string GetCanonicalName() { return name(); }
  static std::string GetCanonicalName(const std::string& id, const std::string& fallback);

 private:
  std::string DumpStates(bool brief);

  // The states and the command pool of a script read from a file, in one block of its load's
  // store (chunkText, which the script holds and which outlives this).
  class ReadStorage {
   public:
    ReadStorage() = default;
    ReadStorage(size_t cStates, size_t cCommands, ChunkTextStore& store);
    ReadStorage(ReadStorage&& other) noexcept { *this = std::move(other); }
    ReadStorage& operator=(ReadStorage&& other) noexcept;
    ~ReadStorage() { Free(); }
    State* States() const { return reinterpret_cast<State*>(m_block); }
    MCommand* Commands() const { return m_cCommands ? reinterpret_cast<MCommand*>(m_block + CommandsOffset()) : nullptr; }
    size_t cStates() const { return m_cStates; }
    bool empty() const { return m_block == nullptr; }

   private:
    size_t CommandsOffset() const;
    void Free();
    std::byte* m_block = nullptr;
    size_t m_cStates = 0;
    size_t m_cCommands = 0;
  };
  ReadStorage m_read;
  size_t m_cReadStatesUsed = 0;
  // States added beyond the array.
  std::vector<std::unique_ptr<State>> m_extraStates;
};
