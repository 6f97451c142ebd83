/*
 * Keeps one list per kind of the masks now enabled, appending on enable and removing on disable or
 * destruction. A flag in each mask stops double entries and makes a second removal harmless.
 * Taking a mask in only switches the mesh renderer beside it; the mesh itself stays.
 */
#include "render/lights/ScreenSpaceMask.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Resets.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"

namespace {
std::vector<ScreenSpaceMask*>& List(ScreenSpaceMask::Kind kind) {
  static std::vector<ScreenSpaceMask*> s_grids, s_spotlights;
  return kind == ScreenSpaceMask::Kind::Grid ? s_grids : s_spotlights;
}
const bool s_reset = engine::Resets::Register([] {
  List(ScreenSpaceMask::Kind::Grid).clear();
  List(ScreenSpaceMask::Kind::Spotlight).clear();
});
}  // namespace

const std::vector<ScreenSpaceMask*>& ScreenSpaceMask::enabled(Kind kind) {
  (void)s_reset;
  return List(kind);
}

void ScreenSpaceMask::Start() {
  m_mesh = std::make_shared<engine::Mesh>();
  if (auto* mr = gameObject().GetComponent<engine::MeshRenderer>()) mr->mesh = m_mesh;
}

void ScreenSpaceMask::OnEnable() {
  if (!m_fListed) List(m_kind).push_back(this);
  m_fListed = true;
}

void ScreenSpaceMask::Unlist() {
  if (!m_fListed) return;
  auto& list = List(m_kind);
  // Erasing keeps the order of the rest, which callers of enabled() rely on.
  list.erase(std::remove(list.begin(), list.end(), this), list.end());
  m_fListed = false;
}

void ScreenSpaceMask::OnDisable() { Unlist(); }
ScreenSpaceMask::~ScreenSpaceMask() { Unlist(); }

void ScreenSpaceMask::SetTakenIn(bool fTaken) {
  // The renderer is touched only on a change, so calling this each step is cheap.
  if (fTaken == m_fTakenIn) return;
  m_fTakenIn = fTaken;
  if (auto* mr = gameObject().GetComponent<engine::MeshRenderer>()) mr->SetEnabled(!fTaken);
}
