#pragma once
// Opening the built-in resources and a folder of packs for a test, and closing them again.

#include <optional>
#include <string>

#include "app/assets/AssetBundleManager.h"
#include "engine/assets/Assets.h"

namespace FixturePacks {

// Starts the built-in resources at resources and the packs of packFolder, and waits (a bounded
// number of polls) for the packs to load. False when the resources can't be opened.
inline bool Open(const std::string& resources, const std::string& packFolder) {
  if (!engine::Assets::Init(resources)) return false;
  AssetBundleManager::SetPackFolder(packFolder);
  AssetBundleManager::Init();
  for (int i = 0; i < 10 && !AssetBundleManager::FTryCompleteInit(); ++i) {
  }
  return true;
}

// Forgets the packs and the pack folder and shuts the built-in resources.
inline void Close() {
  AssetBundleManager::Reset();
  engine::Assets::Shutdown();
}

}  // namespace FixturePacks
