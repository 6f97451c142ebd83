#pragma once
// Controllers of an object's own rectangle: the content-size fitter sizes it to its minimum or
// preferred layout size on each axis; the aspect-ratio fitter keeps a width-to-height ratio by
// one side, or by fitting inside or around the parent's rectangle.

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/ui/LayoutRebuilder.h"

namespace engine {

class RectTransform;

class ContentSizeFitter : public Component, public ILayoutSelfController {
 public:
  enum class FitMode { Unconstrained, MinSize, PreferredSize };
  FitMode horizontalFit() const { return m_horizontalFit; }
  FitMode verticalFit() const { return m_verticalFit; }
  void SetHorizontalFit(FitMode m);
  void SetVerticalFit(FitMode m);

  void SetLayoutHorizontal() override { Fit(0); }
  void SetLayoutVertical() override { Fit(1); }
  void OnEnable() override;
  void OnDisable() override;
  void Reflect(Reflector& r) override;
  ~ContentSizeFitter() override;

 private:
  void Fit(int axis);
  void SetDirty();
  FitMode m_horizontalFit = FitMode::Unconstrained;
  FitMode m_verticalFit = FitMode::Unconstrained;
};

class AspectRatioFitter : public Component, public ILayoutSelfController {
 public:
  enum class AspectMode { None, WidthControlsHeight, HeightControlsWidth, FitInParent, EnvelopeParent };
  AspectMode aspectMode() const { return m_aspectMode; }
  float aspectRatio() const { return m_aspectRatio; }
  void SetAspectMode(AspectMode m);
  void SetAspectRatio(float r);

  void SetLayoutHorizontal() override {}
  void SetLayoutVertical() override { Apply(); }
  bool NeedsLayout() override;
  void OnEnable() override;
  void OnDisable() override;
  void Reflect(Reflector& r) override;
  ~AspectRatioFitter() override;

  // The size delta that fits (or envelops) a parent of that size at the ratio, anchors stretched.
  static Vec2 FitSizeDelta(Vec2 parentSize, float ratio, bool envelope);

 private:
  void Apply();
  void SetDirty();
  AspectMode m_aspectMode = AspectMode::None;
  float m_aspectRatio = 1;
  Vec2 m_lastParent{-1, -1};
  Vec2 m_lastSelf{-1, -1};
};

}  // namespace engine
