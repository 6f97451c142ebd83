#pragma once
// The base of everything the interface draws: a colour, a mesh that it builds in its rectangle's
// local space (rebuilt when marked dirty or when the rectangle changes size), a texture, and
// whether it is a target of pointer hits. VertexHelper is the mesh being built.

#include <memory>
#include <vector>

#include "engine/Rect.h"
#include "engine/core/Component.h"
#include "engine/render/RenderMath.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"

namespace engine {

class Canvas;
class RectTransform;

struct UIVertex {
  Vec3 position;
  Color color{1, 1, 1, 1};
  Vec2 uv;
};

class VertexHelper {
 public:
  void Clear() {
    m_verts.clear();
    m_indices.clear();
  }
  int currentVertCount() const { return static_cast<int>(m_verts.size()); }
  int currentIndexCount() const { return static_cast<int>(m_indices.size()); }
  void AddVert(const UIVertex& v) { m_verts.push_back(v); }
  void AddVert(Vec3 position, Color color, Vec2 uv) { m_verts.push_back({position, color, uv}); }
  void AddTriangle(int a, int b, int c) { m_indices.insert(m_indices.end(), {a, b, c}); }
  // Four corners in order around the quad: triangles (0, 1, 2) and (2, 3, 0).
  void AddUIVertexQuad(const UIVertex quad[4]);
  const std::vector<UIVertex>& verts() const { return m_verts; }
  std::vector<UIVertex>& verts() { return m_verts; }
  const std::vector<int>& indices() const { return m_indices; }

 private:
  std::vector<UIVertex> m_verts;
  std::vector<int> m_indices;
};

class Graphic : public Component {
 public:
  Color color() const { return m_color; }
  void SetColor(Color c);
  bool raycastTarget = true;

  // A tint multiplied into the colour by controls (button states), separate from the colour.
  Color tint() const { return m_tint; }
  void SetTint(Color c) { m_tint = c; }

  RectTransform* rectTransform() const;
  // The nearest enabled canvas at or above this object; none outside every canvas.
  Canvas* canvas() const;
  virtual std::shared_ptr<Texture> mainTexture() { return nullptr; }
  // How the mesh combines with what is under it; the standard modes only.
  virtual BlendMode blendMode() const { return BlendMode::Blend; }
  // A graphic of a screen canvas that may draw itself straight into the renderer in place of its
  // mesh, at its place in the draw order: drawsItself says it may, and DrawItself draws, false to
  // have the mesh drawn as usual after all.
  virtual bool drawsItself() const { return false; }
  virtual bool DrawItself(Renderer& /*renderer*/) { return false; }
  // Canvas pixels per layout unit (the canvas's scale factor).
  float pixelsPerUnit() const;

  virtual void SetVerticesDirty();
  virtual void SetLayoutDirty();
  void SetAllDirty() {
    SetVerticesDirty();
    SetLayoutDirty();
  }
  bool verticesDirty() const { return m_fVertsDirty; }

  // The mesh, rebuilt first when dirty or when the rectangle changed size.
  const VertexHelper& mesh();
  // A finer hit test after the rectangle test (local point); true by default.
  virtual bool IsRaycastLocationValid(Vec2 /*local*/) { return true; }
  // Whether the canvas point lies in the rectangle.
  bool ContainsCanvasPoint(Vec2 canvasPoint) const;

  void OnEnable() override;
  void OnDisable() override;
  void OnTransformParentChanged() override { SetAllDirty(); }
  void Reflect(Reflector& r) override;

 protected:
  // Fills the mesh; by default one quad over the rectangle in the colour.
  virtual void OnPopulateMesh(VertexHelper& vh);
  Rect GetPixelAdjustedRect() const;

 private:
  Color m_color{1, 1, 1, 1};
  Color m_tint{1, 1, 1, 1};
  VertexHelper m_mesh;
  bool m_fVertsDirty = true;
  Rect m_builtFor{0, 0, -1, -1};
};

}  // namespace engine
