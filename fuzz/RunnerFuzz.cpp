// Scripts through the runner. Random JSON rarely spells an op name, so the bytes are decoded into
// commands instead: per command a byte for the state it joins, one for the op, one for the number
// of arguments, and per argument either a token of the game's script vocabulary or a few raw
// bytes. The script then runs against the real records with the model-side commands, and the
// frames after it run what it queued or delayed.

#include <nlohmann/json.hpp>

#include "ModelData.h"
#include "app/ClockState.h"
#include "engine/Engine.h"
#include "engine/core/SceneGraph.h"
#include "script/MCommand.h"
#include "script/ScriptQueue.h"

namespace {

constexpr const char* TOKENS[] = {
    "start", "second", "fuzz", "other", "acquired", "hat", "beans", "sunburn", "moxie", "adjective", "names",
    "0", "1", "-1", "2", "1000", "1001", "2147483647", "-2147483648", "99999999999", "0.5",
    "flag", "gold", "name", "dialog_state.x", "dialog_state.sizeofrandom", "player.gold", "permaflags.seen",
    "dailyflags.met", "item:hat.name", "x < 3", "gold + 1", "gold * gold", "!flag", "flag == 1",
    "rand(1,6)", "hasitem(hat)", "hasflag(flag)", "countflags(f)", "matchstring(a,b)", "divisible(4,2)",
    "poprandom", "pickone(a,b,c)", "translate(pig,hello)", "@name@", "%adjective%", "$x$", "^^name^^",
    "@name|uppercase@", "%names|aan%", "eval(1+1)", "\\,", " ", "", "<p>", "store", "true", "yes",
};
constexpr size_t TOKEN_COUNT = sizeof(TOKENS) / sizeof(TOKENS[0]);
constexpr int MAX_COMMANDS = 64;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Init();
  fuzz::ResetModel();
  fuzz::Bytes bytes(data, size);
  nlohmann::json states = {{"start", nlohmann::json::array()}, {"second", nlohmann::json::array()}};
  for (int n = 0; n < MAX_COMMANDS && !bytes.empty(); ++n) {
    const char* state = bytes.Next() & 1 ? "second" : "start";
    const auto op = static_cast<MCommand::Op>(bytes.Next() % MCommand::OP_COUNT);
    const int argCount = bytes.Next() % 4;
    std::string args;
    for (int a = 0; a < argCount; ++a) {
      uint8_t pick = bytes.Next();
      if (a) args += ",";
      args += pick < 0xE0 ? std::string(TOKENS[pick % TOKEN_COUNT]) : bytes.Chunk(12);
    }
    nlohmann::json entry = nlohmann::json::array({MCommand::OpName(op)});
    if (argCount) entry.push_back(args);
    states[state].push_back(std::move(entry));
  }
  nlohmann::json document = nlohmann::json::parse(fuzz::MODEL_DATA);
  document["scripts"]["fuzz"] = std::move(states);
  ModelManager::Instance().Parse(document.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace), true);
  MPlayer::instance().SetInt("gold", 12);
  {
    ScriptContext ctx("fuzz", &MPlayer::instance(), nullptr, nullptr, false);
    ctx.Run();
  }
  ClockState::instance();
  static engine::FrameDriver driver;
  driver.Run(8, 0.05);
  ScriptQueue::ClearAllQueues();
  engine::SceneGraph::Reset();
  return 0;
}
