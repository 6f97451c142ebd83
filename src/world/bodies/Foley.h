#pragma once
// The sounds of animations. Foley plays sounds at set times of a state's clip (every loop again);
// FoleyLoop repeats a sound at an interval while a state plays. Outside fights and off the
// player's body they are positional, from a sound source on the animator's object; otherwise
// plain one-shots, or reserved handles that stop when the state ends (forceStopOnExit).

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/SoundPlayer.h"
#include "engine/anim/StateMachineBehaviour.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"

class SoundSource;

class Foley : public engine::StateMachineBehaviour {
 public:
  struct Sound {
    std::string clip;
    int32_t variants = 0;
    float time = 0;  // seconds into the clip
    float volumeShift = 0;
    float pitchShift = 0;
  };

  bool switchOnInterior = false;
  std::vector<Sound> sounds;
  std::vector<Sound> interiorSounds;
  bool forceStopOnExit = false;

  // The sound name a sound plays: its clip, or with 2 or more variants the clip followed by a
  // random two-digit number from 1 to variants.
  static std::string StrSoundName(const Sound& sound);

  void PushRef() { ++m_refcount; }
  void PopRef() { m_refcount = m_refcount > 0 ? m_refcount - 1 : 0; }
  int32_t refcount() const { return m_refcount; }
  bool positional() const { return m_fPositional; }

  void Configure(const nlohmann::json& fields) override;
  void OnStateEnter(engine::Animator& animator, const engine::AnimatorStateInfo& state, int layer) override;
  void OnStateUpdate(engine::Animator& animator, const engine::AnimatorStateInfo& state, int layer) override;
  void OnStateExit(engine::Animator& animator, const engine::AnimatorStateInfo& state, int layer) override;
  void OnDisable() override;

 private:
  void EndSounds(bool free);
  void PlayOne(engine::Animator& animator, const Sound& sound);

  std::vector<Sound> m_aSound;
  size_t m_iSoundNext = 0;
  engine::Ref<SoundSource> m_sndsrc;
  std::vector<std::optional<SoundPlayer::SoundHandle>> m_aSndh;
  bool m_fPositional = false;
  float m_uLast = 0;
  int32_t m_refcount = 0;
};

class FoleyLoop : public engine::StateMachineBehaviour {
 public:
  bool switchOnInterior = false;
  std::vector<std::string> sounds;
  std::vector<std::string> interiorSounds;
  engine::Vec2 pitchRange;
  float interval = 1;
  float initialDelay = 0;
  bool forceStopOnExit = false;

  double nextTime() const { return m_tNext; }

  void Configure(const nlohmann::json& fields) override;
  void OnStateEnter(engine::Animator& animator, const engine::AnimatorStateInfo& state, int layer) override;
  void OnStateUpdate(engine::Animator& animator, const engine::AnimatorStateInfo& state, int layer) override;
  void OnStateExit(engine::Animator& animator, const engine::AnimatorStateInfo& state, int layer) override;
  void OnDisable() override;

 private:
  void Stop();

  double m_tNext = 0;
  int32_t m_iStrPrev = 0;
  std::optional<SoundPlayer::SoundHandle> m_sndhForceStop;
  engine::Ref<SoundSource> m_sndsrc;
  bool m_fPositional = false;
};

// Positional playback is for bodies in the world: not during a fight, not the player's own body.
bool FFoleyPositional(engine::Animator& animator);
// The sound source on the animator's object or a parent; one is added to the animator's object
// when there is none.
SoundSource* SndsrcFor(engine::Animator& animator);
