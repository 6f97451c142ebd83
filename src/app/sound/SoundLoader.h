#pragma once
// Audio clips by name, from the asset packs or the built-in resources, through a cache that ages
// out clips not used for some area loads.

#include <functional>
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

  // Where clips are looked up: a path in the asset packs, and a built-in resource name. The
  // defaults read the mounted packs and the resources folder and decode what they find.
  static std::function<Clip(const std::string& path)> s_fnPackClip;
  static std::function<Clip(const std::string& name)> s_fnResourceClip;

  static SoundLoader& instance();
  // Drops the single loader and restores the default lookups (tests).
  static void Reset();

  ObjectCache<Clip> m_cacheAc;

 private:
  Clip FindClip(const std::string& name) const;

  static std::unique_ptr<SoundLoader> s_soundloader;
};
