/*
 * Offers the mesh, texture and placement of a referenced renderer to the shadow projection.
 * FUsable gates both routes, so ShadowCaster either gets the whole mesh at once or finds a
 * triangle count of zero and hides the shadow.
 */
#include "render/shadows/MeshShadowCaster.h"

#include "engine/core/Reflect.h"
#include "engine/core/Transform.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Texture.h"

using engine::Vec3;

void MeshShadowCaster::Reflect(engine::Reflector& r) { r.Ref("sourceMesh", sourceMesh); }

bool MeshShadowCaster::FUsable() const {
  engine::MeshRenderer* mr = sourceMesh.get();
  return mr && mr->isActiveAndEnabled() && mr->mesh && !mr->mesh->triangles.empty() &&
         mr->mesh->triangles.size() % 3 == 0;
}

bool MeshShadowCaster::FTryGetGPUShadowInfo(GPUShadowableObjectInfo& info) {
  if (!FUsable()) return false;
  engine::MeshRenderer* mr = sourceMesh.get();
  info.matrix = mr->transform().localToWorldMatrix();
  info.mat = mr->texture;
  info.mesh = mr->mesh;
  return true;
}

int MeshShadowCaster::CShadow() {
  if (!FUsable()) return 0;
  return static_cast<int>(sourceMesh->mesh->triangles.size() / 3);
}

void MeshShadowCaster::GetShadowInfo(int index, ShadowableObjectInfo& info) {
  // Cleared first and set to 3 only at the end, so every early return leaves an empty polygon,
  // which the projection skips.
  info.cPos = 0;
  if (!FUsable()) return;
  engine::MeshRenderer* mr = sourceMesh.get();
  const engine::Mesh& mesh = *mr->mesh;
  if (index < 0 || static_cast<size_t>(index) * 3 + 2 >= mesh.triangles.size()) return;
  if (info.aPos.size() < 3) {
    info.aPos.resize(6);
    info.aSt.resize(6);
  }
  const engine::Mat4 m = mr->transform().localToWorldMatrix();
  const float tw = mr->texture ? static_cast<float>(mr->texture->width()) : 1.0f;
  const float th = mr->texture ? static_cast<float>(mr->texture->height()) : 1.0f;
  for (int k = 0; k < 3; ++k) {
    const int v = mesh.triangles[static_cast<size_t>(index) * 3 + static_cast<size_t>(k)];
    if (v < 0 || static_cast<size_t>(v) >= mesh.vertices.size()) return;
    info.aPos[static_cast<size_t>(k)] = m.MultiplyPoint(mesh.vertices[static_cast<size_t>(v)]);
    const engine::Vec2 uv = static_cast<size_t>(v) < mesh.uv.size() ? mesh.uv[static_cast<size_t>(v)] : engine::Vec2{};
    // Coordinates are handed over in texels: 0.5 on a texture 64 wide gives 32. The collected
    // route divides by the size again.
    info.aSt[static_cast<size_t>(k)] = {uv.x * tw, uv.y * th};
  }
  const Vec3 n = Vec3::Cross(info.aPos[1] - info.aPos[0], info.aPos[2] - info.aPos[0]);
  // A triangle with almost no area gets a zero normal, which avoids dividing by a length near
  // zero.
  info.nrm = n.Length() <= 1e-5f ? Vec3{} : n / n.Length();
  info.tex = mr->texture;
  info.cPos = 3;
}
