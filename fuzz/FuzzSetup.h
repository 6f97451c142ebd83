#pragma once
// What every fuzz target shares: a headless, self-contained game model (a user data folder of
// its own that is removed at exit), the resets that keep one input from leaking into the next,
// and small readers of the fuzzer's bytes.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "data/player/MPlayer.h"
#include "data/store/ModelManager.h"
#include "data/saves/SavedGame.h"
#include "data/player/Store.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/platform/UserDataFolder.h"
#include "script/MCommandText.h"
#include "script/MEvalContext.h"
#include "script/ScriptContext.h"
#include "script/ScriptLanguage.h"

namespace fuzz {

// Sets up once: headless drivers, a private user data folder, a quiet log, the script language.
inline void Init() {
  static bool done = false;
  if (done) return;
  done = true;
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  static std::string folder = [] {
    std::string pattern = (std::filesystem::temp_directory_path() / "gulch_fuzz_XXXXXX").string();
    const char* made = mkdtemp(pattern.data());
    return std::string(made ? made : "");
  }();
  if (folder.empty()) std::abort();
  std::atexit([] {
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  });
  engine::UserDataFolder::SetOverride(folder);
  engine::Log::SetSink([](engine::LogLevel, std::string_view) {});
  static ScriptLanguage s_language;  // the records read and expand their scripts through it
  ScriptServices::Set(&s_language);
  SavedGame::EnsureProperSavePath();
}

// Forgets the records, the player and every script-side static, as a new game would.
inline void ResetModel() {
  MEvalContext::ResetStatics();
  ScriptContext::ResetStatics();
  MCommandText::Reset();
  Store::ResetCurrent();
  MPlayer::ResetInstance();
  ModelManager::ResetInstance();
  engine::Random::Reset();
}

inline std::string_view Text(const uint8_t* data, size_t size) {
  return std::string_view(reinterpret_cast<const char*>(data), size);
}

// Reads the fuzzer's bytes front to back; past the end every read gives 0.
class Bytes {
 public:
  Bytes(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
  bool empty() const { return m_pos >= m_size; }
  uint8_t Next() { return m_pos < m_size ? m_data[m_pos++] : 0; }
  // Up to max raw bytes as text.
  std::string Chunk(size_t max) {
    size_t n = std::min<size_t>(Next() % (max + 1), m_size - std::min(m_pos, m_size));
    std::string out(reinterpret_cast<const char*>(m_data + m_pos), n);
    m_pos += n;
    return out;
  }

 private:
  const uint8_t* m_data;
  size_t m_size;
  size_t m_pos = 0;
};

}  // namespace fuzz
