/*
 * Finds a clip by pack path or resource name and decodes it anew on each call, giving nullptr when
 * the lookup fails.
 */
#include "app/sound/SoundSources.h"

#include "app/assets/AssetBundleManager.h"
#include "app/input/Rumble.h"
#include "engine/assets/Assets.h"

namespace {

class PackAndResourceSources final : public SoundSources {
 public:
  Clip PackClip(const std::string& path) override {
    if (!AssetBundleManager::s_abm) return nullptr;
    auto found = AssetBundleManager::FindAsset(path);
    if (!found) return nullptr;
    return engine::AudioClip::Decode(found->path, found->bytes);
  }
  Clip ResourceClip(const std::string& name) override {
    if (!engine::Assets::isInitialised()) return nullptr;
    auto path = engine::Assets::FindResource(name, {".wav", ".ogg"});
    if (!path) return nullptr;
    // Must use the same name and extension order as the lookup above, so path and bytes describe
    // one file.
    auto bytes = engine::Assets::ReadResource(name, {".wav", ".ogg"});
    if (!bytes) return nullptr;
    return engine::AudioClip::Decode(*path, *bytes);
  }
  // Without the leading colons, Rumble would name this method.
  void Rumble(const std::string& name) override { ::Rumble::Play(name); }
};

}  // namespace

SoundSources& SoundSources::Null() {
  static PackAndResourceSources sources;
  return sources;
}
