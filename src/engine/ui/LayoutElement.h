#pragma once
// Sizes an object asks of its layout group, overriding those of its graphics (priority 1): a
// value below 0 leaves the property to others. ignoreLayout takes the object out of its group.

#include "engine/core/Component.h"
#include "engine/ui/LayoutRebuilder.h"

namespace engine {

class LayoutElement : public Component, public ILayoutElement {
 public:
  bool ignoreLayout() const { return m_ignoreLayout; }
  void SetIgnoreLayout(bool v);
  float minWidth() override { return m_minWidth; }
  float minHeight() override { return m_minHeight; }
  float preferredWidth() override { return m_preferredWidth; }
  float preferredHeight() override { return m_preferredHeight; }
  float flexibleWidth() override { return m_flexibleWidth; }
  float flexibleHeight() override { return m_flexibleHeight; }
  int layoutPriority() override { return m_layoutPriority; }
  void SetMinWidth(float v) { Set(m_minWidth, v); }
  void SetMinHeight(float v) { Set(m_minHeight, v); }
  void SetPreferredWidth(float v) { Set(m_preferredWidth, v); }
  void SetPreferredHeight(float v) { Set(m_preferredHeight, v); }
  void SetFlexibleWidth(float v) { Set(m_flexibleWidth, v); }
  void SetFlexibleHeight(float v) { Set(m_flexibleHeight, v); }
  void SetLayoutPriority(int v);

  void OnEnable() override { SetDirty(); }
  void OnDisable() override { SetDirty(); }
  void Reflect(Reflector& r) override;

 private:
  void Set(float& field, float v);
  void SetDirty();
  bool m_ignoreLayout = false;
  float m_minWidth = -1, m_minHeight = -1, m_preferredWidth = -1, m_preferredHeight = -1;
  float m_flexibleWidth = -1, m_flexibleHeight = -1;
  int m_layoutPriority = 1;
};

}  // namespace engine
