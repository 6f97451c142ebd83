#include "script/MCommand.h"

#include <array>
#include <unordered_map>

#include "data/MData.h"
#include "data/NumberText.h"
#include "script/MEvalContext.h"
#include "script/ScriptText.h"

namespace {

constexpr std::array<const char*, MCommand::OP_COUNT> kOpNames = {
#define MCOMMAND_NAME(name) #name,
    MCOMMAND_OPS(MCOMMAND_NAME)
#undef MCOMMAND_NAME
};

const std::unordered_map<std::string_view, MCommand::Op>& OpTable() {
  static const std::unordered_map<std::string_view, MCommand::Op> table = [] {
    std::unordered_map<std::string_view, MCommand::Op> t;
    for (size_t i = 0; i < kOpNames.size(); ++i) t.emplace(kOpNames[i], static_cast<MCommand::Op>(i));
    return t;
  }();
  return table;
}

// The op names in an open-addressed table under a short hash, for the lookup of every command
// read: the names are few and short, and most lookups hit.
class OpNameIndex {
 public:
  static constexpr size_t SLOTS = 512;
  static uint32_t Hash(std::string_view s) {
    uint32_t h = 2166136261u;
    for (char c : s) h = (h ^ static_cast<unsigned char>(c)) * 16777619u;
    return h;
  }
  OpNameIndex() {
    m_slots.fill(-1);
    for (size_t i = 0; i < kOpNames.size(); ++i) m_names[i] = kOpNames[i];
    for (size_t i = 0; i < kOpNames.size(); ++i) {
      size_t slot = Hash(kOpNames[i]) % SLOTS;
      while (m_slots[slot] >= 0) slot = (slot + 1) % SLOTS;
      m_slots[slot] = static_cast<int16_t>(i);
    }
  }
  // The op of an upper-case name, or -1.
  int Find(std::string_view name) const {
    for (size_t slot = Hash(name) % SLOTS;; slot = (slot + 1) % SLOTS) {
      int i = m_slots[slot];
      if (i < 0) return -1;
      if (name == m_names[static_cast<size_t>(i)]) return i;
    }
  }

 private:
  std::array<int16_t, SLOTS> m_slots;
  // The names with their lengths, so that a probe compares without measuring them.
  std::array<std::string_view, MCommand::OP_COUNT> m_names;
};

const OpNameIndex& OpIndex() {
  static const OpNameIndex index;
  return index;
}

}  // namespace

MCommand::MCommand(Op op) : op(op) {}

MCommand::MCommand(Op op, const std::vector<std::string>& chunks) : op(op) {
  for (const std::string& chunk : chunks) AddArg(chunk);
}

MCommand::MCommand(std::string_view opName) : op(StringToOp(opName)) {}

MCommand::MCommand(std::string_view opName, const std::vector<std::string>& chunks) : op(StringToOp(opName)) {
  for (const std::string& chunk : chunks) AddArg(chunk);
}

MCommand::Op MCommand::StringToOp(std::string_view text) {
  const auto& table = OpTable();
  // The usual name: ASCII without escapes, upper-cased in place of a copy.
  auto visible = [](char c) { return c > ' ' && c < 0x7f; };
  std::string_view trimmed =
      !text.empty() && visible(text.front()) && visible(text.back()) ? text : NumberText::TrimWhite(text);
  constexpr size_t MAX_NAME = 32;
  if (trimmed.size() <= MAX_NAME && trimmed.find('\\') == std::string_view::npos) {
    char upper[MAX_NAME];
    bool ascii = true;
    for (size_t i = 0; i < trimmed.size() && ascii; ++i) {
      char c = trimmed[i];
      ascii = static_cast<unsigned char>(c) < 0x80;
      upper[i] = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    }
    if (ascii) {
      int found = OpIndex().Find(std::string_view(upper, trimmed.size()));
      if (found >= 0) return static_cast<Op>(found);
    }
  }
  std::string name = ScriptText::ToUpper(MData::TrimMore(text));
  auto it = table.find(name);
  if (it != table.end()) return it->second;
  bool allDigits = !name.empty();
  for (char c : name) allDigits = allDigits && c >= '0' && c <= '9';
  if (allDigits) {
    std::optional<int32_t> value = NumberText::ParseInt(name);
    if (value && *value >= 0 && *value <= 255) return static_cast<Op>(*value);
  }
  return INVALID;
}

std::string MCommand::OpName(Op op) {
  if (op < OP_COUNT) return kOpNames[op];
  return ScriptText::FormatInt(op);
}

void MCommand::AddArg(std::string_view text) {
  AddArgTo(m_aryStrArg, text);
  m_compiled.reset();
}

void MCommand::AddArgTo(MCommandChunks& chunks, std::string_view text) {
  // Without a backslash there is no escape to resolve: the trimmed text goes in as it is.
  if (text.find('\\') == std::string_view::npos)
    chunks.push_back(NumberText::TrimWhite(text));
  else
    chunks.push_back(MData::TrimMore(text));
}

void MCommand::AddCommand(MCommand cmd) {
  if (!m_aryCmdBlock) m_aryCmdBlock.emplace();
  m_aryCmdBlock->push_back(std::move(cmd));
}

void MCommand::AddCommandElse(MCommand cmd) {
  if (!m_aryCmdElseBlock) m_aryCmdElseBlock.emplace();
  m_aryCmdElseBlock->push_back(std::move(cmd));
}

int MCommand::blockSize() const { return m_aryCmdBlock ? static_cast<int>(m_aryCmdBlock->size()) : 0; }

MCommand* MCommand::CmdBlock(int index) {
  if (index < 0 || index >= blockSize()) {
    MEvalContext::LogErrorStatic("tried to get block-command " + ScriptText::FormatInt(index) + ", this command has " +
                                 ScriptText::FormatInt(blockSize()));
    return nullptr;
  }
  return &(*m_aryCmdBlock)[static_cast<size_t>(index)];
}

std::optional<std::string> MCommand::argChunk() const {
  if (m_aryStrArg.empty()) return std::nullopt;
  return std::string(m_aryStrArg.front());
}

void MCommand::ClearArgs() {
  m_aryStrArg.clear();
  m_compiled.reset();
  m_fSplitKept = false;
  UnresolveArgs();
}

void MCommand::Clear() {
  op = NOP;
  m_aryCmdBlock.reset();
  m_aryCmdElseBlock.reset();
  isQueuified = false;
  ClearArgs();
}

std::string MCommand::OpString() const {
  std::string out = OpName(op);
  if (!m_aryStrArg.empty()) {
    out += "(";
    out += m_aryStrArg.front();
    out += ")";
    for (size_t i = 1; i < m_aryStrArg.size(); ++i) {
      out += " ";
      out += m_aryStrArg[i];
    }
  }
  return out;
}

std::string MCommand::ToString() const {
  std::string out = OpString();
  if (m_aryCmdBlock && !m_aryCmdBlock->empty()) {
    out += "{";
    for (const MCommand& cmd : *m_aryCmdBlock) out += " " + cmd.ToString();
    out += " }";
  }
  if (m_aryCmdElseBlock && !m_aryCmdElseBlock->empty()) {
    out += " else { ";
    for (const MCommand& cmd : *m_aryCmdElseBlock) out += " " + cmd.ToString();
    out += " }";
  }
  return out;
}

std::string MCommand::DumpIndented(const std::string& indent) const {
  std::string out = indent + OpString() + "\n";
  if (m_aryCmdBlock)
    for (const MCommand& cmd : *m_aryCmdBlock) out += cmd.DumpIndented(indent + "\t");
  if (m_aryCmdElseBlock) {
    out += indent + "else\n";
    for (const MCommand& cmd : *m_aryCmdElseBlock) out += cmd.DumpIndented(indent + "\t");
  }
  return out;
}
