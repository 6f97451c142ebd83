#include "script/MCommand.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <unordered_map>

#include "data/records/MData.h"
#include "data/text/NumberText.h"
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

// The op names in an open-addressed table, each name (at most 23 bytes) held with its length in
// three words, so that a lookup of a name read from a file hashes and compares a few words and
// calls nothing.
class OpNameIndex {
 public:
  static constexpr size_t SLOTS = 512;
  static constexpr size_t MAX_NAME = 23;
  struct Key {
    uint64_t w[3] = {0, 0, 0};
    bool operator==(const Key&) const = default;
  };
  // The key of a name upper-cased; false when the name is longer than MAX_NAME or not ASCII.
  // The name is read straight into three words (whole-word loads: bytes stored one by one and read
  // back as a word would stall), and each word is upper-cased at once: a byte from 'a' to 'z'
  // loses its 0x20 bit.
  static bool FMakeKey(std::string_view name, Key& key) {
    if (name.size() > MAX_NAME) return false;
    constexpr uint64_t ONES = 0x0101010101010101ull;
    constexpr uint64_t HIGH = 0x8080808080808080ull;
    uint64_t any = 0;
    for (size_t word = 0; word < 3; ++word) {
      const size_t from = std::min(name.size(), word * 8);
      const uint64_t w = LoadUpTo8(name.data() + from, std::min<size_t>(8, name.size() - from));
      any |= w;
      const uint64_t low7 = w & ~HIGH;
      const uint64_t atLeastA = low7 + (0x80 - 'a') * ONES;    // high bit set where the byte >= 'a'
      const uint64_t aboveZ = low7 + (0x80 - 'z' - 1) * ONES;  // high bit set where the byte > 'z'
      const uint64_t lower = atLeastA & ~aboveZ & ~w & HIGH;
      key.w[word] = w ^ (lower >> 2);
    }
    if (any & HIGH) return false;
    key.w[2] |= static_cast<uint64_t>(name.size()) << 56;
    return true;
  }
  // The n (at most 8) bytes at p as the low bytes of a word, the rest zero: two overlapping loads.
  static uint64_t LoadUpTo8(const char* p, size_t n) {
    static_assert(std::endian::native == std::endian::little);
    if (n >= 8) {
      uint64_t w;
      std::memcpy(&w, p, 8);
      return w;
    }
    if (n >= 4) {
      uint32_t lo, hi;
      std::memcpy(&lo, p, 4);
      std::memcpy(&hi, p + n - 4, 4);
      return lo | (static_cast<uint64_t>(hi) << ((n - 4) * 8));
    }
    if (n == 0) return 0;
    const auto byte = [p](size_t i) { return static_cast<uint64_t>(static_cast<unsigned char>(p[i])); };
    return byte(0) | (byte(n / 2) << (n / 2 * 8)) | (byte(n - 1) << ((n - 1) * 8));
  }
  static size_t Hash(const Key& key) {
    uint64_t h = (key.w[0] * 0x9E3779B97F4A7C15ull) ^ (key.w[1] * 0xC2B2AE3D27D4EB4Full) ^ (key.w[2] * 0x165667B19E3779F9ull);
    return static_cast<size_t>((h ^ (h >> 29)) % SLOTS);
  }
  OpNameIndex() {
    m_slots.fill(-1);
    for (size_t i = 0; i < kOpNames.size(); ++i) {
      Key key;
      if (!FMakeKey(kOpNames[i], key)) continue;  // every name fits; a longer one is found the slow way
      m_keys[i] = key;
      size_t slot = Hash(key);
      while (m_slots[slot] >= 0) slot = (slot + 1) % SLOTS;
      m_slots[slot] = static_cast<int16_t>(i);
    }
  }
  // The op of a key, or -1.
  int Find(const Key& key) const {
    for (size_t slot = Hash(key);; slot = (slot + 1) % SLOTS) {
      int i = m_slots[slot];
      if (i < 0) return -1;
      if (m_keys[static_cast<size_t>(i)] == key) return i;
    }
  }

 private:
  std::array<int16_t, SLOTS> m_slots;
  std::array<Key, MCommand::OP_COUNT> m_keys;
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
  // The usual name: ASCII without escapes, upper-cased into a key in place of a copy. No op name
  // holds a backslash, so a name with an escape never matches here and is read the slow way.
  auto visible = [](char c) { return c > ' ' && c < 0x7f; };
  std::string_view trimmed =
      !text.empty() && visible(text.front()) && visible(text.back()) ? text : NumberText::TrimWhite(text);
  OpNameIndex::Key key;
  if (OpNameIndex::FMakeKey(trimmed, key)) {
    int found = OpIndex().Find(key);
    if (found >= 0) return static_cast<Op>(found);
  }
  const auto& table = OpTable();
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
  std::string escaped;
  m_aryStrArg.push_back(ArgText(text, escaped));
  if (m_run) m_run->compiled.reset();
}

std::string_view MCommand::ArgText(std::string_view text, std::string& escaped) {
  // Without a backslash there is no escape to resolve: the trimmed text goes in as it is.
  if (text.find('\\') == std::string_view::npos) return NumberText::TrimWhite(text);
  escaped = MData::TrimMore(text);
  return escaped;
}

void MCommand::AddCommand(MCommand cmd) {
  m_aryCmdBlock.Owned().push_back(std::move(cmd));
}

void MCommand::AddCommandElse(MCommand cmd) {
  m_aryCmdElseBlock.Owned().push_back(std::move(cmd));
}

int MCommand::blockSize() const { return static_cast<int>((*m_aryCmdBlock).size()); }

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
  if (m_run) {
    m_run->compiled.reset();
    m_run->fSplitKept = false;
  }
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
  if (m_aryCmdBlock && !(*m_aryCmdBlock).empty()) {
    out += "{";
    for (const MCommand& cmd : *m_aryCmdBlock) out += " " + cmd.ToString();
    out += " }";
  }
  if (m_aryCmdElseBlock && !(*m_aryCmdElseBlock).empty()) {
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
