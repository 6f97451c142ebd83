#include "script/ScriptParser.h"

#include <simdjson.h>
#include <vector>

#include "data/NumberText.h"
#include "engine/Log.h"

namespace {

bool FOpensBlock(MCommand::Op op) { return op == MCommand::IF || op == MCommand::QUEUE || op == MCommand::ASIDE; }

// Buffers the reader reuses from command to command and state to state, so that reading a
// command allocates only what the command keeps.
struct ReadBuffers {
  std::vector<ScriptParser::ScriptParseContext> stack;
  MCommandChunks chunks;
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
  simdjson::dom::object object;
  if (section.get_object().get(object) != simdjson::SUCCESS) return;
  auto text = std::make_shared<ChunkTextStore>();
  for (auto field : object) {
    std::shared_ptr<MScript> script = ParseScript(field.key, field.value, text);
    if (script) store(std::move(script));
  }
}

std::shared_ptr<MScript> ScriptParser::ParseScript(std::string_view name, simdjson::dom::element value,
                                                   std::shared_ptr<ChunkTextStore> text) {
  simdjson::dom::object object;
  if (value.get_object().get(object) != simdjson::SUCCESS) return nullptr;
  size_t cStates = 0;
  for (auto field : object) cStates += field.value.is_array() ? 1 : 0;
  StringMap values;
  values.reserve(object.size() - cStates + 1);  // and the "id" the record adds
  for (auto field : object)
    if (std::optional<std::string> text = ScalarFromJson(field.value)) values.Set(field.key, std::move(*text));
  auto script = std::make_shared<MScript>(std::string(name), std::move(values));
  script->chunkText = text ? std::move(text) : std::make_shared<ChunkTextStore>();
  script->states.reserve(cStates);
  for (auto field : object) {
    simdjson::dom::array entries;
    if (field.value.get_array().get(entries) != simdjson::SUCCESS) continue;
    if (int dropped = ParseState(*script->NewState(std::string(field.key)), entries, script->chunkText.get()); dropped > 0)
      engine::Log::Error("Script [" + std::string(name) + "] state [" + std::string(field.key) + "]: blocks nest deeper than " +
                         std::to_string(MAX_BLOCK_DEPTH) + "; " + std::to_string(dropped) +
                         " commands inside them are dropped");
  }
  return script;
}

int ScriptParser::ParseState(MScript::State& state, simdjson::dom::array entries, ChunkTextStore* text) {
  // A state never holds more commands than it has entries; reserving them keeps the addresses of
  // open commands in the state's list stable. Blocks hold exactly one command each, so
  // addresses inside blocks are stable too.
  state.commands.reserve(state.commands.size() + entries.size());
  std::vector<ScriptParseContext>& stack = t_buffers.stack;
  stack.clear();
  MCommandChunks& chunks = t_buffers.chunks;
  int dropped = 0;
  for (simdjson::dom::element entry : entries) {
    simdjson::dom::array parts;
    if (entry.get_array().get(parts) != simdjson::SUCCESS || parts.size() == 0) continue;
    std::string_view opName;
    if (parts.at(0).get_string().get(opName) != simdjson::SUCCESS || opName.empty()) break;

    // Where the command goes is known from its op alone: it is made in place there. depth counts
    // the blocks that enclose it; a block deeper than the limit is dropped with all it holds (its
    // context keeps no command but still takes its blocks), so that running and destroying a
    // script never recurse deeper than the limit.
    const MCommand::Op op = MCommand::StringToOp(opName);
    std::vector<MCommand>* list = &state.commands;
    int depth = 0;
    if (!stack.empty()) {
      ScriptParseContext top = stack.back();
      stack.pop_back();
      const bool keep = top.cmd && top.depth < MAX_BLOCK_DEPTH;
      if (top.op == MCommand::IF) {
        if (op == MCommand::ELSE) {
          top.haveElse = true;
          stack.push_back(top);
          continue;
        }
        if (top.haveElse) {
          depth = top.depth + 1;
          list = nullptr;
          if (keep) {
            if (!top.cmd->m_aryCmdElseBlock) top.cmd->m_aryCmdElseBlock.emplace();
            list = &*top.cmd->m_aryCmdElseBlock;
          }
        } else if (!top.haveThen) {
          depth = top.depth + 1;
          list = nullptr;
          if (keep) {
            if (!top.cmd->m_aryCmdBlock) top.cmd->m_aryCmdBlock.emplace();
            list = &*top.cmd->m_aryCmdBlock;
          }
          top.haveThen = true;
          stack.push_back(top);
        }
      } else {
        depth = top.depth + 1;
        list = nullptr;
        if (keep) {
          if (!top.cmd->m_aryCmdBlock) top.cmd->m_aryCmdBlock.emplace();
          list = &*top.cmd->m_aryCmdBlock;
        }
      }
    }
    MCommand* placed = nullptr;
    if (list) {
      placed = &list->emplace_back(op);
      // The chunks are made in the reused buffer, then put in the command (their text in the
      // store when it has one) with one copy.
      chunks.clear();
      bool first = true;
      for (simdjson::dom::element part : parts) {
        if (first) {
          first = false;
          continue;
        }
        std::string_view chunk;
        if (part.get_string().get(chunk) == simdjson::SUCCESS)
          MCommand::AddArgTo(chunks, chunk);
        else if (std::optional<std::string> scalar = ChunkFromJson(part))
          MCommand::AddArgTo(chunks, *scalar);
      }
      if (text)
        placed->m_aryStrArg.AssignFrom(chunks, *text);
      else
        placed->m_aryStrArg = chunks;
    } else {
      ++dropped;
    }
    if (FOpensBlock(op)) stack.push_back(ScriptParseContext{placed, false, false, op, depth});
  }
  return dropped;
}
