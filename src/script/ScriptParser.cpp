#include "script/ScriptParser.h"

#include <simdjson.h>
#include <deque>
#include <vector>

#include "data/text/NumberText.h"
#include "engine/Log.h"

namespace {

bool FOpensBlock(MCommand::Op op) { return op == MCommand::IF || op == MCommand::QUEUE || op == MCommand::ASIDE; }

// Buffers the reader reuses from command to command and state to state, so that reading a
// command allocates only what the command keeps.
struct ReadBuffers {
  std::vector<ScriptParser::ScriptParseContext> stack;
  // A command's argument texts: views into the file's strings, or into texts made here (numbers,
  // resolved escapes), which stay where they are while more are added.
  std::vector<std::string_view> pieces;
  std::deque<std::string> made;
  // A script's scalar members, before they go into its record.
  std::vector<std::pair<std::string_view, std::string>> scalars;
};
thread_local ReadBuffers t_buffers;

// The text of a scalar record value: strings as they are, numbers in general form, booleans
// "True"/"False"; none for anything else.
std::optional<std::string> ScalarFromJson(simdjson::dom::element element) {
  switch (element.type()) {
    case simdjson::dom::element_type::STRING:
      return std::string(std::string_view(element.get_string().value_unsafe()));
    case simdjson::dom::element_type::INT64:
      return NumberText::FormatFloat(static_cast<float>(element.get_int64().value_unsafe()));
    case simdjson::dom::element_type::UINT64:
      return NumberText::FormatFloat(static_cast<float>(element.get_uint64().value_unsafe()));
    case simdjson::dom::element_type::DOUBLE:
      return NumberText::FormatFloat(static_cast<float>(element.get_double().value_unsafe()));
    case simdjson::dom::element_type::BOOL:
      return std::string(element.get_bool().value_unsafe() ? "True" : "False");
    default:
      return std::nullopt;
  }
}

}  // namespace

std::optional<std::string> ScriptParser::ChunkFromJson(simdjson::dom::element element) {
  if (element.type() == simdjson::dom::element_type::BOOL) return std::string(element.get_bool().value_unsafe() ? "1" : "0");
  return ScalarFromJson(element);
}

void ScriptParser::ParseScripts(simdjson::dom::element section, const StoreScript& store) {
  ParseScripts(section, [&store](std::shared_ptr<MScript> script, std::string_view) { store(std::move(script)); });
}

void ScriptParser::ParseScripts(simdjson::dom::element section, const StoreScriptAhead& store) {
  simdjson::dom::object object;
  if (section.get_object().get(object) != simdjson::SUCCESS) return;
  auto text = std::make_shared<ChunkTextStore>();
  const auto end = object.end();
  for (auto it = object.begin(); it != end;) {
    const auto field = *it;
    const std::string_view nextKey = ++it != end ? it.key() : std::string_view();
    std::shared_ptr<MScript> script = ParseScript(field.key, field.value, text);
    if (script) store(std::move(script), nextKey);
  }
}

std::shared_ptr<MScript> ScriptParser::ParseScript(std::string_view name, simdjson::dom::element value,
                                                   std::shared_ptr<ChunkTextStore> text) {
  simdjson::dom::object object;
  if (value.get_object().get(object) != simdjson::SUCCESS) return nullptr;
  // One pass takes the record's values and counts the states and their entries.
  size_t cStates = 0;
  size_t cEntries = 0;
  std::vector<std::pair<std::string_view, std::string>>& scalars = t_buffers.scalars;
  scalars.clear();
  for (auto field : object) {
    simdjson::dom::array entries;
    if (field.value.get_array().get(entries) == simdjson::SUCCESS) {
      ++cStates;
      cEntries += entries.size();
    } else if (std::optional<std::string> text = ScalarFromJson(field.value)) {
      scalars.emplace_back(field.key, std::move(*text));
    }
  }
  StringMap values;
  values.reserve(scalars.size() + 1);  // and the "id" the record adds
  for (auto& [key, text] : scalars) values.Set(key, std::move(text));
  auto script = std::make_shared<MScript>(std::string(name), std::move(values));
  script->chunkText = text ? std::move(text) : std::make_shared<ChunkTextStore>();
  // Every command the script keeps comes from one entry, so the pool has room for all of them:
  // each state's commands are placed in a row from the front, blocks from the back.
  script->ReserveForReading(cStates, cEntries);
  CommandPlaces places{script->CommandPool(), script->CommandPool() + cEntries};
  for (auto field : object) {
    simdjson::dom::array entries;
    if (field.value.get_array().get(entries) != simdjson::SUCCESS) continue;
    if (int dropped = ParseState(*script->NewState(field.key), entries, script->chunkText.get(), places);
        dropped > 0)
      engine::Log::Error("Script [" + std::string(name) + "] state [" + std::string(field.key) + "]: blocks nest deeper than " +
                         std::to_string(MAX_BLOCK_DEPTH) + "; " + std::to_string(dropped) +
                         " commands inside them are dropped");
  }
  return script;
}

int ScriptParser::ParseState(MScript::State& state, simdjson::dom::array entries, ChunkTextStore* text,
                             CommandPlaces& places) {
  MCommand* const first = places.front;
  std::vector<ScriptParseContext>& stack = t_buffers.stack;
  stack.clear();
  std::vector<std::string_view>& pieces = t_buffers.pieces;
  std::deque<std::string>& made = t_buffers.made;
  std::string escaped;  // an argument with its escapes resolved, before it moves into made
  int dropped = 0;
  for (simdjson::dom::element entry : entries) {
    simdjson::dom::array parts;
    if (entry.get_array().get(parts) != simdjson::SUCCESS || parts.size() == 0) continue;
    std::string_view opName;
    if (parts.at(0).get_string().get(opName) != simdjson::SUCCESS || opName.empty()) break;

    // Where the command goes is known from its op alone: in the state's row, or as the one
    // command of the block of the command still open. depth counts the blocks that enclose it; a
    // block deeper than the limit is dropped with all it holds (its context keeps no command but
    // still takes its blocks), so that running and destroying a script never recurse deeper than
    // the limit.
    const MCommand::Op op = MCommand::StringToOp(opName);
    CommandBlock* block = nullptr;
    bool keep = true;
    int depth = 0;
    if (!stack.empty()) {
      ScriptParseContext top = stack.back();
      stack.pop_back();
      const bool keepBlock = top.cmd && top.depth < MAX_BLOCK_DEPTH;
      if (top.op == MCommand::IF) {
        if (op == MCommand::ELSE) {
          top.haveElse = true;
          stack.push_back(top);
          continue;
        }
        if (top.haveElse) {
          depth = top.depth + 1;
          keep = keepBlock;
          if (keep) block = &top.cmd->m_aryCmdElseBlock;
        } else if (!top.haveThen) {
          depth = top.depth + 1;
          keep = keepBlock;
          if (keep) block = &top.cmd->m_aryCmdBlock;
          top.haveThen = true;
          stack.push_back(top);
        }
      } else {
        depth = top.depth + 1;
        keep = keepBlock;
        if (keep) block = &top.cmd->m_aryCmdBlock;
      }
    }
    MCommand* placed = nullptr;
    if (keep) {
      placed = block ? --places.back : places.front++;
      placed->op = op;
      if (block) block->View(placed);
      // The chunks are written once, into the command or the store.
      pieces.clear();
      if (!made.empty()) made.clear();
      bool firstPart = true;
      for (simdjson::dom::element part : parts) {
        if (firstPart) {
          firstPart = false;
          continue;
        }
        std::string_view chunk;
        if (part.get_string().get(chunk) != simdjson::SUCCESS) {
          std::optional<std::string> scalar = ChunkFromJson(part);
          if (!scalar) continue;
          chunk = made.emplace_back(std::move(*scalar));
        }
        std::string_view arg = MCommand::ArgText(chunk, escaped);
        if (!escaped.empty()) {
          arg = made.emplace_back(std::move(escaped));
          escaped.clear();
        }
        pieces.push_back(arg);
      }
      placed->m_aryStrArg.AssignPieces(pieces, *text);
    } else {
      ++dropped;
    }
    if (FOpensBlock(op)) stack.push_back(ScriptParseContext{placed, false, false, op, depth});
  }
  state.commands.View(first, static_cast<size_t>(places.front - first));
  return dropped;
}
