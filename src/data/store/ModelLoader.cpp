/*
 * Feeds game-data files into the ModelManager store and compares version records. Construction
 * registers the loader and reads the bundled version record; LoadLocal then empties the store and
 * parses the data files in a fixed order. Bundled files come through TextLoader, while the
 * path-based helpers read the disk directly. Parse failures are rethrown as DataParseError with
 * the file's name, whereas a missing data file is not an error.
 */
#include "data/store/ModelLoader.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/platform/UserDataFolder.h"
#include "data/store/DataJson.h"
#include "data/log/MLog.h"
#include "data/store/ModelManager.h"
#include "data/store/TextLoader.h"
#include "engine/Log.h"

ModelLoader* ModelLoader::_instance = nullptr;

// LoadLocal parses the entries in this order, after the static data.
const std::vector<ModelLoader::SkuResourcePath> ModelLoader::skuPaths = {
    {std::nullopt, "/AssetBundleAssets/game/data.json", "/AssetBundleAssets/sprites", "/AssetBundleAssets/sounds",
     "game/data"},
    {std::string("house"), "/HouseAssets/game/house.json", "/HouseAssets/sprites", "/HouseAssets/sounds", "game/house"},
};

namespace {

// Parses one data file into the store; a missing file is skipped silently.
void LoadDataFile(const std::string& name) {
  std::optional<std::string> text = TextLoader::Load(name, ".json");
  if (!text) return;
  try {
    // With overwriting off, an id already stored in the same section, even by an earlier file,
    // throws instead of being replaced.
    ModelManager::Instance().Parse(*text, false);
  } catch (const std::exception& e) {
    throw DataParseError("Failed to load game data [" + name + "]: " + e.what());
  }
}

std::optional<std::string> ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream out;
  out << in.rdbuf();
  return std::move(out).str();
}

}  // namespace

ModelLoader::ModelLoader() {
  _instance = this;
  std::optional<std::string> text = TextLoader::Load(std::string(jsonResourceFolder) + versionJsonFileName, ".json");
  m_verResources = text ? VersionData::FromJsonText(*text) : VersionData::None;
}

ModelLoader::~ModelLoader() {
  // A newer loader may have taken over the registration; destroying an older one must not clear
  // it.
  if (_instance == this) _instance = nullptr;
}

ModelLoader* ModelLoader::Instance() {
  if (!_instance) engine::Log::Info("Accessed ModelLoader before initialization");
  return _instance;
}

void ModelLoader::LoadLocal() {
  // Needed before a reload: records left from the last load would make the same ids count as
  // repeated.
  ModelManager::Instance().Clear();
  MLog::Instance().ResetErrors();
  LoadDataFile(std::string(jsonResourceFolder) + staticJsonFile);
  for (const SkuResourcePath& sku : skuPaths) LoadDataFile(sku.jsonResource);
}

bool ModelLoader::isRemoteJsonNewer() const {
  // Strictly greater, so equal versions need no update: resources 5, downloaded 7 and remote 7
  // gives false.
  return m_verRemote.json > std::max(m_verResources.json, m_verDownloaded.json);
}
bool ModelLoader::isRemoteAssetsNewer() const {
  return m_verRemote.assets > std::max(m_verResources.assets, m_verDownloaded.assets);
}
bool ModelLoader::isRemoteSfxNewer() const {
  return m_verRemote.sfx > std::max(m_verResources.sfx, m_verDownloaded.sfx);
}

ModelLoader::VersionData ModelLoader::VerHighestLocal() const {
  VersionData v;
  v.json = std::max(m_verResources.json, m_verDownloaded.json);
  v.assets = std::max(m_verResources.assets, m_verDownloaded.assets);
  v.sfx = std::max(m_verResources.sfx, m_verDownloaded.sfx);
  // The checksum comes from the side whose json version won; on a tie the bundled one is kept.
  v.md5 = m_verDownloaded.json > m_verResources.json ? m_verDownloaded.md5 : m_verResources.md5;
  return v;
}

std::string ModelLoader::jsonDownloadPath() { return engine::UserDataFolder::Path() + "/dev_cache/game/"; }
std::string ModelLoader::spriteDownloadPath() { return engine::UserDataFolder::Path() + "/dev_cache/sprites/"; }
std::string ModelLoader::soundDownloadPath() { return engine::UserDataFolder::Path() + "/dev_cache/sounds/"; }

// Adds to the store without clearing it. False means only that the file could not be opened; bad
// content throws.
bool ModelLoader::FTryLoadFile(const std::string& path, bool fOverwriteOk) {
  std::optional<std::string> text = ReadWholeFile(path);
  if (!text) return false;
  try {
    ModelManager::Instance().Parse(*text, fOverwriteOk);
  } catch (const std::exception& e) {
    throw DataParseError("Failed to load game data [" + path + "]: " + e.what());
  }
  return true;
}

ModelLoader::VersionData ModelLoader::VerLoadFile(const std::string& path) {
  std::optional<std::string> text = ReadWholeFile(path);
  if (!text || text->empty()) return VersionData::None;
  return VersionData::FromJsonText(*text);
}

void ModelLoader::SaveVersionFile(const VersionData& version, const std::string& path) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << version.ToJsonText();
  // Closing flushes the buffer, so the check below also catches late write errors.
  out.close();
  if (!out) engine::Log::Error("Failed to write file [" + path + "]");
}

bool ModelLoader::FTryGetPngSize(const std::string& path, int& width, int& height) {
  // Zeroed first, so every failure leaves a size of 0 by 0.
  width = 0;
  height = 0;
  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) return false;
  std::ifstream in(path, std::ios::binary);
  unsigned char header[24] = {};
  // A PNG has an 8-byte signature, then the header chunk's 4-byte length and 4-byte type, which
  // puts width at offset 16 and height at 20.
  if (!in.read(reinterpret_cast<char*>(header), sizeof header)) {
    engine::Log::Error("Failed to read the size of [" + path + "]: the file is too short");
    return false;
  }
  // Reads a big-endian number: bytes 0, 0, 1, 44 give 256 + 44 = 300.
  auto be32 = [&header](int at) {
    return static_cast<int>((uint32_t(header[at]) << 24) | (uint32_t(header[at + 1]) << 16) |
                            (uint32_t(header[at + 2]) << 8) | uint32_t(header[at + 3]));
  };
  width = be32(16);
  height = be32(20);
  return true;
}
