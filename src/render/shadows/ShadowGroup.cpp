/*
 * Keeps the list of enabled groups and projects each group's members from a light. A group enters
 * the list when enabled and leaves it when disabled or destroyed, so the lookups by id reach only
 * enabled groups. Membership is held on both sides, as a reference here and as an id on the
 * caster, and adding or removing changes the two together.
 */
#include "render/shadows/ShadowGroup.h"

#include <algorithm>

#include "app/ClockState.h"
#include "app/Gulchward.h"
#include "engine/core/Resets.h"
#include "engine/core/Transform.h"
#include "render/shadows/ShadowCaster.h"

namespace {

std::vector<ShadowGroup*>& List() {
  static std::vector<ShadowGroup*> s_groups;
  return s_groups;
}

// Ids count up from 0, so none equals GROUPID_INVALID.
int s_groupidNext = 0;

const bool s_reset = engine::Resets::Register([] {
  List().clear();
  s_groupidNext = 0;
});

}  // namespace

ShadowGroup::ShadowGroup() : m_groupid(s_groupidNext++) {}

const std::vector<ShadowGroup*>& ShadowGroup::groups() {
  (void)s_reset;
  return List();
}

void ShadowGroup::AddShadow(ShadowCaster& caster) {
  auto it = std::find_if(m_aryShadow.begin(), m_aryShadow.end(), [&](const auto& r) { return r.get() == &caster; });
  if (it == m_aryShadow.end()) m_aryShadow.emplace_back(&caster);
  caster.groupid = m_groupid;
}

void ShadowGroup::RemoveShadow(ShadowCaster& caster) {
  auto it = std::find_if(m_aryShadow.begin(), m_aryShadow.end(), [&](const auto& r) { return r.get() == &caster; });
  if (it == m_aryShadow.end()) return;
  m_aryShadow.erase(it);
  // A caster that has since joined another group keeps that group's id.
  if (caster.groupid == m_groupid) caster.groupid = GROUPID_INVALID;
}

void ShadowGroup::AddShadowToGroup(ShadowCaster& caster, int id) {
  for (ShadowGroup* g : List())
    if (g->m_groupid == id) return g->AddShadow(caster);
}

void ShadowGroup::RemoveShadowFromGroup(ShadowCaster& caster, int id) {
  for (ShadowGroup* g : List())
    if (g->m_groupid == id) return g->RemoveShadow(caster);
}

engine::Vec4 ShadowGroup::Plane() const {
  // A group at z 50 facing +z gives (0, 0, 1, 50).
  const engine::Vec3 f = transform().forward();
  return {f.x, f.y, f.z, engine::Vec3::Dot(f, transform().position())};
}

void ShadowGroup::Project(engine::Vec3 light) {
  if (m_aryShadow.empty()) return;
  // The top comes from earlier projections, since yMax is set only by projecting. With a top of
  // 100 and a minimum height of 20, a light at 50 rises to 120.
  if (Gulchward::DONT_SHADOW_UPWARD())
    light.y = std::max(light.y, m_yMaxPrev + Gulchward::MIN_LIGHT_HEIGHT_ABOVE_SHADOW_CASTER());
  // Sinking comes before the members are projected, so they can raise the top again: 100 sunk to
  // 70 returns to 90 when a member reaches 90.
  m_yMaxPrev -= ClockState::Dt(ClockState::Clock::World) * Gulchward::SHADOW_GROUP_Y_MAX_SINK_RATE();
  const engine::Vec4 plane = Plane();
  for (const engine::Ref<ShadowCaster>& member : m_aryShadow) {
    ShadowCaster* caster = member.get();
    if (!caster) continue;  // destroyed: counts as none
    caster->Project(light, plane);
    m_yMaxPrev = std::max(m_yMaxPrev, caster->yMax);
  }
}

void ShadowGroup::OnEnable() {
  if (!m_fListed) {
    List().push_back(this);
    m_fListed = true;
  }
}

void ShadowGroup::Unlist() {
  if (!m_fListed) return;
  auto& list = List();
  list.erase(std::remove(list.begin(), list.end(), this), list.end());
  m_fListed = false;
}

void ShadowGroup::OnDisable() { Unlist(); }
void ShadowGroup::OnDestroy() { Unlist(); }
ShadowGroup::~ShadowGroup() { Unlist(); }
