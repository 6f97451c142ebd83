#pragma once
// The interface's visible triangles as the toolkit last built them, grouped into runs of one
// texture in draw order: the baseline that draws the same rows straight through the renderer,
// with no objects, layout, meshes or clipping.

#include <memory>
#include <vector>

#include "engine/core/Transform.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

namespace benchui {

struct Run {
  std::shared_ptr<engine::Texture> texture;
  std::vector<engine::ScreenVertex> verts;
  std::vector<int> indices;
};

// screenHeight turns the interface's y-up points into the renderer's y-down pixels.
inline std::vector<Run> CaptureRuns(float screenHeight) {
  std::vector<Run> runs;
  for (const engine::UIDrawItem& item : engine::UISystem::BuildDrawList()) {
    const engine::VertexHelper& mesh = item.graphic->mesh();
    if (mesh.indices().empty()) continue;
    if (item.clipped) {
      engine::Vec3 c[4];
      item.graphic->rectTransform()->GetWorldCorners(c);
      if (c[2].y < item.clip.y || c[0].y > item.clip.yMax()) continue;
    }
    auto tex = item.graphic->mainTexture();
    if (runs.empty() || runs.back().texture != tex) runs.push_back({tex, {}, {}});
    Run& run = runs.back();
    engine::Mat4 m = item.graphic->transform().localToWorldMatrix();
    int base = static_cast<int>(run.verts.size());
    for (const engine::UIVertex& v : mesh.verts()) {
      engine::Vec3 w = m.MultiplyPoint(v.position);
      run.verts.push_back({w.x, screenHeight - w.y, v.color, v.uv.x, v.uv.y});
    }
    for (int i : mesh.indices()) run.indices.push_back(base + i);
  }
  return runs;
}

}  // namespace benchui
