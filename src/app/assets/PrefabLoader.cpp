#include "app/assets/PrefabLoader.h"

#include "app/assets/AssetBundleManager.h"
#include "engine/assets/Assets.h"
#include "engine/core/Template.h"

engine::TemplateHandle PrefabLoader::Load(const std::string& name) {
  if (auto bytes = engine::Assets::ReadResource(name, {EXTENSION, ".json"}))
    return engine::Template::Parse(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()), name);
  return AssetBundleManager::LoadTemplate(name + EXTENSION);
}

engine::GameObject* PrefabLoader::Instantiate(const std::string& name, engine::Transform* parent) {
  auto tmpl = Load(name);
  return tmpl ? engine::Instantiate(*tmpl, parent) : nullptr;
}
