#pragma once
// The shadow of a mesh renderer: the source's own mesh, cast through the source's placement.
// Nothing to draw while the renderer is missing, disabled or has no triangle mesh.

#include <vector>

#include "engine/core/Ref.h"
#include "render/shadows/ShadowCaster.h"

namespace engine {
class MeshRenderer;
}

class MeshShadowCaster : public ShadowCaster {
 public:
  engine::Ref<engine::MeshRenderer> sourceMesh;

  bool FTryGetGPUShadowInfo(GPUShadowableObjectInfo& info) override;
  // 0 exactly when the mesh route fails (so the collected route never draws for it), else one
  // triangle per description.
  int CShadow() override;
  void GetShadowInfo(int index, ShadowableObjectInfo& info) override;
  // Template fields: "sourceMesh" (a reference to the renderer).
  void Reflect(engine::Reflector& r) override;

 private:
  bool FUsable() const;
};
