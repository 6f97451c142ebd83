// Expression evaluation over a player with flags, items, effects and skills.

#include "ModelData.h"
#include "script/MExpression.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::LoadModel();
  MEvalContextPusher pusher(&MPlayer::instance());
  MExpression::Evaluate(std::string(fuzz::Text(data, size)));
  return 0;
}
