/*
 * Mounts the game's asset packs and finds scenes, texts and templates in them. Creating the single
 * instance starts the loads; FTryCompleteInit is then polled until it returns true, moving
 * finished packs from the pending list to the registered map. Lookups read only that map, so a
 * pack gives nothing before it is registered. Scene packs serve LoadSceneAdditiveAsync, the others
 * serve FindAsset, on which LoadText and LoadTemplate are built.
 */
#include "app/AssetBundleManager.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "app/PrefabLoader.h"
#include "engine/Log.h"

AssetBundleManager* AssetBundleManager::s_abm = nullptr;

namespace {

std::string Lower(std::string s) {
  // The unsigned char parameter matters: std::tolower is undefined for negative char values.
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

// Leaves exactly one slash at the joint: "assets/" and "/a/b" give "assets/a/b".
std::string JoinPrefix(std::string_view prefix, std::string_view path) {
  while (!prefix.empty() && prefix.back() == '/') prefix.remove_suffix(1);
  while (!path.empty() && path.front() == '/') path.remove_prefix(1);
  return std::string(prefix) + "/" + std::string(path);
}

}  // namespace

AssetBundleManager::AssetBundleManager() {
  m_aAbli = {
      {"core", "assets/assetbundleassets", false, nullptr},
      {"rumbles", "assets", false, nullptr},
      {"main_scene", "assets/scenes", true, nullptr},
      {"house", "assets/houseassets", false, nullptr},
  };
  if (!engine::Assets::isInitialised()) engine::Assets::Init();
  engine::Template::SetLoader([](std::string_view name) { return PrefabLoader::Load(std::string(name)); });
  // The pending list must exist before the loop, because FTryStartLoad appends to it.
  m_aryAbliLoading.emplace();
  for (auto& info : m_aAbli) FTryStartLoad(info);
}

AssetBundleManager& AssetBundleManager::instance() {
  if (!s_abm) s_abm = new AssetBundleManager();
  return *s_abm;
}

void AssetBundleManager::Init() { instance(); }

// True means the pack is registered or its request was queued, not that it mounted; a failed mount
// shows up in FTryCompleteInit. A missing pack is never queued, so it does not hold up the
// polling.
bool AssetBundleManager::FTryStartLoad(AssetBundleLoadInfo& info) {
  try {
    if (m_mpStrAbi.Contains(info.name)) return true;
    std::string folder = s_strPackFolder ? *s_strPackFolder : engine::Assets::BaseDir() + "packs";
    std::string path = folder + "/" + info.name;
    std::error_code ec;
    // The error_code form reports a path that cannot be examined as missing instead of throwing.
    if (!std::filesystem::exists(path, ec)) {
      m_strLastDiagnostic = "Tried to load asset bundle [" + info.name + "], but it wasn't found at the expected path [" +
                            path + "]";
      engine::Log::Error(m_strLastDiagnostic);  // a missing pack is a broken installation: say where it was looked for
      return false;
    }
    auto request = std::make_shared<engine::PackLoadOperation>();
    request->name = info.name;
    request->succeeded = engine::Assets::MountPack(info.name, path);
    // Mounting has already finished at this point, so the first poll can settle the request.
    request->isDone = true;
    info.request = request;
    m_aryAbliLoading->push_back(info);
    return true;
  } catch (const std::exception& e) {
    m_strLastDiagnostic = std::string("Asset bundle [") + info.name + "] could not be loaded: " + e.what();
    engine::Log::Error(m_strLastDiagnostic);
    return false;
  }
}

// A failed pack is removed before false is returned, so a later poll can still finish. With core,
// rumbles, main_scene and house pending and rumbles failed, the first poll registers house and
// main_scene and returns false; the second registers core and returns true.
bool AssetBundleManager::FTryCompleteInit() {
  AssetBundleManager& abm = instance();
  if (!abm.m_aryAbliLoading) return true;
  auto& pending = *abm.m_aryAbliLoading;
  // Walks from the back so that erasing entry i does not shift the entries still to be visited.
  for (size_t i = pending.size(); i-- > 0;) {
    // A copy, because the entry is erased before its fields are used.
    AssetBundleLoadInfo info = pending[i];
    if (!info.request) {
      pending.erase(pending.begin() + static_cast<long>(i));
      continue;
    }
    if (!info.request->isDone) continue;
    pending.erase(pending.begin() + static_cast<long>(i));
    if (!info.request->succeeded) return false;  // the rest waits for the next poll
    abm.m_mpStrAbi.Set(info.name, AssetBundleInfo{info.name, info.pathPrefix, info.isScene});
  }
  if (!pending.empty()) return false;
  abm.m_aryAbliLoading.reset();
  return true;
}

// Without a pending list FTryCompleteInit answers true, while packs not yet registered stay out of
// the lookups. Does not create the manager.
void AssetBundleManager::CancelInit() {
  if (s_abm) s_abm->m_aryAbliLoading.reset();
}

const AssetBundleManager::AssetBundleInfo* AssetBundleManager::AssbunFind(const std::string& name) {
  return instance().m_mpStrAbi.Find(name);
}

std::shared_ptr<engine::SceneLoadOperation> AssetBundleManager::LoadSceneAdditiveAsync(const std::string& name) {
  std::string ending = name + std::string(SCENE_EXTENSION);
  for (const auto& [packName, info] : instance().m_mpStrAbi) {
    if (!info.isScene) continue;
    for (const std::string& file : engine::Assets::PackFiles(info.name)) {
      // Compares only the end of the path, so the scene can be named without its folder.
      if (file.size() < ending.size() || file.compare(file.size() - ending.size(), ending.size(), ending) != 0) continue;
      auto bytes = engine::Assets::ReadPackFile(info.name, file);
      if (!bytes) continue;
      auto scene = engine::Template::Parse(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()),
                                           file);
      // The first readable match decides: if it does not parse, no further pack is tried.
      if (!scene) return nullptr;
      return engine::LoadSceneAdditiveAsync(scene);
    }
  }
  return nullptr;
}

std::optional<AssetBundleManager::FoundAsset> AssetBundleManager::FindAsset(std::string_view path) {
  for (const auto& [packName, info] : instance().m_mpStrAbi) {
    if (info.isScene) continue;
    std::string full = JoinPrefix(info.pathPrefix, path);
    if (auto bytes = engine::Assets::ReadPackFile(info.name, full)) return FoundAsset{info.name, full, std::move(*bytes)};
    // The exact spelling is tried first, then the whole path in lower case; FoundAsset carries the
    // spelling that matched.
    std::string lower = Lower(full);
    if (lower != full)
      if (auto bytes = engine::Assets::ReadPackFile(info.name, lower))
        return FoundAsset{info.name, lower, std::move(*bytes)};
  }
  return std::nullopt;
}

std::optional<std::string> AssetBundleManager::LoadText(std::string_view path) {
  auto found = FindAsset(path);
  if (!found) return std::nullopt;
  return std::string(found->bytes.begin(), found->bytes.end());
}

engine::TemplateHandle AssetBundleManager::LoadTemplate(std::string_view path) {
  auto found = FindAsset(path);
  if (!found) return nullptr;
  return engine::Template::Parse(std::string_view(reinterpret_cast<const char*>(found->bytes.data()), found->bytes.size()),
                                 std::string(path));
}

// Set the folder before the manager is created, since the constructor starts the loads from it.
void AssetBundleManager::SetPackFolder(std::optional<std::string> folder) { s_strPackFolder = std::move(folder); }

// Unmounts by the full pack table, whether or not a pack was registered. The next instance() call
// mounts them afresh.
void AssetBundleManager::Reset() {
  if (!s_abm) return;
  for (const auto& info : s_abm->m_aAbli) engine::Assets::UnmountPack(info.name);
  delete s_abm;
  s_abm = nullptr;
}
