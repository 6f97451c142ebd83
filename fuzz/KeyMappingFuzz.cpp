// Key mappings: the text read as a mapping, written back and read again, and as a player's
// mapping in the permanent flags beside the data's.

#include "ModelData.h"
#include "data/keys/MKeyMapping.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::LoadModel();
  const std::string text(fuzz::Text(data, size));
  KeyMapping mapping;
  if (MKeyMapping::FTryParseKeymapping(text, mapping)) {
    KeyMapping back;
    // What was read is written and read back; only that it survives matters here.
    (void)MKeyMapping::FTryParseKeymapping(MKeyMapping::StrFromKeymapping(mapping.name, mapping.keys), back);
  }
  MPlayer::instance().permaflags->SetString("keymap_fuzz", text);
  MKeyMapping::Reset();
  std::string used;
  for (const std::string& name : MKeyMapping::names()) MKeyMapping::KeymapFindOrGetDefault(name, used);
  MPlayer::instance().permaflags->RemoveKey("keymap_fuzz");
  return 0;
}
