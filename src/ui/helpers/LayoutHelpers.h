#pragma once
// Small components of the interface layouts, configured on interface templates: SizeToScreen
// keeps a rectangle the size and place of its canvas; SizeMatcherLayoutElement sizes a frame to
// surround another rectangle plus padding, with a minimum and optional size steps; UIDrift floats
// an element gently around its place; Knotty dresses a corner decoration with a random corner
// sprite turned by a random quarter turn.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"

namespace engine {
class Canvas;
class RectTransform;
class Sprite;
}  // namespace engine

class SizeToScreen : public engine::Component {
 public:
  // Finds the canvas above and fits; at start and whenever the parent changes.
  void UpdateCanvas();
  // The rectangle takes the canvas rectangle's size delta and the canvas's world position.
  void UpdateFit();

  void Start() override { UpdateCanvas(); }
  void OnTransformParentChanged() override { UpdateCanvas(); }
  void LateUpdate() override { UpdateFit(); }

 private:
  engine::Ref<engine::RectTransform> m_rt;
  engine::Ref<engine::Canvas> m_canvas;
};

class SizeMatcherLayoutElement : public engine::Component {
 public:
  // Inside: the part above the base goes down to a whole number of steps; Outside: up.
  enum class FitMode : int32_t { Inside = 0, Outside = 1 };

  engine::Ref<engine::RectTransform> referenceTransform;
  FitMode horizontalFit = FitMode::Inside;
  float baseWidth = 0;
  float widthIncrement = 0;
  FitMode verticalFit = FitMode::Inside;
  float baseHeight = 0;
  float heightIncrement = 0;
  int32_t paddingLeft = 0, paddingRight = 0, paddingTop = 0, paddingBottom = 0;

  // One size from the measured extent: at least the base, the rest in whole steps.
  static float FitSize(float extent, float base, float increment, FitMode mode);
  engine::Vec2 size() const { return m_dPos; }

  void LateUpdate() override;
  void Reflect(engine::Reflector& r) override;

 private:
  engine::Vec2 m_dPos;
};

class UIDrift : public engine::Component {
 public:
  float maxDrift = 10;
  engine::Vec2 driftPeriod{1, 1};
  engine::Vec2 phaseShift{0, 0};

  // The offset from the base place at game time t.
  engine::Vec2 Offset(double t) const;

  void Start() override;
  void Update() override;
  void Reflect(engine::Reflector& r) override;

 private:
  engine::Vec3 m_posBase;
};

class Knotty : public engine::Component {
 public:
  // Own corner sprite names; empty means the interface root's dialog corners.
  std::vector<std::string> sprites;

  int quarterTurns() const { return m_k; }

  void Start() override;
  void Reflect(engine::Reflector& r) override;

 private:
  int m_k = 0;
};
