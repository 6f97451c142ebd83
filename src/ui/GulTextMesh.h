#pragma once
// Follows the font switcher for a text in the world: when created it finds the text mesh on its
// object, keeps that mesh's font size as its base and registers with the switcher, which sets
// the mode's font and the base size plus the mode's adjustment. Without a text mesh it stays
// registered and ignores every font change.

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

#include <string>

#include "engine/text/TextMesh.h"

class GulTextMesh : public engine::Component {
 public:
  ~GulTextMesh() override;

  engine::TextMesh* text() const { return m_text.get(); }
  int sizeBase() const { return m_sizeBase; }
  void SetFont(const std::string& font, int adjustment);

  void Awake() override;
  void OnDestroy() override;

 private:
  void Unregister();
  engine::Ref<engine::TextMesh> m_text;
  int m_sizeBase = 0;
  bool m_fRegistered = false;
};
