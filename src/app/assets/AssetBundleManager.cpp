/*
 * Mounts the packs and serves assets, templates and scenes from them. The first instance() call
 * installs the loaders for templates, controllers and materials, mounts each pack it finds and
 * queues it as pending. FTryCompleteInit must then be polled: it moves mounted packs into
 * m_mpStrAbi and adds the non-scene ones to the asset search. Scene loading looks only at packs
 * registered this way, so it finds nothing before that poll.
 */
#include "app/assets/AssetBundleManager.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "app/assets/PrefabLoader.h"
#include "engine/anim/AnimatorController.h"
#include "engine/render/Material.h"
#include "engine/Log.h"
#include "engine/core/Resets.h"
#include "engine/core/Template.h"

namespace {

const bool s_registeredReset = engine::Resets::Register(&AssetBundleManager::Reset);

// Animator controllers and materials by name: a built-in resource first, then the packs.
std::shared_ptr<const engine::AnimatorController> LoadController(std::string_view name) {
  std::string path = std::string(name) + AssetBundleManager::CONTROLLER_EXTENSION;
  // The resource reader takes the bare name and the extension apart, while the pack lookup takes
  // the joined path. The result is null when neither has the file.
  auto bytes = engine::Assets::ReadResource(name, {AssetBundleManager::CONTROLLER_EXTENSION});
  std::optional<std::string> text = bytes ? std::optional<std::string>(std::string(bytes->begin(), bytes->end()))
                                          : AssetBundleManager::LoadText(path);
  return text ? engine::AnimatorController::Parse(*text, std::string(name)) : nullptr;
}

std::shared_ptr<const engine::Material> LoadMaterial(std::string_view name) {
  std::string path = std::string(name) + AssetBundleManager::MATERIAL_EXTENSION;
  auto bytes = engine::Assets::ReadResource(name, {AssetBundleManager::MATERIAL_EXTENSION});
  std::optional<std::string> text = bytes ? std::optional<std::string>(std::string(bytes->begin(), bytes->end()))
                                          : AssetBundleManager::LoadText(path);
  return text ? engine::Material::Parse(*text, std::string(name)) : nullptr;
}

}  // namespace

AssetBundleManager* AssetBundleManager::s_abm = nullptr;

AssetBundleManager::AssetBundleManager() {
  // The name is both the file name in the pack folder and the key in m_mpStrAbi.
  m_aAbli = {
      {"core", "assets/assetbundleassets", false, nullptr},
      {"rumbles", "assets", false, nullptr},
      {"main_scene", "assets/scenes", true, nullptr},
      {"house", "assets/houseassets", false, nullptr},
  };
  if (!engine::Assets::isInitialised()) engine::Assets::Init();
  engine::Template::SetLoader([](std::string_view name) { return PrefabLoader::Load(std::string(name)); });
  engine::AnimatorController::SetLoader(LoadController);
  engine::Material::SetLoader(LoadMaterial);
  // The pending list must exist before the loop, because FTryStartLoad appends to it without a
  // check.
  m_aryAbliLoading.emplace();
  for (auto& info : m_aAbli) FTryStartLoad(info);
}

AssetBundleManager& AssetBundleManager::instance() {
  // s_abm is still null while the constructor runs, so nothing called from there may go through
  // instance(); it would start a second manager.
  if (!s_abm) s_abm = new AssetBundleManager();
  return *s_abm;
}

void AssetBundleManager::Init() { instance(); }

bool AssetBundleManager::FTryStartLoad(AssetBundleLoadInfo& info) {
  try {
    // A pack that is already registered counts as started and is not mounted twice.
    if (m_mpStrAbi.Contains(info.name)) return true;
    std::string folder = s_strPackFolder ? *s_strPackFolder : engine::Assets::BaseDir() + "packs";
    std::string path = folder + "/" + info.name;
    std::error_code ec;
    // The error-code form does not throw on a file system error; such a path counts as not found.
    if (!std::filesystem::exists(path, ec)) {
      m_strLastDiagnostic = "Tried to load asset bundle [" + info.name + "], but it wasn't found at the expected path [" +
                            path + "]";
      engine::Log::Error(m_strLastDiagnostic);  // a missing pack is a broken installation: say where it was looked for
      // Nothing was queued, so a missing pack does not hold up FTryCompleteInit.
      return false;
    }
    auto request = std::make_shared<engine::PackLoadOperation>();
    request->name = info.name;
    // Mounting happens within this call, so the request is already done at the first poll. A
    // failed mount is queued too, and this method still returns true; the poll deals with the
    // failure.
    request->succeeded = engine::Assets::MountPack(info.name, path);
    PrefabLoader::Forget();  // what the new pack holds may answer a name read before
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

bool AssetBundleManager::FTryCompleteInit() {
  AssetBundleManager& abm = instance();
  // No list means that loading has completed or was cancelled, and both count as finished.
  if (!abm.m_aryAbliLoading) return true;
  auto& pending = *abm.m_aryAbliLoading;
  // Walking backward keeps the unvisited indices valid after an erase. It also means that house
  // joins the search before rumbles, and rumbles before core.
  for (size_t i = pending.size(); i-- > 0;) {
    // A copy, because the entry is erased before its fields are used.
    AssetBundleLoadInfo info = pending[i];
    if (!info.request) {
      pending.erase(pending.begin() + static_cast<long>(i));
      continue;
    }
    if (!info.request->isDone) continue;
    pending.erase(pending.begin() + static_cast<long>(i));
    // The failed pack is already off the list and is never registered. If only house fails, the
    // first poll returns false and the second registers the other three and returns true.
    if (!info.request->succeeded) return false;  // the rest waits for the next poll
    abm.m_mpStrAbi.Set(info.name, AssetBundleInfo{info.name, info.pathPrefix, info.isScene});
    // Scene packs stay out of the asset search and are reached through LoadSceneAdditiveAsync.
    if (!info.isScene) engine::Assets::AddSearchPack(info.name, info.pathPrefix);
  }
  if (!pending.empty()) return false;
  abm.m_aryAbliLoading.reset();
  return true;
}

void AssetBundleManager::CancelInit() {
  // Does not create a manager just to cancel it. Packs already mounted stay mounted.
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
      // Only the ending is compared, so "main" matches "scenes/main.scene" and also
      // "scenes/domain.scene"; the first readable match is taken.
      if (file.size() < ending.size() || file.compare(file.size() - ending.size(), ending.size(), ending) != 0) continue;
      auto bytes = engine::Assets::ReadPackFile(info.name, file);
      if (!bytes) continue;
      auto scene = engine::Template::Parse(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()),
                                           file);
      // A scene that does not parse ends the search, whereas an unreadable file only moves it on.
      if (!scene) return nullptr;
      return engine::LoadSceneAdditiveAsync(scene);
    }
  }
  return nullptr;
}

std::optional<AssetBundleManager::FoundAsset> AssetBundleManager::FindAsset(std::string_view path) {
  // Called for its side effect: the packs must be mounted before the first lookup.
  instance();
  return engine::Assets::FindAsset(path);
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

// Takes effect only before the manager is made, since the constructor reads the folder while
// mounting.
void AssetBundleManager::SetPackFolder(std::optional<std::string> folder) { s_strPackFolder = std::move(folder); }

void AssetBundleManager::Reset() {
  s_strPackFolder.reset();
  // Comes before the early return, so that remembered prefabs go even when no manager exists.
  PrefabLoader::Forget();
  if (!s_abm) return;
  // The pack names live in the manager, so unmounting has to come before the delete.
  for (const auto& info : s_abm->m_aAbli) engine::Assets::UnmountPack(info.name);
  delete s_abm;
  s_abm = nullptr;
}
