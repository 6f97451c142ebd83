// The script parser: one script definition (an object of states and values), parsed, dumped and
// destroyed.

#include <simdjson.h>

#include "FuzzSetup.h"
#include "script/ScriptParser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Init();
  simdjson::dom::parser parser;
  simdjson::padded_string text(reinterpret_cast<const char*>(data), size);
  simdjson::dom::element root;
  if (parser.parse(text).get(root) != simdjson::SUCCESS) return 0;
  std::shared_ptr<MScript> script = ScriptParser::ParseScript("fuzz", root);
  if (script) {
    script->Dump();
    script->DumpBrief();
  }
  return 0;
}
