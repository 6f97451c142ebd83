#pragma once
// Shared set-up of the interface tests: a clean object model and toolkit, a root canvas of a
// fixed render size built from template text, lookups by path, and simulated pointer frames.

#include <gtest/gtest.h>

#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Resets.h"
#include "engine/core/SceneGraph.h"
#include "engine/core/Template.h"
#include "engine/render/RenderPipeline.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UIReflect.h"

namespace uitest {

using namespace engine;

class UIScene : public ::testing::Test {
 protected:
  static constexpr int W = 400;
  static constexpr int H = 300;

  void SetUp() override {
    RegisterUIComponents();
    Canvas::SetRenderSize(W, H);
  }
  void TearDown() override {
    engine::Resets::RunAll();
  }

  // A root canvas holding the given children (a JSON array of nodes), laid out.
  GameObject* Build(const std::string& children) {
    std::string text = R"({"name": "canvas", "components": [{"type": "RectTransform"}, {"type": "Canvas"}],
                          "children": )" + children + "}";
    auto tmpl = Template::Parse(text, "test");
    EXPECT_NE(tmpl, nullptr);
    if (!tmpl) return nullptr;
    m_root = Instantiate(*tmpl);
    Canvas::ForceUpdateCanvases();
    return m_root;
  }
  GameObject* Find(const std::string& path) const {
    Transform* t = m_root ? m_root->transform().Find(path) : nullptr;
    EXPECT_NE(t, nullptr) << "no object at " << path;
    return t ? &t->gameObject() : nullptr;
  }
  template <typename T>
  T* Get(const std::string& path) const {
    GameObject* go = Find(path);
    return go ? go->GetComponent<T>() : nullptr;
  }
  // The world rectangle of an object (canvas pixels, y up).
  Rect WorldRect(const std::string& path) const {
    auto* rt = Get<RectTransform>(path);
    if (!rt) return {};
    Vec3 c[4];
    rt->GetWorldCorners(c);
    return {c[0].x, c[0].y, c[2].x - c[0].x, c[2].y - c[0].y};
  }

  // Pointer frames, in canvas pixels.
  void Frame(Vec2 p, bool held, Vec2 wheel = {}) {
    UIInputFrame f;
    f.pointerPosition = p;
    f.pointerHeld = held;
    f.scrollDelta = wheel;
    EventSystem::instance().Process(f);
  }
  void Click(Vec2 p) {
    Frame(p, false);
    Frame(p, true);
    Frame(p, false);
  }
  void Drag(Vec2 from, Vec2 to, int steps = 4) {
    Frame(from, false);
    Frame(from, true);
    for (int i = 1; i <= steps; ++i) {
      float t = static_cast<float>(i) / static_cast<float>(steps);
      Frame({from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t}, true);
    }
    Frame(to, false);
  }
  void Keys(Vec2 move, bool submit = false, std::string typed = {}) {
    UIInputFrame f;
    f.hasPointer = false;
    f.move = move;
    f.submit = submit;
    f.textInput = std::move(typed);
    EventSystem::instance().Process(f);
  }

  GameObject* m_root = nullptr;
};

inline ::testing::AssertionResult RectNear(const Rect& a, const Rect& b, float tol = 0.01f) {
  auto d = [](float x, float y) { return x > y ? x - y : y - x; };
  if (d(a.x, b.x) <= tol && d(a.y, b.y) <= tol && d(a.width, b.width) <= tol && d(a.height, b.height) <= tol)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.width << ", " << a.height << ") != (" << b.x
                                       << ", " << b.y << ", " << b.width << ", " << b.height << ")";
}

}  // namespace uitest
