#pragma once
// Loads the game data: the version record at creation, then the data files in their order.

#include <optional>
#include <string>
#include <vector>

#include "data/store/VersionData.h"

class ModelLoader {
 public:
  using VersionData = ::VersionData;

  // A content pack's paths; only jsonResource is read.
  struct SkuResourcePath {
    std::optional<std::string> downloadFolder;
    std::string jsonSubpath;
    std::string spriteSubpath;
    std::string soundSubpath;
    std::string jsonResource;
  };

  static constexpr const char* staticJsonFile = "static_data";
  static constexpr const char* localJsonFile = "data";
  static constexpr const char* localPartialJsonFile = "data_partial";
  static constexpr const char* versionJsonFileName = "version";
  static constexpr const char* jsonResourceFolder = "game/";
  static constexpr const char* KEY_JSON_VERSION = "data";
  static constexpr const char* KEY_ASSETS_VERSION = "assets";
  static constexpr const char* KEY_SFX_VERSION = "sfx";
  static constexpr const char* KEY_MD5 = "datamd5";

  static const std::vector<SkuResourcePath> skuPaths;

  VersionData m_verResources;
  VersionData m_verDownloaded;
  VersionData m_verRemote;
  std::string reloadStatus;

  // Registers itself as the instance and reads "game/version".
  ModelLoader();
  ~ModelLoader();
  ModelLoader(const ModelLoader&) = delete;
  ModelLoader& operator=(const ModelLoader&) = delete;

  // The registered loader; none (with a message in the engine's log) before one exists.
  static ModelLoader* Instance();

  // Clears the store and parses "game/static_data", "game/data", "game/house" in that order; a
  // missing file is skipped. A parse failure stops here and throws DataParseError naming the file.
  void LoadLocal();

  const VersionData& versionResources() const { return m_verResources; }
  const VersionData& versionDownloaded() const { return m_verDownloaded; }
  const VersionData& versionRemote() const { return m_verRemote; }

  // Development download facilities; nothing in the game calls them.
  bool isDownloadedJsonNewer() const { return m_verDownloaded.json > m_verResources.json; }
  bool isDownloadedAssetsNewer() const { return m_verDownloaded.assets > m_verResources.assets; }
  bool isDownloadedSfxNewer() const { return m_verDownloaded.sfx > m_verResources.sfx; }
  bool isRemoteJsonNewer() const;
  bool isRemoteAssetsNewer() const;
  bool isRemoteSfxNewer() const;
  VersionData VerHighestLocal() const;
  bool isCheckingRemoteVersion() const { return false; }
  bool isReloading() const { return false; }
  void AsyncGetRemoteVersion() {}
  static std::string jsonDownloadPath();
  static std::string spriteDownloadPath();
  static std::string soundDownloadPath();
  // Parses the file at path into the store; a parse failure throws DataParseError naming the file.
  [[nodiscard]] static bool FTryLoadFile(const std::string& path, bool fOverwriteOk);
  static VersionData VerLoadFile(const std::string& path);
  static void SaveVersionFile(const VersionData& version, const std::string& path);
  [[nodiscard]] static bool FTryGetPngSize(const std::string& path, int& width, int& height);

 private:
  static ModelLoader* _instance;
};
