#pragma once
// Audio clips by name, from the asset packs or the built-in resources, through a cache that ages
// out clips not used for some area loads.

#include <memory>
#include <string>

#include "app/assets/ObjectCache.h"
#include "engine/audio/AudioClip.h"

class SoundLoader {
 public:
  using Clip = std::shared_ptr<engine::AudioClip>;

  // The clip of a sound name, or none. Names are trimmed and lose every ".wav"; a found clip is
  // cached under that name, a missing one is looked for again next time.
  static Clip SndForName(const std::string& name);
  // Ages the cache; the area loader calls it once per area load.
  static void Checkpoint();
  static void Flush();
  static void LogCache();

  static SoundLoader& instance();
  // Drops the single loader and its cache (tests).
  static void Reset();

  ObjectCache<Clip> m_cacheAc;

 private:
  Clip FindClip(const std::string& name) const;

  static std::unique_ptr<SoundLoader> s_soundloader;
};
