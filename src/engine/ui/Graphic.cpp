/*
 * Keeps a graphic's mesh in step with its rectangle and colour, and answers whether a canvas point
 * hits it. Setters only mark the mesh dirty; mesh() does the rebuilding when it is next asked for,
 * through OnPopulateMesh, which subclasses replace.
 */
#include "engine/ui/Graphic.h"

#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/LayoutRebuilder.h"
#include "engine/ui/RectTransform.h"

namespace engine {

void VertexHelper::AddUIVertexQuad(const UIVertex q[4]) {
  int start = currentVertCount();
  for (int i = 0; i < 4; ++i) m_verts.push_back(q[i]);
  AddTriangle(start, start + 1, start + 2);
  AddTriangle(start + 2, start + 3, start);
}

void Graphic::SetColor(Color c) {
  if (c == m_color) return;
  m_color = c;
  SetVerticesDirty();
}

RectTransform* Graphic::rectTransform() const { return GetComponent<RectTransform>(); }

Canvas* Graphic::canvas() const {
  for (const Transform* t = &transform(); t; t = t->parent())
    if (auto* c = t->gameObject().GetComponent<Canvas>(); c && c->enabled()) return c;
  return nullptr;
}

float Graphic::pixelsPerUnit() const {
  Canvas* c = canvas();
  return c ? c->scaleFactor : 1.0f;
}

void Graphic::SetVerticesDirty() { m_fVertsDirty = true; }

// An inactive or disabled graphic asks for no layout; OnEnable marks everything dirty when it
// returns.
void Graphic::SetLayoutDirty() {
  if (!isActiveAndEnabled()) return;
  if (auto* rt = rectTransform()) LayoutRebuilder::MarkLayoutForRebuild(*rt);
}

Rect Graphic::GetPixelAdjustedRect() const {
  RectTransform* rt = rectTransform();
  return rt ? rt->rect() : Rect{};
}

const VertexHelper& Graphic::mesh() {
  Rect r = GetPixelAdjustedRect();
  if (m_fVertsDirty || !(r == m_builtFor)) {
    // The flag is cleared before building, so a graphic that marks itself dirty while it builds is
    // built again on the next call.
    m_fVertsDirty = false;
    m_builtFor = r;
    m_mesh.Clear();
    OnPopulateMesh(m_mesh);
  }
  return m_mesh;
}

void Graphic::OnPopulateMesh(VertexHelper& vh) {
  Rect r = GetPixelAdjustedRect();
  // The corners run bottom-left, top-left, top-right, bottom-right. Texture v runs down, so the
  // bottom edge has v 1.
  UIVertex q[4] = {{{r.x, r.y, 0}, m_color, {0, 1}},
                   {{r.x, r.yMax(), 0}, m_color, {0, 0}},
                   {{r.xMax(), r.yMax(), 0}, m_color, {1, 0}},
                   {{r.xMax(), r.y, 0}, m_color, {1, 1}}};
  vh.AddUIVertexQuad(q);
}

// Edges count as inside. The finer test runs only after the rectangle test has passed.
bool Graphic::ContainsCanvasPoint(Vec2 p) const {
  RectTransform* rt = rectTransform();
  if (!rt) return false;
  Vec2 local;
  if (!rt->CanvasPointToLocal(p, local)) return false;
  Rect r = rt->rect();
  if (local.x < r.x || local.x > r.xMax() || local.y < r.y || local.y > r.yMax()) return false;
  return const_cast<Graphic*>(this)->IsRaycastLocationValid(local);
}

void Graphic::OnEnable() {
  SetAllDirty();
  UISystem::EnsureAttached();
}
void Graphic::OnDisable() { SetLayoutDirty(); }

void Graphic::Reflect(Reflector& r) {
  Component::Reflect(r);
  r.Field("color", m_color);
  r.Field("raycastTarget", raycastTarget);
  // Reflection writes the colour directly, past SetColor, so the mesh has to be marked here.
  if (r.mode() == Reflector::Mode::Read || r.mode() == Reflector::Mode::Apply) m_fVertsDirty = true;
}

}  // namespace engine
