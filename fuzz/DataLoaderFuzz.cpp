// The game-data loader: a data file through the record store, then the store cleared as every
// later load does. A file the loader rejects throws DataParseError, which the game reports; any
// other exception is a finding.

#include "FuzzSetup.h"
#include "data/store/DataJson.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Init();
  fuzz::ResetModel();
  try {
    ModelManager::Instance().Parse(fuzz::Text(data, size), true);
  } catch (const DataParseError&) {
  }
  ModelManager::Instance().Clear();
  return 0;
}
