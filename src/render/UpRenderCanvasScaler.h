#pragma once
// A canvas scaler that measures the render texture instead of the window: the canvas's scale
// factor follows the render size against a reference resolution. The interface root carries one,
// so that in a window taller than the render's minimum height the interface grows with it.

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {
class Canvas;
}

class UpRenderCanvasScaler : public engine::Component {
 public:
  enum class ScreenMatchMode { MatchWidthOrHeight, Expand, Shrink };
  static constexpr float kLogBase = 2;

  engine::Vec2 referenceResolution{1920, 1080};
  ScreenMatchMode screenMatchMode = ScreenMatchMode::MatchWidthOrHeight;
  float matchWidthOrHeight = 0;

  static float ScaleFactor(ScreenMatchMode mode, engine::Vec2 measured, engine::Vec2 reference, float match);
  // The size the canvas is scaled by: for screen canvases the render texture's (none until the
  // frame composition has made it: the scale then stays as it is); the window for world-space ones.
  engine::Vec2 MeasuredSize() const;

  void OnEnable() override;
  void Update() override;
  void Reflect(engine::Reflector& r) override;

 private:
  engine::Canvas* m_canvas = nullptr;
};
