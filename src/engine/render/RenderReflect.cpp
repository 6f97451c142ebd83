/*
 * Connects template names to render types: sprite names go through one installed resolver,
 * component names through the registry.
 */
#include "engine/render/RenderReflect.h"

#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/text/TextMesh.h"

namespace engine {

namespace {
// Built on first use, so a resolver can be set even during static initialisation.
SpriteAssets::Resolver& CurrentResolver() {
  static SpriteAssets::Resolver resolver;
  return resolver;
}
}  // namespace

void SpriteAssets::SetResolver(Resolver resolver) { CurrentResolver() = std::move(resolver); }

std::shared_ptr<Sprite> SpriteAssets::Find(const std::string& name) {
  auto& resolver = CurrentResolver();
  // Without a resolver the result is null, which the sprite AssetLoader reports as a failed load.
  return resolver ? resolver(name) : nullptr;
}

void RegisterRenderComponents() {
  ComponentRegistry::Register<SpriteRenderer>("SpriteRenderer");
  ComponentRegistry::Register<MeshRenderer>("MeshRenderer");
  ComponentRegistry::Register<TextMesh>("TextMesh");
  ComponentRegistry::Register<Camera>("Camera");
}

}  // namespace engine
