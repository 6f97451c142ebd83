/*
 * Turns sound names into clips through two replaceable lookup functions and caches what they find.
 * SndForName cleans the name, tries the cache and then FindClip, stamping each hit with the
 * current checkpoint. Checkpoint drops entries whose stamp has grown too old, so the clip map and
 * the stamp map must keep the same keys.
 */
#include "app/SoundLoader.h"

#include <array>

#include "data/NumberText.h"

std::unique_ptr<SoundLoader> SoundLoader::s_soundloader;
std::function<SoundLoader::Clip(const std::string&)> SoundLoader::s_fnPackClip;
std::function<SoundLoader::Clip(const std::string&)> SoundLoader::s_fnResourceClip;

SoundLoader& SoundLoader::instance() {
  if (!s_soundloader) s_soundloader = std::make_unique<SoundLoader>();
  return *s_soundloader;
}

void SoundLoader::Reset() {
  s_soundloader.reset();
  s_fnPackClip = nullptr;
  s_fnResourceClip = nullptr;
}

SoundLoader::Clip SoundLoader::FindClip(const std::string& name) const {
  // Packs win over built-in resources, sounds over music, and .wav over the other formats.
  if (s_fnPackClip) {
    const std::array<std::string, 5> paths = {"sounds/" + name + ".wav", "sounds/" + name + ".ogg",
                                              "music/" + name + ".wav", "music/" + name + ".mp3",
                                              "music/" + name + ".ogg"};
    for (const auto& path : paths)
      if (Clip clip = s_fnPackClip(path)) return clip;
  }
  if (s_fnResourceClip) {
    // This lookup gets the path without an extension, unlike the pack lookup.
    if (Clip clip = s_fnResourceClip("sounds/" + name)) return clip;
    if (Clip clip = s_fnResourceClip("music/" + name)) return clip;
  }
  return nullptr;
}

SoundLoader::Clip SoundLoader::SndForName(const std::string& nameIn) {
  SoundLoader& loader = instance();
  std::string name(NumberText::TrimWhite(nameIn));
  // Searches from the start after each cut, because a cut can join a new match: "a.w.wavav"
  // becomes "a.wav", then "a".
  for (size_t at = name.find(".wav"); at != std::string::npos; at = name.find(".wav")) name.erase(at, 4);
  if (auto it = loader.m_mpStrAc.find(name); it != loader.m_mpStrAc.end()) {
    loader.m_mpStrCheckpointLastUsed[name] = loader.m_nCheckpointCur;
    return it->second;
  }
  Clip clip = loader.FindClip(name);
  // A miss is not cached, so the same name is searched for again next time.
  if (clip) {
    loader.m_mpStrAc[name] = clip;
    loader.m_mpStrCheckpointLastUsed[name] = loader.m_nCheckpointCur;
  }
  return clip;
}

void SoundLoader::Checkpoint() {
  SoundLoader& loader = instance();
  for (auto it = loader.m_mpStrCheckpointLastUsed.begin(); it != loader.m_mpStrCheckpointLastUsed.end();) {
    // With 2 checkpoints kept and the current one at 5, a stamp of 2 is dropped and a stamp of 3
    // stays.
    if (it->second < loader.m_nCheckpointCur - loader.m_cCheckpointKeepObjects) {
      loader.m_mpStrAc.erase(it->first);
      it = loader.m_mpStrCheckpointLastUsed.erase(it);
    } else {
      ++it;
    }
  }
  ++loader.m_nCheckpointCur;
}

void SoundLoader::Flush() {
  SoundLoader& loader = instance();
  loader.m_mpStrAc.clear();
  loader.m_mpStrCheckpointLastUsed.clear();
}

// The cache's log file is written by nothing.
void SoundLoader::LogCache() {}
