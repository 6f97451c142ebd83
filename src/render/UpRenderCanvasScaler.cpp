#include "render/UpRenderCanvasScaler.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/ui/Canvas.h"
#include "render/UpRender.h"

// The match modes by name in scene files.
engine::EnumNaming ReflectEnumNames(UpRenderCanvasScaler::ScreenMatchMode) {
  static const engine::EnumName names[] = {{"MatchWidthOrHeight", 0}, {"Expand", 1}, {"Shrink", 2}};
  return {names, 3, false};
}

float UpRenderCanvasScaler::ScaleFactor(ScreenMatchMode mode, engine::Vec2 measured, engine::Vec2 reference,
                                        float match) {
  if (reference.x <= 0 || reference.y <= 0 || measured.x <= 0 || measured.y <= 0) return 0;
  switch (mode) {
    case ScreenMatchMode::MatchWidthOrHeight: {
      float m = std::clamp(match, 0.0f, 1.0f);
      float lw = std::log2(measured.x / reference.x), lh = std::log2(measured.y / reference.y);
      return std::pow(kLogBase, lw + (lh - lw) * m);
    }
    case ScreenMatchMode::Expand: return std::min(measured.x / reference.x, measured.y / reference.y);
    case ScreenMatchMode::Shrink: return std::max(measured.x / reference.x, measured.y / reference.y);
  }
  return 0;
}

engine::Vec2 UpRenderCanvasScaler::MeasuredSize() const {
  if (!m_canvas || m_canvas->renderMode == engine::Canvas::RenderMode::WorldSpace) return UpRender::windowSize();
  // A screen canvas is drawn into the frame composition's texture. Until that exists (the first
  // frames of start-up, a run that draws nothing) there is nothing to measure and the scale stays,
  // so the interface is not laid out at the window's scale first and at the render's a frame later.
  if (!UpRender::instance()) return {};
  return {static_cast<float>(UpRender::renderWidth()), static_cast<float>(UpRender::renderHeight())};
}

void UpRenderCanvasScaler::OnEnable() { m_canvas = GetComponent<engine::Canvas>(); }

void UpRenderCanvasScaler::Update() {
  if (!m_canvas) return;
  float f = ScaleFactor(screenMatchMode, MeasuredSize(), referenceResolution, matchWidthOrHeight);
  if (f > 0) m_canvas->scaleFactor = f;
}

void UpRenderCanvasScaler::Reflect(engine::Reflector& r) {
  r.Field("referenceResolution", referenceResolution);
  r.Field("screenMatchMode", screenMatchMode);
  r.Field("matchWidthOrHeight", matchWidthOrHeight);
}
