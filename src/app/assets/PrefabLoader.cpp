/*
 * Answers template requests from one map of templates already read, and fills that map from the
 * resources or the packs on a miss. Instantiate goes through Load, so both share the map until
 * Forget empties it.
 */
#include "app/assets/PrefabLoader.h"

#include <string>
#include <unordered_map>

#include "app/assets/AssetBundleManager.h"
#include "engine/assets/Assets.h"
#include "engine/core/Resets.h"
#include "engine/core/Template.h"

namespace {

std::unordered_map<std::string, engine::TemplateHandle>& Kept() {
  // Built on first call, so static initialisation order in other files cannot reach it too early.
  static std::unordered_map<std::string, engine::TemplateHandle> s_kept;
  return s_kept;
}

const bool s_registeredReset = engine::Resets::Register(&PrefabLoader::Forget);

}  // namespace

engine::TemplateHandle PrefabLoader::Load(const std::string& name) {
  auto& kept = Kept();
  if (auto it = kept.find(name); it != kept.end()) return it->second;
  engine::TemplateHandle tmpl;
  // The packs are asked only when no resource bytes are found; bytes that give no template do not
  // lead on to them.
  if (auto bytes = engine::Assets::ReadResource(name, {EXTENSION, ".json"}))
    tmpl = engine::Template::Parse(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()), name);
  else
    tmpl = AssetBundleManager::LoadTemplate(name + EXTENSION);
  // A name that names nothing is asked again next time: a pack mounted later may hold it.
  if (tmpl) kept.emplace(name, tmpl);
  return tmpl;
}

void PrefabLoader::Forget() { Kept().clear(); }

engine::GameObject* PrefabLoader::Instantiate(const std::string& name, engine::Transform* parent) {
  auto tmpl = Load(name);
  return tmpl ? engine::Instantiate(*tmpl, parent) : nullptr;
}
