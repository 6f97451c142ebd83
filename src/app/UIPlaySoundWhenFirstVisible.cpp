/*
 * Plays a sound once, when its canvas group is visible and the dialog clock has reached the given
 * time. SetSound arms the component by enabling it, and Update disables it again after the
 * attempt.
 */
#include "app/UIPlaySoundWhenFirstVisible.h"

#include "app/ClockState.h"
#include "app/SoundPlayer.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/ui/Canvas.h"

void UIPlaySoundWhenFirstVisible::Awake() { SetEnabled(false); }

void UIPlaySoundWhenFirstVisible::SetSound(const std::string& name, double dialogTime) {
  m_cgroup = engine::Ref<engine::CanvasGroup>(GetComponentInParent<engine::CanvasGroup>(true));
  m_strSound = name;
  m_tPlayMin = dialogTime;
  SetEnabled(true);
}

void UIPlaySoundWhenFirstVisible::Update() {
  // An alpha equal to the threshold still counts as hidden; having no group counts as visible.
  if (engine::CanvasGroup* group = m_cgroup.get(); group && group->alpha <= visibilityThreshold) return;
  if (ClockState::T(ClockState::Clock::Dialog) < m_tPlayMin) return;
  // Without a player the sound is skipped and the component still disarms.
  if (SoundPlayer* player = SoundPlayer::instance()) player->PlaySound(m_strSound);
  SetEnabled(false);
}

void UIPlaySoundWhenFirstVisible::Reflect(engine::Reflector& r) {
  engine::Component::Reflect(r);
  r.Field("visibilityThreshold", visibilityThreshold);
}
