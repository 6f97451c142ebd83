#pragma once
// An on-screen hint shown or hidden by three rules: whether a controller is present, which legend
// group is active, and its own enable flag. Game states and screens push and pop legend groups; a
// screen reacts to keys only while the group it was created under is still the active one.

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

class ControlLegend : public engine::Component {
 public:
  static constexpr int CTRLGRP_INVALID = 0;

  // Set before creation: the legend is for keyboard and mouse play.
  bool showForKeyboardOnly = false;

  bool enableSelf() const { return m_fEnableSelf; }
  void SetEnableSelf(bool enable);
  int group() const { return m_nGroup; }
  void SetGroup(int group);
  void UpdateEnabled();

  // The top of the group stack; 0 when it is empty.
  static int activeGroup();
  // Hands out the next group id and pushes it; returns the active group. The interface toolkit's
  // selected control, made on the screen that had the keys until now, is let go.
  static int NGroupPush();
  // Removes the first occurrence of the id wherever it is; returns the active group.
  static int NGroupPop(int id);
  static void ForceUpdateAll() { UpdateAll(); }
  static void UpdateAll();
  // Empties the stack and the registry and restarts ids at 1 (tests).
  static void ResetStatics();

  // Takes the group of the nearest legend group among the ancestors, if any.
  void OnTransformParentChanged() override;

  void Awake() override;
  void OnDestroy() override;
  void Reflect(engine::Reflector& r) override;
  ~ControlLegend() override;

 private:
  void Unregister();

  static inline std::vector<engine::Ref<ControlLegend>> s_aryCl;
  static inline std::vector<int> s_aryNPushed;
  static inline int s_nGroupLast = 0;

  bool m_fEnableSelf = true;
  int m_nGroup = -1;
  bool m_fRegistered = false;
};
