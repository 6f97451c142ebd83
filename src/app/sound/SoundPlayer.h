#pragma once
// The one place where the game makes sound: 16 one-shot sources, 4 looping ambient slots, two music
// sources that take turns (the old track fades while the new one starts), a pool of positional
// sources lent to other objects, the sounds of script commands and of the interface from two
// tables of the game data, sequences of sounds, and the mixer's levels, snapshot and pitch shift.

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/sound/UISound.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSourceComponent.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "script/MCommand.h"

class SoundPlayer : public engine::Component {
 public:
  static constexpr const char* MIXER_GROUP_SFX = "SFX";
  static constexpr const char* MIXER_GROUP_MUSIC = "Music";
  static constexpr const char* MIXER_LEVEL_SFX = "SFX_level";
  static constexpr const char* MIXER_LEVEL_MUSIC = "music_level";
  static constexpr const char* MIXER_PITCH_SHIFT = "pitch_shift";
  static constexpr const char* DEFAULT_MIXER_SNAPSHOT = "default";
  static constexpr const char* COMMAND_SOUNDS_BUCKET = "commandsounds";
  static constexpr const char* MIN_COMMAND_SOUND_INTERVAL = "mintimebetweensounds";
  static constexpr const char* UI_SOUNDS_BUCKET = "uisounds";
  static constexpr float POSITIONAL_SOUND_FALLOFF_MULTIPLIER = 5;
  static constexpr int MAX_SOUNDS = 16;
  static constexpr int MAX_AMBIENT_SOUNDS = 4;
  static constexpr int32_t MAX_FREE_POSITIONAL_SOUNDS = 32;
  // Distance up to which a positional sound is heard at full volume.
  static constexpr float POSITIONAL_MIN_DISTANCE = 64;

  struct CommandSound {
    std::string strSnd;
    float gVol = 1;
    float gPitch = 1;
    int32_t nVariants = -1;
  };

  struct SoundSequence {
    std::vector<std::string> aryStrSound;
    float dTOffset = 0;
    double tNext = 0;
    int32_t iStrNext = 0;
    bool fWorldClock = false;
  };

  // A one-shot source reserved for its owner. Destroying a handle that still holds its source
  // gives the source back with force stop.
  class SoundHandle {
   public:
    SoundHandle() = default;
    ~SoundHandle();
    SoundHandle(SoundHandle&& other) noexcept;
    SoundHandle& operator=(SoundHandle&& other) noexcept;
    SoundHandle(const SoundHandle&) = delete;
    SoundHandle& operator=(const SoundHandle&) = delete;

    void Play();
    void PlayLooped();
    void PlayShifted(float factor);
    void Stop();
    void Release(bool forceStop);
    float volume() const;
    void SetVolume(float volume);
    bool isUI() const;
    void SetIsUI(bool isUI);
    bool hasSource() const { return source() != nullptr; }
    engine::AudioSource* source() const;

   private:
    friend class SoundPlayer;
    engine::Ref<SoundPlayer> m_player;
    engine::AudioSource* m_asrc = nullptr;
  };

  // The World clock is paused.
  static bool FWorldPaused();
  // Called after each area load, to recompute whether sound effects are off.
  static void OnWaaLoaded();

  static SoundPlayer* s_soundplayer;
  static const std::array<std::string, 8> s_aStrRicochet;

  // The active sound player; made on demand (object "sound_player") when there is none.
  static SoundPlayer* instance();
  // The mixer the sources were made for (none when the main component names none).
  const std::shared_ptr<engine::AudioMixer>& mixer() const { return m_mixer; }
  // Forgets the active instance and the default mixer (tests).
  static void Reset();

  void PlaySound(const std::string& name);
  void PlaySound(const std::string& name, float volume, float pitch, bool pauseWithWorld);
  void PlaySoundShifted(const std::string& name, float pitch);
  void PlaySoundUI(const std::string& name);
  void PlayUISound(UISound uisound);
  static void ButtonClick();
  static void ButtonSelect();
  static void ButtonDialog();
  static void Ricochet();
  void PlayCommandSound(MCommand::Op op, bool isPopup);
  void PlaySoundSequence(const std::vector<std::string>& names, float offset, bool pauseWithWorld);
  void SetAmbientSound(int slot, const std::optional<std::string>& name, float volume);
  void SetMusic(const std::optional<std::string>& name, float volume, float fadeTime);
  SoundHandle SndhCreate(const std::string& name);
  engine::AudioSourceComponent* AsrcGetPositional(const std::string& name, float range);
  void ReleasePositional(engine::AudioSourceComponent* source);
  void PushAudioRate(float rate);
  void PopAudioRate();
  float audioRate() const { return m_cPushAudioRate > 0 ? m_gAudioRate : 1.0f; }

  bool sfxDisabled = false;

  void Awake() override;
  void LateUpdate() override;
  void OnDisable() override;
  void OnDestroy() override;

  // Read access for tests and the options screen.
  const std::optional<std::string>& ambientName(int slot) const { return m_aryStrAmbient.at(static_cast<size_t>(slot)); }
  engine::AudioSource* ambientSource(int slot) const { return m_aryAsrcAmbient.at(static_cast<size_t>(slot)); }
  engine::AudioSource* musicSource(int i) const { return m_aAsrcMusic.at(static_cast<size_t>(i)); }
  const std::string& musicName(int i) const { return m_aStrMusicName.at(static_cast<size_t>(i)); }
  int32_t currentMusicIndex() const { return m_iAsrcMusicCur; }
  const std::vector<engine::AudioSource*>& freeSources() const { return m_aryAsrc; }
  size_t pooledPositionalCount() const { return m_aryAsrcPositionalFree.size(); }
  size_t sequenceCount() const { return m_arySndseq.size(); }
  const CommandSound* FindCommandSound(MCommand::Op op, bool popup);
  const CommandSound* FindUISound(UISound uisound);
  float commandSoundMinInterval() const { return m_dTCommandSoundMin; }
  bool isIdle() const { return m_fIdle; }

 private:
  void PlayOneShot(const std::string& name, const std::shared_ptr<engine::AudioClip>& clip, float volume,
                   float pitch, bool pauseWithWorld);
  void ComputeSfxDisabled();
  void BuildTablesIfStale();
  void AdvanceSequences();
  void AdvanceMusicFades();
  void DriveMixer();
  static std::string StrVariant(const CommandSound& sound);
  std::unique_ptr<engine::AudioSource> MakeSource(bool loop, bool ignoreListenerPause, const char* group);

  bool m_fAutoInstance = false;
  bool m_fFirstUpdate = true;
  bool m_fIdle = false;
  std::vector<std::unique_ptr<engine::AudioSource>> m_aSourceStore;  // owns every source below
  std::vector<engine::AudioSource*> m_aryAsrc;
  std::vector<engine::AudioSource*> m_aryAsrcRelease;
  std::vector<engine::AudioSource*> m_aryAsrcReleaseForceStop;
  std::array<std::optional<std::string>, MAX_AMBIENT_SOUNDS> m_aryStrAmbient;
  std::array<engine::AudioSource*, MAX_AMBIENT_SOUNDS> m_aryAsrcAmbient{};
  std::array<engine::AudioSource*, 2> m_aAsrcMusic{};
  std::array<std::string, 2> m_aStrMusicName;
  int32_t m_iAsrcMusicCur = 0;
  std::array<float, 2> m_aDtFadeMusic{-1, -1};
  std::vector<SoundSequence> m_arySndseq;
  std::map<MCommand::Op, CommandSound> m_mpOpCmdsnd;
  std::map<MCommand::Op, CommandSound> m_mpOpCmdsndPopup;
  int32_t m_nLastLoadCount = 0;
  float m_dTCommandSoundMin = 0;
  double m_tNextCommandSound = 0;
  std::map<UISound, CommandSound> m_mpUisndCmdsnd;
  int32_t m_cPushAudioRate = 0;
  float m_gAudioRate = 1;
  std::vector<engine::Ref<engine::AudioSourceComponent>> m_aryAsrcPositionalFree;
  std::shared_ptr<engine::AudioMixer> m_mixer;  // the mixer the sources were made for
};
