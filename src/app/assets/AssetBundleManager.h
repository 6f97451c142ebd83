#pragma once
// The asset packs: the fixed table of four packs, their loading at start-up, the lookup of an
// asset by path across the loaded packs (with each pack's path prefix and a lower-case retry),
// and the additive load of a scene from a scene pack.
//
// Packs are the files "packs/<name>" beside the executable (zip archives without extension, or
// folders). Scenes are ".scene" files; object templates are ".prefab" files (see
// engine/core/Template.h for both formats).

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/util/OrderedMap.h"
#include "engine/assets/Assets.h"
#include "engine/core/TemplateHandle.h"

class AssetBundleManager {
 public:
  struct AssetBundleLoadInfo {
    std::string name;
    std::string pathPrefix;
    bool isScene = false;
    std::shared_ptr<engine::PackLoadOperation> request;
  };
  struct AssetBundleInfo {
    std::string name;  // the mounted pack
    std::string pathPrefix;
    bool isScene = false;
  };
  // An asset found in a pack: the pack, its full path there and its bytes.
  using FoundAsset = engine::FoundAsset;

  static constexpr std::string_view SCENE_EXTENSION = ".scene";
  static constexpr const char* CONTROLLER_EXTENSION = ".controller";
  static constexpr const char* MATERIAL_EXTENSION = ".material";

  // The manager, created on first use; creating it starts the load of every pack.
  static AssetBundleManager& instance();
  static AssetBundleManager* s_abm;
  static void Init();
  // True once every pending load has finished (polled once per frame by start-up).
  static bool FTryCompleteInit();
  // Forgets the pending loads; those still running are never registered.
  static void CancelInit();

  // Starts the additive load of the named scene from the first scene pack that holds a path
  // ending in name + ".scene"; none when no pack does (which start-up counts as done).
  static std::shared_ptr<engine::SceneLoadOperation> LoadSceneAdditiveAsync(const std::string& name);

  // The asset at that path in the first non-scene pack holding it (prefix joined, then the
  // lower-case form), or none.
  static std::optional<FoundAsset> FindAsset(std::string_view path);
  static std::optional<std::string> LoadText(std::string_view path);
  static engine::TemplateHandle LoadTemplate(std::string_view path);

  static const AssetBundleInfo* AssbunFind(const std::string& name);

  // Where pack files are looked for; by default "packs" beside the executable (tests change it).
  static void SetPackFolder(std::optional<std::string> folder);
  // Drops the manager, unmounts its packs and forgets the pack folder (tests).
  static void Reset();

  // The reason the last pack was skipped, composed for developers and not shown.
  const std::string& lastDiagnostic() const { return m_strLastDiagnostic; }
  const OrderedMap<AssetBundleInfo>& packs() const { return m_mpStrAbi; }
  bool isLoading() const { return m_aryAbliLoading.has_value(); }

 private:
  AssetBundleManager();
  bool FTryStartLoad(AssetBundleLoadInfo& info);

  std::vector<AssetBundleLoadInfo> m_aAbli;
  std::optional<std::vector<AssetBundleLoadInfo>> m_aryAbliLoading;
  OrderedMap<AssetBundleInfo> m_mpStrAbi;
  std::string m_strLastDiagnostic;
  static inline std::optional<std::string> s_strPackFolder;
};
