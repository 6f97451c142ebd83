/*
 * Finds audio clips by name and keeps them in a cache held by one loader, which is made on first
 * use. SndForName cleans the name, tries the cache, then searches and stores what it finds.
 */
#include "app/sound/SoundLoader.h"

#include <array>

#include "app/sound/SoundSources.h"
#include "data/text/NumberText.h"
#include "engine/core/Resets.h"

namespace {
const bool s_registeredReset = engine::Resets::Register(&SoundLoader::Reset);
}  // namespace

std::unique_ptr<SoundLoader> SoundLoader::s_soundloader;

SoundLoader& SoundLoader::instance() {
  if (!s_soundloader) s_soundloader = std::make_unique<SoundLoader>();
  return *s_soundloader;
}

void SoundLoader::Reset() { s_soundloader.reset(); }

SoundLoader::Clip SoundLoader::FindClip(const std::string& name) const {
  SoundSources& sources = SoundSources::Instance();
  const std::array<std::string, 5> paths = {"sounds/" + name + ".wav", "sounds/" + name + ".ogg",
                                            "music/" + name + ".wav", "music/" + name + ".mp3",
                                            "music/" + name + ".ogg"};
  // Packs are searched before the built-in resources, so a pack can replace a built-in clip.
  // Within each, sounds come before music.
  for (const auto& path : paths)
    if (Clip clip = sources.PackClip(path)) return clip;
  if (Clip clip = sources.ResourceClip("sounds/" + name)) return clip;
  if (Clip clip = sources.ResourceClip("music/" + name)) return clip;
  return nullptr;
}

SoundLoader::Clip SoundLoader::SndForName(const std::string& nameIn) {
  SoundLoader& loader = instance();
  std::string name(NumberText::TrimWhite(nameIn));
  // Searches from the start after each cut, because a cut can form a new match: "a.w.wavav"
  // becomes "a.wav" and then "a".
  for (size_t at = name.find(".wav"); at != std::string::npos; at = name.find(".wav")) name.erase(at, 4);
  Clip clip;
  if (loader.m_cacheAc.FTryGetFromCache(name, clip)) return clip;
  clip = loader.FindClip(name);
  if (clip) loader.m_cacheAc.AddToCache(name, clip);
  return clip;
}

void SoundLoader::Checkpoint() { instance().m_cacheAc.Checkpoint(); }

void SoundLoader::Flush() { instance().m_cacheAc.Clear(); }

void SoundLoader::LogCache() { instance().m_cacheAc.LogToFile("sound_cache.txt"); }
