#pragma once
// The renderer's part in template files: sprites named as assets, and the registration of the
// renderer components ("SpriteRenderer", "MeshRenderer", "Camera") by those type names.

#include <functional>
#include <memory>
#include <string>

#include "engine/core/Reflect.h"
#include "engine/render/Sprite.h"

namespace engine {

// How a sprite named in a template is found; the game installs its sprite loader here.
class SpriteAssets {
 public:
  using Resolver = std::function<std::shared_ptr<Sprite>(const std::string& name)>;
  static void SetResolver(Resolver resolver);
  static std::shared_ptr<Sprite> Find(const std::string& name);
};

template <>
struct AssetLoader<std::shared_ptr<Sprite>> {
  static bool Load(const std::string& name, std::shared_ptr<Sprite>& out) {
    out = SpriteAssets::Find(name);
    return out != nullptr;
  }
};

void RegisterRenderComponents();

}  // namespace engine
