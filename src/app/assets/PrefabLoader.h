#pragma once
// Loading of object templates by name: the built-in resource of that name first (any file
// named name + an extension, normally ".prefab"), then the asset packs at name + ".prefab".
// A template read once is kept (templates do not change once read): an area's load, its
// elements and the start-up ask for the same ones again and again. The kept ones go with the
// packs (AssetBundleManager::Reset) and with the resets.

#include <string>

#include "engine/core/TemplateHandle.h"

namespace engine {
class GameObject;
class Transform;
}  // namespace engine

class PrefabLoader {
 public:
  static constexpr const char* EXTENSION = ".prefab";
  // The template, or none when neither the resources nor the packs hold it.
  static engine::TemplateHandle Load(const std::string& name);
  // Loads and instantiates under parent; the root, or none.
  static engine::GameObject* Instantiate(const std::string& name, engine::Transform* parent = nullptr);
  // Forgets the templates read so far.
  static void Forget();
};
