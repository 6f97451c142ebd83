#include "script/ScriptParser.h"

#include <vector>

#include "data/NumberText.h"
#include "engine/Log.h"

namespace {

bool FOpensBlock(MCommand::Op op) { return op == MCommand::IF || op == MCommand::QUEUE || op == MCommand::ASIDE; }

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
  for (auto field : object) {
    std::unique_ptr<MScript> script = ParseScript(field.key, field.value);
    if (script) store(std::move(script));
  }
}

std::unique_ptr<MScript> ScriptParser::ParseScript(std::string_view name, simdjson::dom::element value) {
  simdjson::dom::object object;
  if (value.get_object().get(object) != simdjson::SUCCESS) return nullptr;
  StringMap values;
  for (auto field : object) {
    if (std::optional<std::string> text = ScalarFromJson(field.value)) values.Set(field.key, std::move(*text));
  }
  auto script = std::make_unique<MScript>(std::string(name), std::move(values));
  for (auto field : object) {
    simdjson::dom::array entries;
    if (field.value.get_array().get(entries) != simdjson::SUCCESS) continue;
    if (int dropped = ParseState(*script->NewState(std::string(field.key)), entries); dropped > 0)
      engine::Log::Error("Script [" + std::string(name) + "] state [" + std::string(field.key) + "]: blocks nest deeper than " +
                         std::to_string(MAX_BLOCK_DEPTH) + "; " + std::to_string(dropped) +
                         " commands inside them are dropped");
  }
  return script;
}

int ScriptParser::ParseState(MScript::State& state, simdjson::dom::array entries) {
  // A state never holds more commands than it has entries; reserving them keeps the addresses of
  // open commands in the state's list stable. Blocks hold exactly one command each, so
  // addresses inside blocks are stable too.
  state.commands.reserve(state.commands.size() + entries.size());
  std::vector<ScriptParseContext> stack;
  int dropped = 0;
  for (simdjson::dom::element entry : entries) {
    simdjson::dom::array parts;
    if (entry.get_array().get(parts) != simdjson::SUCCESS || parts.size() == 0) continue;
    std::string_view opName;
    if (parts.at(0).get_string().get(opName) != simdjson::SUCCESS || opName.empty()) break;

    MCommand cmd(opName);
    bool first = true;
    for (simdjson::dom::element part : parts) {
      if (first) {
        first = false;
        continue;
      }
      if (std::optional<std::string> chunk = ChunkFromJson(part)) cmd.AddArg(*chunk);
    }

    const MCommand::Op op = cmd.op;
    MCommand* placed = nullptr;
    // How many blocks enclose the command; a block deeper than the limit is dropped with all it
    // holds (its context keeps no command but still takes its blocks), so that running and
    // destroying a script never recurse deeper than the limit.
    int depth = 0;
    if (stack.empty()) {
      state.AddCommand(std::move(cmd));
      placed = &state.commands.back();
    } else {
      ScriptParseContext top = stack.back();
      stack.pop_back();
      const bool keep = top.cmd && top.depth < MAX_BLOCK_DEPTH;
      if (top.op == MCommand::IF) {
        if (op == MCommand::ELSE) {
          top.haveElse = true;
          stack.push_back(top);
          continue;
        }
        depth = top.depth + 1;
        if (top.haveElse) {
          if (keep) {
            top.cmd->AddCommandElse(std::move(cmd));
            placed = &top.cmd->m_aryCmdElseBlock->back();
          }
        } else if (top.haveThen) {
          depth = 0;
          state.AddCommand(std::move(cmd));
          placed = &state.commands.back();
        } else {
          if (keep) {
            top.cmd->AddCommand(std::move(cmd));
            placed = &top.cmd->m_aryCmdBlock->back();
          }
          top.haveThen = true;
          stack.push_back(top);
        }
      } else {
        depth = top.depth + 1;
        if (keep) {
          top.cmd->AddCommand(std::move(cmd));
          placed = &top.cmd->m_aryCmdBlock->back();
        }
      }
    }
    if (!placed) ++dropped;
    if (FOpensBlock(op)) stack.push_back(ScriptParseContext{placed, false, false, op, depth});
  }
  return dropped;
}
