/*
 * Two components that size their own rectangle when the layout passes call them, and request a
 * rebuild when their settings change. The content-size fitter handles each axis in its own pass.
 * The aspect-ratio fitter does all its work in the height pass; it also registers as a controller
 * and remembers the last parent and own sizes, so that NeedsLayout can detect a change.
 */
#include "engine/ui/LayoutFitters.h"

#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/ui/UIEnumJson.h"
#include "engine/ui/RectTransform.h"

namespace engine {

void ContentSizeFitter::SetHorizontalFit(FitMode m) {
  m_horizontalFit = m;
  SetDirty();
}
void ContentSizeFitter::SetVerticalFit(FitMode m) {
  m_verticalFit = m;
  SetDirty();
}
void ContentSizeFitter::SetDirty() {
  if (!isActiveAndEnabled()) return;
  if (auto* rt = GetComponent<RectTransform>()) LayoutRebuilder::MarkLayoutForRebuild(*rt);
}
void ContentSizeFitter::OnEnable() { SetDirty(); }
// Marks directly, since the active check in SetDirty could swallow the request while the component
// is being disabled.
void ContentSizeFitter::OnDisable() {
  if (auto* rt = GetComponent<RectTransform>()) LayoutRebuilder::MarkLayoutForRebuild(*rt);
}
ContentSizeFitter::~ContentSizeFitter() = default;

void ContentSizeFitter::Fit(int axis) {
  FitMode mode = axis == 0 ? m_horizontalFit : m_verticalFit;
  auto* rt = GetComponent<RectTransform>();
  if (mode == FitMode::Unconstrained || !rt) return;
  float size = mode == FitMode::MinSize ? LayoutUtility::GetMinSize(*rt, axis) : LayoutUtility::GetPreferredSize(*rt, axis);
  rt->SetSizeWithCurrentAnchors(axis == 0 ? RectTransform::Axis::Horizontal : RectTransform::Axis::Vertical, size);
}

void ContentSizeFitter::Reflect(Reflector& r) {
  Component::Reflect(r);
  r.Field("horizontalFit", m_horizontalFit);
  r.Field("verticalFit", m_verticalFit);
}

void AspectRatioFitter::SetAspectMode(AspectMode m) {
  m_aspectMode = m;
  SetDirty();
}
void AspectRatioFitter::SetAspectRatio(float r) {
  m_aspectRatio = r;
  SetDirty();
}
void AspectRatioFitter::SetDirty() {
  // Resets the remembered sizes to a value no ordinary size equals, so NeedsLayout asks for a
  // pass; done before the active check, so it also holds for changes made while inactive.
  m_lastParent = m_lastSelf = {-1, -1};
  if (!isActiveAndEnabled()) return;
  if (auto* rt = GetComponent<RectTransform>()) LayoutRebuilder::MarkLayoutForRebuild(*rt);
}
void AspectRatioFitter::OnEnable() {
  LayoutRebuilder::AddController(this);
  SetDirty();
}
void AspectRatioFitter::OnDisable() { LayoutRebuilder::RemoveController(this); }
// Removed here as well as in OnDisable, so the rebuilder keeps no pointer to a destroyed fitter.
AspectRatioFitter::~AspectRatioFitter() { LayoutRebuilder::RemoveController(this); }

bool AspectRatioFitter::NeedsLayout() {
  auto* rt = GetComponent<RectTransform>();
  if (!rt || m_aspectMode == AspectMode::None) return false;
  RectTransform* parent = rt->parentRect();
  Vec2 ps = parent ? parent->size() : Vec2{};
  return !(ps == m_lastParent) || !(rt->size() == m_lastSelf);
}

// For a 200 by 100 parent at ratio 1, fitting gives 100 by 100, a delta of (-100, 0); enveloping
// gives 200 by 200, a delta of (0, 100). A ratio of zero or less gives no delta and avoids the
// division.
Vec2 AspectRatioFitter::FitSizeDelta(Vec2 parentSize, float ratio, bool envelope) {
  if (ratio <= 0) return {};
  Vec2 size = parentSize;
  bool tooWide = parentSize.y * ratio < parentSize.x;
  if (tooWide != envelope)
    size.x = parentSize.y * ratio;
  else
    size.y = parentSize.x / ratio;
  return size - parentSize;
}

void AspectRatioFitter::Apply() {
  auto* rt = GetComponent<RectTransform>();
  if (!rt || m_aspectRatio <= 0) return;
  RectTransform* parent = rt->parentRect();
  Vec2 ps = parent ? parent->size() : Vec2{};
  switch (m_aspectMode) {
    case AspectMode::None: break;
    case AspectMode::WidthControlsHeight:
      rt->SetSizeWithCurrentAnchors(RectTransform::Axis::Vertical, rt->size().x / m_aspectRatio);
      break;
    case AspectMode::HeightControlsWidth:
      rt->SetSizeWithCurrentAnchors(RectTransform::Axis::Horizontal, rt->size().y * m_aspectRatio);
      break;
    case AspectMode::FitInParent:
    case AspectMode::EnvelopeParent:
      // With the anchors stretched over the parent, the size delta is the difference from the
      // parent's size, which is what FitSizeDelta returns.
      rt->SetAnchors({0, 0}, {1, 1});
      rt->SetAnchoredPosition({});
      rt->SetSizeDelta(FitSizeDelta(ps, m_aspectRatio, m_aspectMode == AspectMode::EnvelopeParent));
      break;
  }
  // Taken after resizing, so the fitter's own change does not make NeedsLayout ask for another
  // pass.
  m_lastParent = ps;
  m_lastSelf = rt->size();
}

void AspectRatioFitter::Reflect(Reflector& r) {
  Component::Reflect(r);
  r.Field("aspectMode", m_aspectMode);
  r.Field("aspectRatio", m_aspectRatio);
}

}  // namespace engine
