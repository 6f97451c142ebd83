#pragma once
// A mixer: named groups that sources send their sound to, exposed parameters (group levels in
// decibels and a pitch-shift factor) and named snapshots of group volumes with timed transitions.
// A group's gain is its snapshot volume plus its level parameter.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class AudioMixer;
namespace internal {
struct AudioBus;
}

class AudioMixerGroup {
 public:
  const std::string& name() const { return m_name; }
  AudioMixer* audioMixer() const { return m_mixer; }
  // Decibels: the snapshot volume in force (moving during a transition) plus the level parameter.
  float volume() const { return m_dBSnapshot + m_dBLevel; }
  float pitchShift() const { return m_pitchShift; }

 private:
  friend class AudioMixer;
  friend class AudioSource;
  friend class AudioDevice;
  std::string m_name;
  AudioMixer* m_mixer = nullptr;
  float m_dBBase = 0;
  float m_dBSnapshot = 0;
  float m_dBLevel = 0;
  float m_pitchShift = 1;
  std::shared_ptr<internal::AudioBus> m_bus;
};

class AudioMixerSnapshot {
 public:
  const std::string& name() const { return m_name; }
  // Moves every group's volume from where it is to this snapshot's over timeToReach seconds.
  void TransitionTo(float timeToReach);

 private:
  friend class AudioMixer;
  std::string m_name;
  AudioMixer* m_mixer = nullptr;
  std::vector<std::pair<std::string, float>> m_volumes;  // group name, decibels
};

class AudioMixer {
 public:
  enum class ParameterKind { Volume, Pitch };

  explicit AudioMixer(std::string name);
  ~AudioMixer();
  AudioMixer(const AudioMixer&) = delete;
  AudioMixer& operator=(const AudioMixer&) = delete;

  // The game's layout: groups "SFX" and "Music", parameters "SFX_level" and "music_level" (decibels)
  // and "pitch_shift" (factor, on "SFX"), and the snapshot "default" with both groups at 0 dB.
  static std::shared_ptr<AudioMixer> CreateDefault(std::string name = "mixer");
  // A mixer from its JSON description (see AudioMixer.cpp); none, with the reason in the log, when
  // the text is not a valid description.
  static std::shared_ptr<AudioMixer> FromJson(std::string name, std::string_view text);

  const std::string& name() const { return m_name; }

  std::shared_ptr<AudioMixerGroup> AddGroup(const std::string& name, float volumeDb = 0);
  bool ExposeParameter(const std::string& name, const std::string& group, ParameterKind kind);
  AudioMixerSnapshot* AddSnapshot(const std::string& name, std::vector<std::pair<std::string, float>> volumes);

  // Groups whose name equals subPath, then those whose name contains it, in creation order.
  std::vector<std::shared_ptr<AudioMixerGroup>> FindMatchingGroups(std::string_view subPath) const;
  AudioMixerSnapshot* FindSnapshot(std::string_view name) const;
  const std::vector<std::shared_ptr<AudioMixerGroup>>& groups() const { return m_groups; }

  // Exposed parameters: false when the mixer exposes no parameter of that name.
  bool SetFloat(std::string_view name, float value);
  bool GetFloat(std::string_view name, float& value) const;
  bool ClearFloat(std::string_view name);

  // The snapshot last transitioned to (none before the first), and whether that transition is done.
  const AudioMixerSnapshot* targetSnapshot() const { return m_snapshotTarget; }
  bool isTransitioning() const { return m_snapshotTarget && m_tElapsed < m_tTransition; }

  // Advances a snapshot transition; the audio step calls it each frame.
  void Step(double dt);

 private:
  friend class AudioMixerSnapshot;
  struct Parameter {
    std::string name;
    std::shared_ptr<AudioMixerGroup> group;
    ParameterKind kind;
  };
  void BeginTransition(AudioMixerSnapshot* snapshot, float time);
  const Parameter* FindParameter(std::string_view name) const;

  std::string m_name;
  std::vector<std::shared_ptr<AudioMixerGroup>> m_groups;
  std::vector<Parameter> m_parameters;
  std::vector<std::unique_ptr<AudioMixerSnapshot>> m_snapshots;
  AudioMixerSnapshot* m_snapshotTarget = nullptr;
  std::vector<float> m_dBFrom;  // per group, at the start of the transition
  double m_tTransition = 0;
  double m_tElapsed = 0;
};

}  // namespace engine
