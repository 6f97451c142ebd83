// Text substitution: bucket, property, state and pass-through tokens with their modifiers.

#include "ModelData.h"
#include "script/MCommand.h"
#include "script/ScriptContext.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::LoadModel();
  auto context = std::make_shared<MEvalContext>(&MPlayer::instance());
  ScriptContext::EnsureContextNamespaces(*context, nullptr, nullptr);
  MEvalContextPusher pusher(context);
  const std::string text(fuzz::Text(data, size));
  MCommand::MadlibString(text);
  MCommand::StrSay(text);
  return 0;
}
