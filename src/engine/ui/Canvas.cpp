/*
 * Keeps the list of enabled canvases and turns the object trees under them into an ordered list of
 * graphics, each with its opacity, pointer flag and clip rectangle. Screen canvases are batched by
 * texture and blend mode and drawn in pixels; world canvases are handed to the renderer as world
 * items. Sizes and layouts are brought up to date before a screen list is built, since graphics
 * are placed by them. One shared state holds the canvases, the render size override, the engine
 * hooks and the last statistics. The first canvas enabled hooks drawing and input into the
 * engine's frame.
 */
#include "engine/ui/Canvas.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "engine/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/ui/UIEnumJson.h"
#include "engine/Layers.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderPipeline.h"
#include "engine/render/Renderer.h"
#include "engine/render/SortingLayer.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/LayoutRebuilder.h"
#include "engine/ui/RectTransform.h"
#include "engine/core/Resets.h"

namespace {
// The value itself is not needed: initializing it registers UISystem::Reset while statics are
// being set up.
const bool s_registeredReset = engine::Resets::Register(&engine::UISystem::Reset);
}  // namespace

namespace engine {

namespace {
struct State {
  std::vector<Canvas*> canvases;
  // Empty means the size follows the screen.
  std::optional<Vec2> renderSize;
  bool drawnByOwner = false;
  // The engine whose stages hold the two handlers below; null when none does. The handles mean
  // something to that engine alone.
  Engine* attached = nullptr;
  int renderHandle = 0, inputHandle = 0;
  UISystem::Stats stats;
};
// Built on the first call, so it is ready for a caller that runs during static initialization too.
State& S() {
  static State s;
  return s;
}
}  // namespace

// --- Canvas ----------------------------------------------------------------------------------

const std::vector<Canvas*>& Canvas::allCanvases() { return S().canvases; }

// Only enabled canvases above count: disabling a parent canvas makes the nested one a root.
bool Canvas::isRootCanvas() const {
  for (const Transform* t = transform().parent(); t; t = t->parent())
    if (auto* c = t->gameObject().GetComponent<Canvas>(); c && c->enabled()) return false;
  return true;
}

Canvas* Canvas::rootCanvas() {
  Canvas* root = this;
  // Climbs to the top without stopping, so the highest enabled canvas wins; with none above, the
  // canvas is its own root.
  for (const Transform* t = transform().parent(); t; t = t->parent())
    if (auto* c = t->gameObject().GetComponent<Canvas>(); c && c->enabled()) root = c;
  return root;
}

// Asks the nearest enabled canvas above, which asks in turn until one is a root or overrides. With
// a root at order 5 and a plain nested canvas whose own field says 9, the answer is 5.
int Canvas::effectiveSortingOrder() {
  if (isRootCanvas() || overrideSorting) return sortingOrder;
  for (const Transform* t = transform().parent(); t; t = t->parent())
    if (auto* c = t->gameObject().GetComponent<Canvas>(); c && c->enabled()) return c->effectiveSortingOrder();
  return sortingOrder;
}

int Canvas::effectiveSortingLayer() {
  if (isRootCanvas() || overrideSorting) return sortingLayerID;
  for (const Transform* t = transform().parent(); t; t = t->parent())
    if (auto* c = t->gameObject().GetComponent<Canvas>(); c && c->enabled()) return c->effectiveSortingLayer();
  return sortingLayerID;
}

void Canvas::SetSortingLayerName(const std::string& name) { sortingLayerID = SortingLayer::NameToID(name); }

void Canvas::SetRenderSize(int width, int height) { S().renderSize = Vec2{static_cast<float>(width), static_cast<float>(height)}; }
void Canvas::ClearRenderSize() { S().renderSize.reset(); }
Vec2 Canvas::renderSize() {
  if (S().renderSize) return *S().renderSize;
  return {static_cast<float>(RenderPipeline::screenWidth()), static_cast<float>(RenderPipeline::screenHeight())};
}

// Makes the rectangle cover the render size after scaling: at 1920x1080 with scale 2 the size is
// 960x540 units, centred on (960, 540). World canvases keep the placement they were given.
void Canvas::FitToScreen() {
  if (renderMode == RenderMode::WorldSpace) return;
  auto* rt = GetComponent<RectTransform>();
  if (!rt) rt = gameObject().AddComponent<RectTransform>();
  Vec2 size = renderSize();
  // Guards the divisions below against a zero or negative factor.
  float scale = scaleFactor > 0 ? scaleFactor : 1.0f;
  rt->SetPivot({0.5f, 0.5f});
  rt->SetSizeDelta({size.x / scale, size.y / scale});
  transform().SetLocalScale({scale, scale, scale});
  transform().SetRotation(Quat::identity());
  transform().SetPosition({size.x * 0.5f, size.y * 0.5f, 0});
  rt->AdoptTransformPosition();
}

// Root sizes are set first, because layouts below a root are computed from its rectangle.
void Canvas::ForceUpdateCanvases() {
  for (Canvas* c : S().canvases)
    if (c->isRootCanvas()) c->FitToScreen();
  LayoutRebuilder::RebuildMarked();
}

void Canvas::OnEnable() {
  auto& v = S().canvases;
  // Keeps a canvas from being listed, and so drawn, twice.
  if (std::find(v.begin(), v.end(), this) == v.end()) v.push_back(this);
  if (isRootCanvas()) FitToScreen();
  UISystem::EnsureAttached();
}
void Canvas::OnDisable() { std::erase(S().canvases, this); }
// Repeats the removal for a canvas destroyed without OnDisable; the list holds raw pointers and
// must not outlive them. Erasing an absent entry does nothing.
Canvas::~Canvas() { std::erase(S().canvases, this); }

void Canvas::Reflect(Reflector& r) {
  Component::Reflect(r);
  r.Field("renderMode", renderMode);
  r.Field("overrideSorting", overrideSorting);
  r.Field("sortingOrder", sortingOrder);
  r.Field("sortingLayerID", sortingLayerID);
  // When reading, a layer name takes precedence over the id read just above; without a name the id
  // stands. Names are not written back.
  if (r.mode() == Reflector::Mode::Read) {
    std::string layer;
    r.Field("sortingLayerName", layer);
    if (!layer.empty()) sortingLayerID = SortingLayer::NameToID(layer);
  }
  r.Field("scaleFactor", scaleFactor);
  r.Field("referencePixelsPerUnit", referencePixelsPerUnit);
  r.Field("planeDistance", planeDistance);
  r.Ref("worldCamera", worldCamera);
}

// --- CanvasGroup -----------------------------------------------------------------------------

namespace {
// Visits the enabled groups from the object itself upward, nearest first, until fn returns false.
// Disabled groups are passed over without ending the walk.
template <typename Fn>
void ForGroups(const GameObject& go, Fn&& fn) {
  for (const Transform* t = &go.transform(); t; t = t->parent()) {
    for (CanvasGroup* g : t->gameObject().GetComponents<CanvasGroup>())
      if (g->enabled() && !fn(*g)) return;
  }
}
}  // namespace

float CanvasGroup::AlphaOf(const GameObject& go) {
  float a = 1;
  ForGroups(go, [&](CanvasGroup& g) {
    // A group at 0.5 under one at 0.8 gives 0.4; if the inner one ignores its parents, the walk
    // ends there with 0.5.
    a *= g.alpha;
    return !g.ignoreParentGroups;
  });
  return a;
}
bool CanvasGroup::InteractableOf(const GameObject& go) {
  bool v = true;
  ForGroups(go, [&](CanvasGroup& g) {
    v = v && g.interactable;
    // One false settles the answer, so the climb stops early. Without groups the result stays
    // true.
    return v && !g.ignoreParentGroups;
  });
  return v;
}
bool CanvasGroup::BlocksRaycastsOf(const GameObject& go) {
  bool v = true;
  ForGroups(go, [&](CanvasGroup& g) {
    v = v && g.blocksRaycasts;
    return v && !g.ignoreParentGroups;
  });
  return v;
}

void CanvasGroup::Reflect(Reflector& r) {
  Component::Reflect(r);
  r.Field("alpha", alpha);
  r.Field("interactable", interactable);
  r.Field("blocksRaycasts", blocksRaycasts);
  r.Field("ignoreParentGroups", ignoreParentGroups);
}

void RectMask2D::Reflect(Reflector& r) { Component::Reflect(r); }

// --- Draw list -------------------------------------------------------------------------------

namespace {

// The graphics that sort together under one layer and order: those of a root canvas, or of a
// nested canvas that overrides sorting.
struct Bucket {
  int layer, order, sequence;
  std::vector<UIDrawItem> items;
};

// What an object inherits on the way down. Walk takes it by value, so what a branch changes never
// reaches its siblings.
struct WalkState {
  float alpha = 1;
  bool blocks = true;
  bool clipped = false;
  Rect clip;
  Canvas* canvas = nullptr;
};

// Whether nothing of the graphic would show: its opacity in the tree, its tint or every one of its
// vertex colours is fully transparent. Such a graphic (a click-catcher, say) needs its hit area,
// not a draw.
bool Invisible(const UIDrawItem& item) {
  // An empty mesh also counts as invisible, and is tested first because all_of over no vertices
  // would be true anyway.
  const VertexHelper& mesh = item.graphic->mesh();
  if (mesh.indices().empty() || item.alpha <= 0.0f || item.graphic->tint().a <= 0.0f) return true;
  return std::all_of(mesh.verts().begin(), mesh.verts().end(), [](const UIVertex& v) { return v.color.a <= 0.0f; });
}

// Rectangles that do not meet give zero size, not a negative one: x spans 0 to 100 and 150 to 200
// yield width max(0, 100 - 150) = 0. Render skips such clips.
Rect Intersect(Rect a, Rect b) {
  float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
  float x1 = std::min(a.xMax(), b.xMax()), y1 = std::min(a.yMax(), b.yMax());
  return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

// Collects graphics depth first, parent before children and siblings in order, which is what puts
// later siblings on top. Groups, canvas and mask are applied before the object's own graphics are
// added, so they affect those too. An inactive object ends its whole branch.
void Walk(GameObject& go, WalkState st, size_t bucket, std::vector<Bucket>& buckets, bool isRoot) {
  if (!go.activeInHierarchy()) return;
  for (CanvasGroup* g : go.GetComponents<CanvasGroup>()) {
    if (!g->enabled()) continue;
    // Replaces the inherited values instead of combining them, the top-down match of ending the
    // upward walk in ForGroups.
    if (g->ignoreParentGroups) {
      st.alpha = g->alpha;
      st.blocks = g->blocksRaycasts;
    } else {
      st.alpha *= g->alpha;
      st.blocks = st.blocks && g->blocksRaycasts;
    }
  }
  if (auto* c = go.GetComponent<Canvas>(); c && c->enabled()) {
    st.canvas = c;
    if (!isRoot && c->overrideSorting) {
      // The bucket is passed on as an index because this push may reallocate the vector and would
      // break a reference.
      buckets.push_back({c->sortingLayerID, c->sortingOrder, static_cast<int>(buckets.size()), {}});
      bucket = buckets.size() - 1;
    }
  }
  if (auto* m = go.GetComponent<RectMask2D>(); m && m->enabled()) {
    if (auto* rt = go.GetComponent<RectTransform>()) {
      Vec3 c[4];
      rt->GetWorldCorners(c);
      // The clip is the upright box around the four corners, so a rotated mask clips to its
      // bounding box, not its slanted outline.
      float x0 = c[0].x, x1 = c[0].x, y0 = c[0].y, y1 = c[0].y;
      for (const Vec3& p : c) {
        x0 = std::min(x0, p.x), x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
      }
      Rect r{x0, y0, x1 - x0, y1 - y0};
      // Nested masks can only narrow the clip. The first mask has nothing to intersect with, as
      // the default rectangle is meaningless until clipped is set.
      st.clip = st.clipped ? Intersect(st.clip, r) : r;
      st.clipped = true;
    }
  }
  for (const auto& comp : go.components())
    if (auto* g = dynamic_cast<Graphic*>(comp.get()); g && g->isActiveAndEnabled() && !g->isMarkedForDestroy())
      buckets[bucket].items.push_back({g, st.canvas, st.alpha, st.blocks, st.clipped, st.clip});
  for (Transform* child : go.transform().children()) Walk(child->gameObject(), st, bucket, buckets, false);
}

}  // namespace

namespace {
// The graphics of the root canvases of one kind (placed in the world, or on the screen), in draw
// order; world canvases only on the layers of the mask.
std::vector<UIDrawItem> DrawListOf(bool world, unsigned layerMask) {
  std::vector<Bucket> buckets;
  for (Canvas* c : S().canvases) {
    // Nested canvases are reached by Walk from their root; starting from them as well would list
    // their graphics twice.
    if (!c->isActiveAndEnabled() || !c->isRootCanvas()) continue;
    if ((c->renderMode == Canvas::RenderMode::WorldSpace) != world) continue;
    if (world && !(layerMask & Layers::Mask(c->gameObject().layer()))) continue;
    buckets.push_back({c->sortingLayerID, c->sortingOrder, static_cast<int>(buckets.size()), {}});
    Walk(c->gameObject(), WalkState{}, buckets.size() - 1, buckets, true);
  }
  // Must be stable: on equal layer and order, canvases keep their enable order and a nested bucket
  // stays after its root's.
  std::stable_sort(buckets.begin(), buckets.end(), [](const Bucket& a, const Bucket& b) {
    if (a.layer != b.layer) return a.layer < b.layer;
    return a.order < b.order;
  });
  std::vector<UIDrawItem> out;
  for (auto& b : buckets) out.insert(out.end(), b.items.begin(), b.items.end());
  return out;
}
}  // namespace

std::vector<UIDrawItem> UISystem::BuildDrawList() { return DrawListOf(false, 0); }

void UISystem::SubmitWorldCanvases(Renderer& renderer, unsigned layerMask) {
  // Pending layouts are settled before positions are read. No fitting is needed, since FitToScreen
  // leaves world canvases alone.
  LayoutRebuilder::RebuildMarked();
  for (const UIDrawItem& item : DrawListOf(true, layerMask)) {
    if (Invisible(item)) continue;
    const VertexHelper& mesh = item.graphic->mesh();
    Renderer::WorldItem w;
    w.texture = item.graphic->mainTexture();
    w.blend = item.graphic->blendMode();
    // The whole canvas sorts as one among the world's renderers: by its own layer and order,
    // then by the depth of its root; within it, hierarchy order (submission order) holds.
    Canvas* root = item.canvas ? item.canvas->rootCanvas() : nullptr;
    w.sortingLayer = root ? root->sortingLayerID : 0;
    w.sortingOrder = root ? root->sortingOrder : 0;
    if (item.canvas && item.canvas->overrideSorting) {
      w.sortingLayer = item.canvas->sortingLayerID;
      w.sortingOrder = item.canvas->sortingOrder;
    }
    w.sortPoint = root ? root->transform().position() : item.graphic->transform().position();
    Mat4 m = item.graphic->transform().localToWorldMatrix();
    Color tint = item.graphic->tint();
    // Group opacity is folded into the tint: tint alpha 0.8 under a group at 0.5 draws at 0.4.
    tint.a *= item.alpha;
    w.vertices.reserve(mesh.verts().size());
    for (const UIVertex& v : mesh.verts())
      w.vertices.push_back({m.MultiplyPoint(v.position), v.uv, render::Multiply(v.color, tint)});
    w.indices = mesh.indices();
    renderer.Submit(std::move(w));
  }
}

// --- Drawing ---------------------------------------------------------------------------------

namespace {

// Texture coordinates and colour are blended along with the position, so a cut edge shows the same
// picture as the uncut triangle would.
ScreenVertex Lerp(const ScreenVertex& a, const ScreenVertex& b, float t) {
  ScreenVertex v;
  v.x = a.x + (b.x - a.x) * t;
  v.y = a.y + (b.y - a.y) * t;
  v.u = a.u + (b.u - a.u) * t;
  v.v = a.v + (b.v - a.v) * t;
  v.color = render::Mix(a.color, b.color, t);
  return v;
}

// Clips a polygon to one side of an axis-aligned line (Sutherland-Hodgman).
void ClipSide(std::vector<ScreenVertex>& poly, int axis, float bound, bool keepBelow) {
  std::vector<ScreenVertex> out;
  auto inside = [&](const ScreenVertex& v) {
    float c = axis == 0 ? v.x : v.y;
    return keepBelow ? c <= bound : c >= bound;
  };
  for (size_t i = 0; i < poly.size(); ++i) {
    const ScreenVertex& a = poly[i];
    const ScreenVertex& b = poly[(i + 1) % poly.size()];
    bool ia = inside(a), ib = inside(b);
    if (ia) out.push_back(a);
    // The edge crosses the line. One end is inside and the other is not, so ca and cb differ and
    // the division is never by zero. From x = 0 to x = 10 with the bound at 4, the new point lies
    // at t = 0.4.
    if (ia != ib) {
      float ca = axis == 0 ? a.x : a.y, cb = axis == 0 ? b.x : b.y;
      out.push_back(Lerp(a, b, (bound - ca) / (cb - ca)));
    }
  }
  poly = std::move(out);
}

// Geometry gathered for a single draw call. It may grow only while the texture and blend mode stay
// the same.
struct Batch {
  Texture* texture = nullptr;
  BlendMode blend = BlendMode::Blend;
  // Keeps the texture behind the raw pointer alive until the batch is drawn.
  std::shared_ptr<Texture> hold;
  std::vector<ScreenVertex> verts;
  std::vector<int> indices;
  // False until a graphic has set the key above, so the initial null texture is not taken for a
  // running batch.
  bool any = false;
};

// Draws what has gathered and empties the lists but leaves the key, so the same batch can go on
// filling. An empty batch costs no draw call.
void Flush(Renderer& r, Batch& b, UISystem::Stats& stats) {
  if (!b.indices.empty()) {
    r.DrawGeometry(b.texture, b.verts, b.indices, b.blend);
    stats.triangles += static_cast<int>(b.indices.size() / 3);
  }
  b.verts.clear();
  b.indices.clear();
}

}  // namespace

void UISystem::Render(Renderer& renderer, const Graphic* from) {
  Canvas::ForceUpdateCanvases();
  std::vector<UIDrawItem> list = BuildDrawList();
  float height = static_cast<float>(renderer.outputHeight());
  Stats stats;
  Batch batch;
  std::vector<ScreenVertex> poly;
  auto first = list.begin();
  if (from) {
    auto it = std::find_if(list.begin(), list.end(), [from](const UIDrawItem& item) { return item.graphic == from; });
    if (it != list.end()) first = it;
  }
  for (auto at = first; at != list.end(); ++at) {
    const UIDrawItem& item = *at;
    if (Invisible(item)) continue;
    const VertexHelper& mesh = item.graphic->mesh();
    if (item.clipped && (item.clip.width <= 0 || item.clip.height <= 0)) continue;
    if (!item.clipped && item.graphic->drawsItself()) {
      // What was gathered earlier must reach the target first, or it would end up on top of this
      // graphic.
      Flush(renderer, batch, stats);
      batch.any = false;
      // A false result falls through, and the graphic is drawn from its mesh like the others.
      if (item.graphic->DrawItself(renderer)) {
        ++stats.graphics;
        continue;
      }
    }
    std::shared_ptr<Texture> tex = item.graphic->mainTexture();
    const BlendMode blend = item.graphic->blendMode();
    if (tex.get() != batch.texture || blend != batch.blend || !batch.any) {
      // Flushes before the key and hold change, since the old texture is still needed for this
      // draw.
      Flush(renderer, batch, stats);
      batch.texture = tex.get();
      batch.blend = blend;
      batch.hold = tex;
      batch.any = true;
    }
    Mat4 m = item.graphic->transform().localToWorldMatrix();
    Color tint = item.graphic->tint();
    tint.a *= item.alpha;
    auto toScreen = [&](const UIVertex& v) {
      Vec3 w = m.MultiplyPoint(v.position);
      ScreenVertex s;
      s.x = w.x;
      s.y = w.y;  // canvas pixels until flipped below
      s.color = render::Multiply(v.color, tint);
      s.u = v.uv.x;
      s.v = v.uv.y;
      return s;
    };
    const auto& verts = mesh.verts();
    const auto& idx = mesh.indices();
    if (!item.clipped) {
      ++stats.graphics;
      // Mesh indices count from the graphic's own first vertex, so they are shifted by the
      // vertices already gathered: with 8 in the batch, index 2 becomes 10.
      int base = static_cast<int>(batch.verts.size());
      for (const UIVertex& v : verts) {
        ScreenVertex s = toScreen(v);
        // Canvas y runs up and screen y runs down: at height 1080, y = 100 becomes 980.
        s.y = height - s.y;
        batch.verts.push_back(s);
      }
      for (int i : idx) batch.indices.push_back(base + i);
      continue;
    }
    const Rect& c = item.clip;
    std::vector<ScreenVertex> sv;
    sv.reserve(verts.size());
    // The bounds of the transformed vertices choose the cheapest path: skip the graphic, append it
    // whole, or cut it triangle by triangle.
    float x0 = 1e30f, x1 = -1e30f, y0 = 1e30f, y1 = -1e30f;
    for (const UIVertex& v : verts) {
      sv.push_back(toScreen(v));
      x0 = std::min(x0, sv.back().x), x1 = std::max(x1, sv.back().x);
      y0 = std::min(y0, sv.back().y), y1 = std::max(y1, sv.back().y);
    }
    if (x1 < c.x || x0 > c.xMax() || y1 < c.y || y0 > c.yMax()) continue;  // wholly outside
    ++stats.graphics;
    bool inside = x0 >= c.x && x1 <= c.xMax() && y0 >= c.y && y1 <= c.yMax();
    if (inside) {
      int base = static_cast<int>(batch.verts.size());
      for (ScreenVertex s : sv) {
        s.y = height - s.y;
        batch.verts.push_back(s);
      }
      for (int i : idx) batch.indices.push_back(base + i);
      continue;
    }
    for (size_t t = 0; t + 2 < idx.size(); t += 3) {
      // Cutting happens before the flip, because the clip rectangle is in canvas pixels with y up.
      // Each of the four sides can add a corner, so the result may have more than three points.
      poly = {sv[static_cast<size_t>(idx[t])], sv[static_cast<size_t>(idx[t + 1])], sv[static_cast<size_t>(idx[t + 2])]};
      ClipSide(poly, 0, c.x, false);
      if (!poly.empty()) ClipSide(poly, 0, c.xMax(), true);
      if (!poly.empty()) ClipSide(poly, 1, c.y, false);
      if (!poly.empty()) ClipSide(poly, 1, c.yMax(), true);
      // Nothing with an area is left of this triangle.
      if (poly.size() < 3) continue;
      int base = static_cast<int>(batch.verts.size());
      for (ScreenVertex s : poly) {
        s.y = height - s.y;
        batch.verts.push_back(s);
      }
      // Splits the convex polygon into a fan around its first point: five points give (0,1,2),
      // (0,2,3) and (0,3,4).
      for (int k = 1; k + 1 < static_cast<int>(poly.size()); ++k) batch.indices.insert(batch.indices.end(), {base, base + k, base + k + 1});
    }
  }
  // The last batch has no successor to push it out. Triangles are counted in Flush, so graphics
  // that draw themselves add none to the statistics.
  Flush(renderer, batch, stats);
  S().stats = stats;
}

void UISystem::SetDrawnByOwner(bool byOwner) { S().drawnByOwner = byOwner; }

UISystem::Stats UISystem::lastStats() { return S().stats; }

void UISystem::EnsureAttached() {
  Engine* e = Engine::instance;
  State& s = S();
  // Repeated calls for the same engine do nothing, which lets each canvas call this on enable; a
  // different engine instance gets its own handlers.
  if (!e || s.attached == e) return;
  s.attached = e;
  s.renderHandle = e->AddStageHandler(
      FrameStage::Render,
      [] {
        // The owner flag is read every frame, so changing it takes effect without attaching again.
        if (Renderer* r = RenderPipeline::renderer(); r && !S().drawnByOwner) Render(*r);
      },
      100);
  s.inputHandle = e->AddStageHandler(FrameStage::Input, [] { EventSystem::instance().ProcessPlatform(); }, 100);
}

void UISystem::Reset() {
  State& s = S();
  // Handlers are removed only if the engine attached to is still the current one; otherwise the
  // stored pointer may refer to an engine that is gone.
  if (s.attached && Engine::instance == s.attached) {
    s.attached->RemoveStageHandler(s.renderHandle);
    s.attached->RemoveStageHandler(s.inputHandle);
  }
  // Lets the next canvas enabled attach again.
  s.attached = nullptr;
  s.drawnByOwner = false;
  s.renderSize.reset();
  s.stats = {};
  LayoutRebuilder::Reset();
  EventSystem::instance().Reset();
}

}  // namespace engine
