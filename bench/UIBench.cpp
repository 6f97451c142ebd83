// One interface frame at 1280 x 720 with the software renderer: a panel with a title and a scroll
// view of 200 rows (each a background, a label and a button with its own label) laid out and
// drawn, the view scrolled a little every frame. Side by side: the same frame drawn without the
// layout pass, and the baseline, the renderer drawing the frame's final triangles directly.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "UIDrawRuns.h"
#include "engine/core/GameObject.h"
#include "engine/core/SceneGraph.h"
#include "engine/core/Template.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/LayoutRebuilder.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/UIReflect.h"

using namespace engine;

namespace {

constexpr int W = 1280;
constexpr int H = 720;
constexpr int ROWS = 200;

// Builds the screen as JSON text, closing and reopening the raw strings to splice in each row's
// number: i = 7 gives an object named row7 whose label starts with "Row 7:". The names matter
// beyond this function, because Screen finds its objects by the paths panel/scroll and
// panel/scroll/content.
std::string ScreenTemplate() {
  std::string rows;
  for (int i = 0; i < ROWS; ++i) {
    // The comma goes before every row but the first, as JSON allows no trailing one.
    if (i) rows += ",";
    rows += R"({"name": "row)" + std::to_string(i) + R"(", "components": [{"type": "RectTransform"},
        {"type": "Image", "color": "#f0e6d2"}, {"type": "LayoutElement", "preferredHeight": 40},
        {"type": "HorizontalLayoutGroup", "spacing": 8, "padding": {"left": 8, "right": 8, "top": 4, "bottom": 4},
         "childForceExpandWidth": false}],
      "children": [
        {"name": "label", "components": [{"type": "RectTransform"}, {"type": "LayoutElement", "flexibleWidth": 1},
           {"type": "Text", "text": "Row )" + std::to_string(i) + R"(: <b>Beans</b> x3, a can of the finest", "fontSize": 18,
            "color": "#000000", "alignment": 3}]},
        {"name": "buy", "components": [{"type": "RectTransform"}, {"type": "LayoutElement", "preferredWidth": 120},
           {"type": "Image", "color": "#c81e1e"}, {"type": "Button"}],
         "children": [{"name": "text", "components": [{"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1],
            "sizeDelta": [0, 0]}, {"type": "Text", "text": "12 Meat", "fontSize": 16, "alignment": 4}]}]}]})";
  }
  // The rows become the children of content. Their preferred heights and gaps add up to 200 * 40 +
  // 199 * 4 = 8796 units, while the scroll view is 680 - 80 = 600 high, so most rows lie outside
  // its mask at any moment.
  return R"({"name": "canvas", "components": [{"type": "RectTransform"}, {"type": "Canvas"}],
    "children": [{"name": "panel", "components": [{"type": "RectTransform", "sizeDelta": [900, 680]},
        {"type": "Image", "color": "#302010"}],
      "children": [
        {"name": "title", "components": [{"type": "RectTransform", "anchorMin": [0, 1], "anchorMax": [1, 1], "pivot": [0.5, 1],
           "sizeDelta": [0, 50]}, {"type": "Text", "text": "Cinder Flats General Store", "fontSize": 32, "alignment": 1}]},
        {"name": "scroll", "components": [{"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1],
           "sizeDelta": [-40, -80], "anchoredPosition": [0, -20]}, {"type": "Image", "color": "#201008"}, {"type": "RectMask2D"},
           {"type": "ScrollRect", "content": "panel/scroll/content", "horizontal": false}],
         "children": [{"name": "content", "components": [{"type": "RectTransform", "anchorMin": [0, 1], "anchorMax": [1, 1],
             "pivot": [0.5, 1], "sizeDelta": [0, 0]},
             {"type": "VerticalLayoutGroup", "spacing": 4, "childForceExpandHeight": false},
             {"type": "ContentSizeFitter", "verticalFit": 2}],
           "children": [)" + rows + "]}]}]}]}";
}

// Owns the renderer and keeps plain pointers into the scene graph, which are valid only until the
// destructor resets it. The renderer is a member, so it outlives both resets in the destructor
// body.
struct Screen {
  std::unique_ptr<Renderer> renderer = Renderer::CreateOffscreen(W, H);
  GameObject* root = nullptr;
  ScrollRect* scroll = nullptr;
  RectTransform* content = nullptr;
  float t = 0;

  Screen() {
    // The scene and interface state are global, so each benchmark clears what an earlier one may
    // have left.
    SceneGraph::Reset();
    UISystem::Reset();
    // The template names its components by type string, so the types are registered before it is
    // instantiated.
    RegisterUIComponents();
    Canvas::SetRenderSize(W, H);
    auto tmpl = Template::Parse(ScreenTemplate(), "bench");
    root = Instantiate(*tmpl);
    Canvas::ForceUpdateCanvases();
    // The lookups are not checked for null; renaming an object in the template means changing
    // these paths too.
    scroll = root->transform().Find("panel/scroll")->gameObject().GetComponent<ScrollRect>();
    content = root->transform().Find("panel/scroll/content")->gameObject().GetComponent<RectTransform>();
    UISystem::Render(*renderer);  // glyphs into the atlas once
  }
  ~Screen() {
    SceneGraph::Reset();
    UISystem::Reset();
  }
  // Moves the normalized position from 1 towards 0 in steps of 0.003 and jumps back to 1 after
  // about 333 calls, so a long run passes over the whole list repeatedly.
  void Scroll() {
    t += 0.003f;
    if (t > 1) t = 0;
    scroll->SetVerticalNormalizedPosition(1 - t);
  }
};

void BM_UIScreenLayoutAndDraw(benchmark::State& state) {
  Screen s;
  for (auto _ : state) {
    s.Scroll();
    // Forced every frame, so the layout cost is paid on each iteration whether or not scrolling
    // alone would call for it.
    LayoutRebuilder::ForceRebuildLayoutImmediate(*s.content);
    s.renderer->Clear({0, 0, 0, 1});
    UISystem::Render(*s.renderer);
  }
  // These describe the last frame drawn, not an average; the number of visible rows can vary with
  // the scroll position.
  state.counters["triangles"] = UISystem::lastStats().triangles;
  state.counters["graphics"] = UISystem::lastStats().graphics;
}
BENCHMARK(BM_UIScreenLayoutAndDraw)->Unit(benchmark::kMillisecond);

// Scrolls and draws just as the benchmark above does, so the difference between the two times is
// roughly the price of the forced layout.
void BM_UIScreenDrawOnly(benchmark::State& state) {
  Screen s;
  for (auto _ : state) {
    s.Scroll();
    s.renderer->Clear({0, 0, 0, 1});
    UISystem::Render(*s.renderer);
  }
}
BENCHMARK(BM_UIScreenDrawOnly)->Unit(benchmark::kMillisecond);

// The baseline: the same visible triangles (as the toolkit last sent them) drawn straight through
// the renderer, with no objects, layout, meshes or clipping.
void BM_UIScreenBaselineRawTriangles(benchmark::State& state) {
  // The full screen is still built, because the triangles are captured from it and drawn with its
  // renderer. Declared before the runs, it is also destroyed after them.
  Screen s;
  s.Scroll();
  Canvas::ForceUpdateCanvases();
  // Captured once outside the timed loop, so every iteration draws the same fixed scroll position
  // and pays nothing for producing the geometry.
  std::vector<benchui::Run> runs = benchui::CaptureRuns(H);
  for (auto _ : state) {
    s.renderer->Clear({0, 0, 0, 1});
    for (benchui::Run& run : runs) s.renderer->DrawGeometry(run.texture.get(), run.verts, run.indices);
  }
}
BENCHMARK(BM_UIScreenBaselineRawTriangles)->Unit(benchmark::kMillisecond);

}  // namespace
