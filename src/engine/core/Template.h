#pragma once
// Templates and scenes: JSON files of object trees.
//
// A template (".prefab" file) is one object node; a scene (".scene" file) is
// {"objects": [node, ...]}, loaded additively. A node:
//   {
//     "name": "panel",                      default "GameObject"
//     "active": true,                       default true
//     "layer": 0 | "colliders",             a layer index or name
//     "position": [x, y, z], "rotation": [x, y, z] (Euler degrees) or [x, y, z, w],
//     "scale": [x, y, z] or a number,
//     "components": [ {"type": "Name", "enabled": true, <fields named by its Reflect>}, ... ],
//     "children": [ node, ... ]
//   }
// References name objects of the same file by path: in a template from its root ("" is the
// root itself, "panel/button" a descendant); in a scene from a root object's name
// ("Gulchward/ui"). Instantiating fills every field and reference of the whole tree before any
// Awake or OnEnable runs; the new root keeps the node's local placement under its parent.

#include <functional>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/core/Reflect.h"
#include "engine/core/TemplateHandle.h"

namespace engine {

class GameObject;
class Transform;

class Template {
 public:
  Template();
  ~Template();

  // The deepest nesting of object nodes a file may have: building and destroying a tree recurse.
  static constexpr int MAX_NODE_DEPTH = 100;

  // Parses a template or scene file; none (with a log line) when it is not valid JSON, not an
  // object, or nests its nodes deeper than MAX_NODE_DEPTH.
  static std::shared_ptr<const Template> Parse(std::string_view text, std::string name);
  // How deep the object nodes of a template or scene nest (a lone root is 1); stops counting
  // past MAX_NODE_DEPTH + 1.
  static int NodeDepth(const nlohmann::json& root);

  const std::string& name() const { return m_name; }
  const nlohmann::json& root() const { return *m_root; }
  bool isScene() const;

  // Templates named in asset fields are loaded through this (the game installs its loader).
  using Loader = std::function<std::shared_ptr<const Template>(std::string_view name)>;
  static void SetLoader(Loader loader);
  static std::shared_ptr<const Template> Load(std::string_view name);

 private:
  std::string m_name;
  std::unique_ptr<nlohmann::json> m_root;  // the parsed file, held here so users need no JSON reader
};


// Creates the template's objects under parent (a root object when none); the root, or none
// when the template is a scene or holds no node. The root's placement in the file is local to
// the parent, or with worldPositionStays its placement in the world.
GameObject* Instantiate(const Template& tmpl, Transform* parent = nullptr, bool worldPositionStays = false);
template <typename T>
T* Instantiate(const Template& tmpl, Transform* parent = nullptr, bool worldPositionStays = false);

// Copies a live object with its children and components: every reflected field is copied, and
// references into the copied tree point to the copies (others are kept). Components of
// unregistered types and event subscriptions are not copied. The copy keeps the original's
// name and its local placement under parent (or its world placement with worldPositionStays).
GameObject* Instantiate(GameObject& original, Transform* parent = nullptr, bool worldPositionStays = false);

// Creates a scene's root objects now.
std::vector<GameObject*> InstantiateScene(const Template& scene);

// An additive scene load: the scene's objects are created at the start of the next frame's
// update step, and the operation then reads as done.
struct SceneLoadOperation {
  std::string name;
  bool isDone = false;
  std::vector<Ref<GameObject>> roots;
};
std::shared_ptr<SceneLoadOperation> LoadSceneAdditiveAsync(TemplateHandle scene);

// Template fields of components name their template.
template <>
struct AssetLoader<TemplateHandle> {
  static bool Load(const std::string& name, TemplateHandle& out) {
    out = Template::Load(name);
    return out != nullptr;
  }
};

}  // namespace engine

#include "engine/core/GameObject.h"

namespace engine {
template <typename T>
T* Instantiate(const Template& tmpl, Transform* parent, bool worldPositionStays) {
  GameObject* go = Instantiate(tmpl, parent, worldPositionStays);
  return go ? go->GetComponent<T>() : nullptr;
}
}  // namespace engine
