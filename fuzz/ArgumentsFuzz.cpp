// Command arguments: the first byte picks the op, the rest are its chunks (one per line), read
// through every argument reader and frozen for the command queue.

#include "ModelData.h"
#include "script/MCommand.h"
#include "script/ScriptContext.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  fuzz::LoadModel();
  auto context = std::make_shared<MEvalContext>(&MPlayer::instance());
  ScriptContext::EnsureContextNamespaces(*context, nullptr, nullptr);
  MEvalContextPusher pusher(context);

  const auto op = static_cast<MCommand::Op>(data[0] % MCommand::OP_COUNT);
  std::vector<std::string> chunks;
  std::string_view rest = fuzz::Text(data + 1, size - 1);
  while (!rest.empty() && chunks.size() < 8) {
    size_t line = rest.find('\n');
    chunks.emplace_back(rest.substr(0, line));
    rest = line == std::string_view::npos ? std::string_view() : rest.substr(line + 1);
  }
  MCommand cmd(op, chunks);
  const int count = std::min(cmd.argCount(), 12);
  for (int i = 0; i <= count; ++i) {
    cmd.StrArg(i);
    cmd.StrArgRaw(i);
    cmd.NArg(i);
    cmd.GArg(i);
    cmd.DtArg(i);
    cmd.StrArgRest(i);
    cmd.StrArgRestSay(i);
    std::optional<std::string> part;
    engine::Vec3 offset;
    (void)cmd.FTryParsePartAndOffset(i, part, offset);  // only that it survives matters
  }
  cmd.StrArgSay();
  MCommand queued = cmd.CmdQueuify();
  queued.StrArgRest(0);
  cmd.UnresolveArgs();
  cmd.ToString();
  return 0;
}
