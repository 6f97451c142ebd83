#pragma once
// Draws a mesh at its object's transform, textured (or filled with its vertex colours) and tinted.

#include <memory>

#include "engine/render/Mesh.h"
#include "engine/render/RenderComponent.h"
#include "engine/render/Texture.h"

namespace engine {

class MeshRenderer : public RenderComponent {
 public:
  std::shared_ptr<Mesh> mesh;
  std::shared_ptr<Texture> texture;  // none: vertex colours only
  Color color{1, 1, 1, 1};
  BlendMode blend = BlendMode::Blend;

  void Submit(Renderer& renderer) override;
  // Template fields: "color" and the sorting fields (meshes are built by code).
  void Reflect(Reflector& r) override;
};

}  // namespace engine
