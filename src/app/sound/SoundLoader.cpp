#include "app/sound/SoundLoader.h"

#include <array>

#include "app/assets/AssetBundleManager.h"
#include "data/NumberText.h"
#include "engine/assets/Assets.h"
#include "engine/core/Resets.h"

namespace {
const bool s_registeredReset = engine::Resets::Register(&SoundLoader::Reset);
}  // namespace

std::unique_ptr<SoundLoader> SoundLoader::s_soundloader;
std::function<SoundLoader::Clip(const std::string&)> SoundLoader::s_fnPackClip;
std::function<SoundLoader::Clip(const std::string&)> SoundLoader::s_fnResourceClip;

namespace {

// A clip from the loaded packs; nothing is looked up before the packs are being loaded.
SoundLoader::Clip PackClip(const std::string& path) {
  if (!AssetBundleManager::s_abm) return nullptr;
  auto found = AssetBundleManager::FindAsset(path);
  if (!found) return nullptr;
  return engine::AudioClip::Decode(found->path, found->bytes);
}

SoundLoader::Clip ResourceClip(const std::string& name) {
  if (!engine::Assets::isInitialised()) return nullptr;
  auto path = engine::Assets::FindResource(name, {".wav", ".ogg"});
  if (!path) return nullptr;
  auto bytes = engine::Assets::ReadResource(name, {".wav", ".ogg"});
  if (!bytes) return nullptr;
  return engine::AudioClip::Decode(*path, *bytes);
}

}  // namespace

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
  const auto& fromPacks = s_fnPackClip ? s_fnPackClip : std::function<Clip(const std::string&)>(PackClip);
  const auto& fromResources =
      s_fnResourceClip ? s_fnResourceClip : std::function<Clip(const std::string&)>(ResourceClip);
  const std::array<std::string, 5> paths = {"sounds/" + name + ".wav", "sounds/" + name + ".ogg",
                                            "music/" + name + ".wav", "music/" + name + ".mp3",
                                            "music/" + name + ".ogg"};
  for (const auto& path : paths)
    if (Clip clip = fromPacks(path)) return clip;
  if (Clip clip = fromResources("sounds/" + name)) return clip;
  if (Clip clip = fromResources("music/" + name)) return clip;
  return nullptr;
}

SoundLoader::Clip SoundLoader::SndForName(const std::string& nameIn) {
  SoundLoader& loader = instance();
  std::string name(NumberText::TrimWhite(nameIn));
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
