#pragma once
// The shadow casters of one area element. A group projects its members flattened onto its own
// plane (through its position, facing its forward axis) and, when the main component asks that
// shadows never point upward, keeps the light at least a minimum height above the members' top.
// That remembered top sinks by a rate per World second unless the members push it up again, so
// a body that crouches lets the light come down smoothly.

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Math.h"

class ShadowCaster;

class ShadowGroup : public engine::Component {
 public:
  static constexpr int GROUPID_INVALID = -1;

  ShadowGroup();

  // The enabled groups, in the order they were enabled.
  static const std::vector<ShadowGroup*>& groups();

  int groupid() const { return m_groupid; }
  float yMaxPrev() const { return m_yMaxPrev; }
  const std::vector<engine::Ref<ShadowCaster>>& members() const { return m_aryShadow; }

  void AddShadow(ShadowCaster& caster);
  void RemoveShadow(ShadowCaster& caster);
  // The same on the first enabled group with that id; nothing without one.
  static void AddShadowToGroup(ShadowCaster& caster, int id);
  static void RemoveShadowFromGroup(ShadowCaster& caster, int id);

  // Projects every member from the light onto the group's plane.
  void Project(engine::Vec3 light);
  // The group's plane as (nx, ny, nz, w) with n . p = w.
  engine::Vec4 Plane() const;

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  ~ShadowGroup() override;

 private:
  void Unlist();
  int m_groupid = 0;
  std::vector<engine::Ref<ShadowCaster>> m_aryShadow;
  float m_yMaxPrev = 0;
  bool m_fListed = false;
};
