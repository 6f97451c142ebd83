/*
 * Holds the layout sizes, priority and ignore flag set for an object, and requests a rebuild at
 * its rectangle when one changes.
 */
#include "engine/ui/LayoutElement.h"

#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/ui/RectTransform.h"

namespace engine {

// Shared by the size setters; writing the value already held causes no rebuild.
void LayoutElement::Set(float& field, float v) {
  if (field == v) return;
  field = v;
  SetDirty();
}
void LayoutElement::SetIgnoreLayout(bool v) {
  if (m_ignoreLayout == v) return;
  m_ignoreLayout = v;
  SetDirty();
}
void LayoutElement::SetLayoutPriority(int v) {
  if (m_layoutPriority == v) return;
  m_layoutPriority = v;
  SetDirty();
}
// Has no check for being active, so OnDisable can use it to have the layout redone without this
// element.
void LayoutElement::SetDirty() {
  if (auto* rt = GetComponent<RectTransform>()) LayoutRebuilder::MarkLayoutForRebuild(*rt);
}

void LayoutElement::Reflect(Reflector& r) {
  Component::Reflect(r);
  r.Field("ignoreLayout", m_ignoreLayout);
  r.Field("minWidth", m_minWidth);
  r.Field("minHeight", m_minHeight);
  r.Field("preferredWidth", m_preferredWidth);
  r.Field("preferredHeight", m_preferredHeight);
  r.Field("flexibleWidth", m_flexibleWidth);
  r.Field("flexibleHeight", m_flexibleHeight);
  r.Field("layoutPriority", m_layoutPriority);
}

}  // namespace engine
