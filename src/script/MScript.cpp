/*
 * Holds a script's states and commands, and runs, finds and prints them. ReserveForReading lays
 * out one block for a script read from a file; NewState then hands out its states one by one and
 * turns to separately allocated ones when the block is used up. The states map and firstState only
 * point at these, so Clear empties them before it drops the storage.
 */
#include "script/MScript.h"

#include "script/ScriptText.h"

#include <cstddef>
#include <memory>
#include <utility>

void MScript::State::Clear() {
  for (MCommand& cmd : commands) cmd.Clear();
  commands.clear();
}

void MScript::State::Execute(const MCommand::Callback* callback) {
  for (MCommand& cmd : commands)
    if (!cmd.Execute(callback)) return;
}

MScript::MScript(std::string name, StringMap values) : MData(SCRIPT, std::move(name), std::move(values)) {}

static_assert(alignof(MScript::State) <= 16 && alignof(MCommand) <= 16);

MScript::ReadStorage::ReadStorage(size_t cStates, size_t cCommands, ChunkTextStore& store)
    : m_cStates(cStates), m_cCommands(cCommands) {
  if (cStates == 0 && cCommands == 0) return;
  constexpr size_t align = alignof(State) > alignof(MCommand) ? alignof(State) : alignof(MCommand);
  // The block holds the states, then any padding, then the commands, so it is aligned for the
  // stricter of the two types. CommandsOffset() already works here because the initialiser list
  // has set the counts.
  m_block = reinterpret_cast<std::byte*>(store.Allocate(CommandsOffset() + cCommands * sizeof(MCommand), align));
  std::uninitialized_default_construct_n(States(), cStates);
  if (cCommands) std::uninitialized_default_construct_n(Commands(), cCommands);
}

MScript::ReadStorage& MScript::ReadStorage::operator=(ReadStorage&& other) noexcept {
  if (this != &other) {
    Free();
    m_block = std::exchange(other.m_block, nullptr);
    m_cStates = std::exchange(other.m_cStates, 0);
    m_cCommands = std::exchange(other.m_cCommands, 0);
  }
  return *this;
}

size_t MScript::ReadStorage::CommandsOffset() const {
  const size_t align = alignof(MCommand);
  // Rounds the end of the states up to the next place where an MCommand may start. With 3 states
  // of 40 bytes and an alignment of 16, (120 + 15) / 16 * 16 gives 128.
  return (m_cStates * sizeof(State) + align - 1) / align * align;
}

void MScript::ReadStorage::Free() {
  if (!m_block) return;
  // The states view the commands: they go first. The memory goes with the store.
  std::destroy_n(States(), m_cStates);
  if (m_cCommands) std::destroy_n(Commands(), m_cCommands);
  m_block = nullptr;
  m_cStates = m_cCommands = 0;
}

void MScript::ReserveForReading(size_t cStates, size_t cCommands) {
  if (!states.empty() || !m_read.empty()) return;  // only for a new script: views of a pool must not move
  if (!chunkText) chunkText = std::make_shared<ChunkTextStore>();
  m_read = ReadStorage(cStates, cCommands, *chunkText);
  states.reserve(cStates);
}

MScript::State* MScript::NewState(std::string_view name) {
  State* state = nullptr;
  if (State** existing = states.Find(name)) {
    state = *existing;
    state->Clear();
  } else {
    if (m_cReadStatesUsed < m_read.cStates()) {
      state = &m_read.States()[m_cReadStatesUsed++];
      // States in the block were default-constructed, so the name has to be set here; an extra
      // state gets it from its constructor.
      state->id.assign(name);
    } else {
      state = m_extraStates.emplace_back(std::make_unique<State>(name)).get();
    }
    states.Set(name, state);
  }
  if (states.size() == 1) firstState = state;
  return state;
}

MScript::State* MScript::StateForName(const std::string& name) {
  State** found = states.Find(name);
  return found ? *found : nullptr;
}

bool MScript::FHasState(const std::string& name) const { return states.Contains(name); }

void MScript::Clear() {
  for (auto& [name, state] : states) state->Clear();
  // The map holds bare pointers, so it is emptied before the states it points at are destroyed.
  states.clear();
  firstState = nullptr;
  m_extraStates.clear();
  m_read = ReadStorage();
  m_cReadStatesUsed = 0;
  MData::Clear();
}

std::string MScript::GetCanonicalName(const std::string&, const std::string& fallback) { return fallback; }

std::string MScript::DumpStates(bool brief) {
  std::string out = MData::Dump();
  for (auto& [name, state] : states) {
    out += "\n\t(" + name;
    for (const MCommand& cmd : state->commands) {
      std::string text = cmd.ToString();
      if (brief && cmd.op == MCommand::SAY) {
        // Cut after 30 characters (code points, not bytes).
        size_t pos = 0;
        int count = 0;
        while (pos < text.size() && count < 30) {
          char32_t cp;
          pos += ScriptText::Decode(text, pos, cp);
          ++count;
        }
        // After 30 code points pos stands at the start of the 31st, so the cut can't split a
        // character. A text of 30 or fewer leaves pos at its end and stays whole.
        if (pos < text.size()) text = text.substr(0, pos) + "...\"";
      }
      out += "\n\t\t" + text;
    }
    out += "\n\t)";
  }
  return out;
}

std::string MScript::Dump() { return DumpStates(false); }
std::string MScript::DumpBrief() { return DumpStates(true); }
