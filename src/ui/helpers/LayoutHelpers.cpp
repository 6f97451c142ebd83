/*
 * Fits, drifts or decorates interface rectangles through four components that share no state. Two
 * recompute a rectangle in the late update, from the canvas above or from a reference rectangle's
 * corners, and so follow changes made earlier in the frame. The other two read their place or
 * choose their look once at start; the drift then moves around that remembered place.
 */
#include "ui/helpers/LayoutHelpers.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "app/assets/SpriteLoader.h"
#include "engine/Random.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "ui/UI.h"

using engine::Vec2;
using engine::Vec3;

// The search begins at the parent, so a canvas on this same object is not taken. Without a parent,
// UpdateFit leaves the rectangle alone.
void SizeToScreen::UpdateCanvas() {
  m_rt = GetComponent<engine::RectTransform>();
  engine::Transform* parent = transform().parent();
  m_canvas = parent ? parent->gameObject().GetComponentInParent<engine::Canvas>(true) : nullptr;
  UpdateFit();
}

void SizeToScreen::UpdateFit() {
  engine::RectTransform* rt = m_rt.get();
  engine::Canvas* canvas = m_canvas.get();
  if (!rt || !canvas) return;
  if (auto* crt = canvas->GetComponent<engine::RectTransform>()) rt->SetSizeDelta(crt->sizeDelta());
  transform().SetPosition(canvas->transform().position());
}

// An increment of zero or less turns stepping off and keeps the measured extent. With base 100 and
// increment 20, an extent of 130 is 1.5 steps over: Inside gives 120, Outside 140; an extent of 90
// gives 100.
float SizeMatcherLayoutElement::FitSize(float extent, float base, float increment, FitMode mode) {
  if (extent < base) return base;
  if (increment <= 0) return extent;
  float steps = (extent - base) / increment;
  return base + increment * (mode == FitMode::Inside ? std::floor(steps) : std::ceil(steps));
}

void SizeMatcherLayoutElement::LateUpdate() {
  engine::RectTransform* ref = referenceTransform.get();
  auto* rt = GetComponent<engine::RectTransform>();
  if (!ref || !rt) return;
  Vec3 corners[4];
  ref->GetWorldCorners(corners);
  // The corners are taken into this object's own space, and min and max over all four give the box
  // around them even when the reference is turned.
  Vec2 lo{INFINITY, INFINITY}, hi{-INFINITY, -INFINITY};
  for (const Vec3& c : corners) {
    Vec3 p = transform().InverseTransformPoint(c);
    lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
    hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
  }
  float w = FitSize(hi.x - lo.x + static_cast<float>(paddingLeft + paddingRight), baseWidth, widthIncrement, horizontalFit);
  float h = FitSize(hi.y - lo.y + static_cast<float>(paddingTop + paddingBottom), baseHeight, heightIncrement, verticalFit);
  m_dPos = {w, h};
  // With both anchors on one point the offsets alone set the size, w by h. They also move the
  // rectangle, so the local position is written afterwards.
  rt->SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
  rt->SetOffsetMin({0, -h});
  rt->SetOffsetMax({w, 0});
  transform().SetLocalPosition({static_cast<float>(paddingRight - paddingLeft) / 2,
                                static_cast<float>(paddingTop - paddingBottom) / 2, 0});
}

void SizeMatcherLayoutElement::Reflect(engine::Reflector& r) {
  r.Ref("referenceTransform", referenceTransform);
  r.Field("horizontalFit", horizontalFit);
  r.Field("baseWidth", baseWidth);
  r.Field("widthIncrement", widthIncrement);
  r.Field("verticalFit", verticalFit);
  r.Field("baseHeight", baseHeight);
  r.Field("heightIncrement", heightIncrement);
  r.Field("paddingLeft", paddingLeft);
  r.Field("paddingRight", paddingRight);
  r.Field("paddingTop", paddingTop);
  r.Field("paddingBottom", paddingBottom);
}

// The phase counts in whole turns, not radians: a phase of 0.25 at time 0 is the top of the sine,
// an offset of maxDrift.
Vec2 UIDrift::Offset(double t) const {
  constexpr double TAU = 6.2831855;
  auto wave = [t](float phase, float period) {
    return static_cast<float>(std::sin(TAU * (phase + t / static_cast<double>(period))));
  };
  return {maxDrift * wave(phaseShift.x, driftPeriod.x), maxDrift * wave(phaseShift.y, driftPeriod.y)};
}

void UIDrift::Start() { m_posBase = transform().localPosition(); }

void UIDrift::Update() {
  // Added to the remembered base, not to the current place, so offsets do not pile up from frame
  // to frame.
  Vec2 d = Offset(engine::Time::time());
  transform().SetLocalPosition({m_posBase.x + d.x, m_posBase.y + d.y, m_posBase.z});
}

void UIDrift::Reflect(engine::Reflector& r) {
  r.Field("maxDrift", maxDrift);
  r.Field("driftPeriod", driftPeriod);
  r.Field("phaseShift", phaseShift);
}

void Knotty::Start() {
  const std::vector<std::string>* names = &sprites;
  if (names->empty() && UI::instance) names = &UI::instance->dialogCorners;
  if (names->empty()) return;
  const std::string& name = (*names)[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(names->size())))];
  m_k = engine::Random::Range(0, 4);
  float refPpu = 1;
  if (engine::Transform* parent = transform().parent())
    if (auto* canvas = parent->gameObject().GetComponentInParent<engine::Canvas>(true)) refPpu = canvas->referencePixelsPerUnit;
  // Interface corners are loaded at the canvas's own density, so they show at their pixel size.
  std::shared_ptr<engine::Sprite> sprite = SpriteLoader::SpriteForName(name, refPpu);
  if (!sprite) return;
  // The floor keeps the divisions below from dividing by zero. A sprite 64 pixels wide at density
  // 200, on a canvas of 100, becomes 32 units wide.
  float ppu = std::max(sprite->pixelsPerUnit(), 0.000001f);
  if (auto* rt = GetComponent<engine::RectTransform>())
    rt->SetSizeDelta({sprite->rect().width * refPpu / ppu, sprite->rect().height * refPpu / ppu});
  transform().SetLocalEulerAngles({0, 0, 90.0f * static_cast<float>(m_k)});
  if (auto* img = GetComponent<engine::Image>()) img->SetSprite(sprite);
}

void Knotty::Reflect(engine::Reflector& r) { r.Field("sprites", sprites); }
