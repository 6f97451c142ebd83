// The save reader: the text as a character's save file, loaded through the save system, and as a
// permanent-flags file. A player that a save restores must restore again from its own save form.

#include <cstdio>
#include <fstream>

#include "FuzzSetup.h"
#include "data/saves/SaveJson.h"
#include "engine/platform/FileSystem.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Init();
  fuzz::ResetModel();
  ModelManager::Instance().Parse(R"({"items": {"hat": {"name": "Hat"}, "beans": {"name": "Beans", "stackable": 1}}})", true);
  const std::string text(fuzz::Text(data, size));
  const std::string path = SavedGame::StrSavePathFromSaveid("save-fuzz-1");
  engine::FileSystem& fs = engine::FileSystem::Instance();
  {
    // Written without the save system's flush to the disk, which would slow every run down.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    if (!out) std::abort();
  }
  if (SavedGame::LoadFileNoTeleport("save-fuzz-1")) {
    SaveJson::Json again = MPlayer::instance().Serialize();
    std::string error;
    if (!MPlayer::instance().Deserialize(again, &error)) {
      std::fprintf(stderr, "A loaded save does not load again: %s\n", error.c_str());
      std::abort();
    }
  }
  std::vector<std::string> names;
  // Clearing the folder for the next input: a file that stays only makes that input load it.
  if (fs.List(SavedGame::strSavePath(), "save-fuzz-1*", names))
    for (const std::string& name : names) (void)fs.Remove(SavedGame::strSavePath() + "/" + name);

  std::string error;
  if (std::optional<SaveJson::Json> json = SaveJson::Parse(text, error); json && json->is_object()) {
    MPlayer::instance().DeserializePermaflags(*json);
    SavedGame::MergePermaflags(*MPlayer::instance().permaflags, SaveJson::MapFromObject(*json));
    MPlayer::instance().SerializePermaflags();
  }
  return 0;
}
