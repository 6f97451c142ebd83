/*
 * Hands the mesh to the renderer's queue under its object's current matrix; without a mesh, or at
 * alpha 0, nothing is queued.
 */
#include "engine/render/MeshRenderer.h"

#include "engine/core/Reflect.h"
#include "engine/core/Transform.h"

namespace engine {

void MeshRenderer::Reflect(Reflector& r) {
  RenderComponent::Reflect(r);
  r.Field("color", color);
}

void MeshRenderer::Submit(Renderer& renderer) {
  if (!mesh || color.a <= 0.0f) return;
  renderer.SubmitMesh(*mesh, transform().localToWorldMatrix(), texture, color, sortingLayerID(), sortingOrder(), blend);
}

}  // namespace engine
