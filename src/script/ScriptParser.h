#pragma once
// Reads the "scripts" section of a game-data file into script records.
//
// Each member is a script: its array members are the states (in file order; the first is the
// entry state), its scalar members the record's values. A state is a list of commands, each an
// array of the op name and its argument chunks. IF takes the next command as its block and,
// after an ELSE, the one after that as its else-block; QUEUE and ASIDE take the next command.

#include <functional>
#include <memory>
#include <string_view>

#include "data/store/JsonFwd.h"

#include "script/MScript.h"

class ScriptParser {
 public:
  // An IF, QUEUE or ASIDE still waiting for its blocks while a state is read.
  struct ScriptParseContext {
    MCommand* cmd = nullptr;  // none when the block is nested too deep and dropped
    bool haveThen = false;
    bool haveElse = false;
    MCommand::Op op = MCommand::NOP;
    int depth = 0;  // how many blocks enclose the command
  };

  // The deepest block nesting a state keeps.
  static constexpr int MAX_BLOCK_DEPTH = 100;

  using StoreScript = std::function<void(std::shared_ptr<MScript>)>;
  // The same, told the section's next key too (empty after the last).
  using StoreScriptAhead = std::function<void(std::shared_ptr<MScript>, std::string_view nextKey)>;

  // Reads every script of the section, in order, and hands each finished one to store (which
  // applies the record store's overwrite rule). A section that is not an object reads nothing.
  static void ParseScripts(simdjson::dom::element section, const StoreScript& store);
  static void ParseScripts(simdjson::dom::element section, const StoreScriptAhead& store);
  // One script from its definition; none when the value is not an object. Its longer argument
  // texts go to text (a new store when none is given), which the script then holds.
  static std::shared_ptr<MScript> ParseScript(std::string_view name, simdjson::dom::element value,
                                              std::shared_ptr<ChunkTextStore> text = nullptr);
  // The free places of a script's command pool while it is read: a state's commands are placed
  // in a row from the front, the commands of blocks one by one from the back.
  struct CommandPlaces {
    MCommand* front = nullptr;
    MCommand* back = nullptr;
  };
  // Fills a state from its list of command entries, in the places of its script's pool, with the
  // longer argument texts in text (which must outlive the state); gives how many commands were
  // dropped for nesting deeper than MAX_BLOCK_DEPTH.
  static int ParseState(MScript::State& state, simdjson::dom::array entries, ChunkTextStore* text,
                        CommandPlaces& places);

  // The chunk text of an argument element; none for null, objects and arrays.
  static std::optional<std::string> ChunkFromJson(simdjson::dom::element element);
};
