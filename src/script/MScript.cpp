#include "script/MScript.h"

#include "script/ScriptText.h"

void MScript::State::Clear() {
  for (MCommand& cmd : commands) cmd.Clear();
  commands.clear();
}

void MScript::State::Execute(const MCommand::Callback* callback) {
  for (MCommand& cmd : commands)
    if (!cmd.Execute(callback)) return;
}

MScript::MScript(std::string name, StringMap values) : MData(SCRIPT, std::move(name), std::move(values)) {}

void MScript::ReserveForReading(size_t cStates, size_t cCommands) {
  if (!states.empty() || m_pool) return;  // only for a new script: views of a pool must not move
  m_stateArray = std::make_unique<State[]>(cStates);
  m_cStateArray = cStates;
  states.reserve(cStates);
  if (cCommands > 0) m_pool = std::make_unique<MCommand[]>(cCommands);
}

MScript::State* MScript::NewState(std::string_view name) {
  State* state = nullptr;
  if (State** existing = states.Find(name)) {
    state = *existing;
    state->Clear();
  } else {
    if (m_cStateArrayUsed < m_cStateArray) {
      state = &m_stateArray[m_cStateArrayUsed++];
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
  states.clear();
  firstState = nullptr;
  m_extraStates.clear();
  m_stateArray.reset();
  m_cStateArray = m_cStateArrayUsed = 0;
  m_pool.reset();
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
