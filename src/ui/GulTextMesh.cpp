/*
 * Pairs a world text's registration with its removal: whichever of OnDestroy and the destructor
 * comes first takes it out of the switcher, and m_fRegistered turns the later call into a no-op.
 */
#include "ui/GulTextMesh.h"

#include "engine/core/GameObject.h"
#include "engine/text/TextMesh.h"
#include "ui/FontSwitcher.h"

GulTextMesh::~GulTextMesh() { Unregister(); }

void GulTextMesh::Awake() {
  m_text = engine::Ref<engine::TextMesh>(gameObject().GetComponent<engine::TextMesh>());
  if (engine::TextMesh* mesh = m_text.get()) m_sizeBase = mesh->fontSize();
  m_fRegistered = true;
  FontSwitcher::AddTextMesh(this);
}

void GulTextMesh::OnDestroy() { Unregister(); }

void GulTextMesh::Unregister() {
  if (!m_fRegistered) return;
  m_fRegistered = false;
  FontSwitcher::RemoveTextMesh(this);
}

void GulTextMesh::SetFont(const std::string& font, int adjustment) {
  engine::TextMesh* mesh = m_text.get();
  if (!mesh) return;
  mesh->SetFont(font);
  // The size starts from the stored base, not the mesh's current size, so mode changes don't add
  // up: base 20 with adjustment 2, then 3, gives 22, then 23.
  mesh->SetFontSize(m_sizeBase + adjustment);
}
