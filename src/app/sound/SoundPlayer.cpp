/*
 * Plays the game's sounds through a fixed set of audio sources made in Awake: a pool shared by
 * one-shots, sequences and handles, looping ambient slots, and two music sources that take turns.
 * Play calls act at once or queue work, and LateUpdate does the rest each frame: it takes released
 * sources back, refreshes the sound tables, starts due sequence steps, fades out old music and
 * sets the mixer levels. One player is active, held in s_soundplayer; a surplus one goes idle and
 * plays nothing.
 */
#include "app/sound/SoundPlayer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "app/ClockState.h"
#include "app/Gulchward.h"
#include "app/sound/SoundLoader.h"
#include "app/sound/SoundSources.h"
#include "data/player/MPlayer.h"
#include "data/store/ModelManager.h"
#include "data/text/NumberText.h"
#include "engine/Engine.h"
#include "engine/Random.h"
#include "engine/assets/Assets.h"
#include "engine/audio/AudioDevice.h"
#include "engine/core/GameObject.h"
#include "engine/core/Template.h"
#include "engine/core/Transform.h"
#include "engine/core/Resets.h"
#include "world/WaaServices.h"

namespace {
const bool s_registeredReset = engine::Resets::Register(&SoundPlayer::Reset);
}  // namespace

SoundPlayer* SoundPlayer::s_soundplayer = nullptr;
const std::array<std::string, 8> SoundPlayer::s_aStrRicochet = {"rico01", "rico02", "rico03", "rico04",
                                                                "rico05", "rico06", "rico07", "rico08"};

namespace {

bool s_fMakingOnDemand = false;
// Kept across players and reloaded when the wanted mixer name changes; Reset drops it.
std::shared_ptr<engine::AudioMixer> s_defaultMixer;

template <typename T>
T Call(const std::function<T()>& fn, T def) {
  return fn ? fn() : def;
}

float MoveTowards(float current, float target, float maxDelta) {
  // Lands exactly on the target instead of passing it: from 0.5 towards 0 by 0.2 gives 0.3, and
  // from 0.1 gives 0. maxDelta must not be negative.
  if (std::fabs(target - current) <= maxDelta) return target;
  return current + (target > current ? maxDelta : -maxDelta);
}

// Decibels of a volume option from 0 to 100, clamped to [floor, ceiling]; 0 or less gives floor.
float LevelToDb(int32_t level, float floor, float ceiling) {
  if (ceiling < floor) ceiling = floor;
  // Handled apart because the logarithm of 0 is minus infinity.
  if (level <= 0) return floor;
  // Level 100 is 0 dB, 50 about -6 and 1 is -40. With a ceiling of -20, level 50 is held at -20
  // while level 5 stays at about -26.
  return std::clamp(20.0f * std::log10(static_cast<float>(level) * 0.01f), floor, ceiling);
}

// The pieces of a sound-table line, split at every ':' and ','.
std::vector<std::string> SplitLine(const std::string& line) {
  // Starts with one empty piece, and empty pieces are kept, so positions hold: "click::1.2" gives
  // "click", "" and "1.2".
  std::vector<std::string> pieces(1);
  for (char c : line) {
    if (c == ':' || c == ',')
      pieces.emplace_back();
    else
      pieces.back() += c;
  }
  return pieces;
}

// A missing piece reads as empty, so callers can ask for optional pieces without checking the
// count.
std::string Piece(const std::vector<std::string>& pieces, size_t i) {
  return i < pieces.size() ? std::string(NumberText::TrimWhite(pieces[i])) : std::string();
}

// Sound name, then optional volume, pitch and variants, from piece i on.
std::optional<SoundPlayer::CommandSound> ReadSound(const std::vector<std::string>& pieces, size_t i) {
  if (i >= pieces.size()) return std::nullopt;
  SoundPlayer::CommandSound sound;
  sound.strSnd = Piece(pieces, i);
  // Pieces that don't parse take the defaults: full volume, normal pitch and -1, which StrVariant
  // reads as no variants. "click:0.5:1.2:3" gives volume 0.5, pitch 1.2 and three variants.
  sound.gVol = NumberText::ParseFloat(Piece(pieces, i + 1)).value_or(1.0f);
  sound.gPitch = NumberText::ParseFloat(Piece(pieces, i + 2)).value_or(1.0f);
  sound.nVariants = NumberText::ParseInt(Piece(pieces, i + 3)).value_or(-1);
  return sound;
}

}  // namespace

// --- the single instance ---------------------------------------------------------------------

void SoundPlayer::Reset() {
  s_soundplayer = nullptr;
  s_defaultMixer.reset();
  s_fMakingOnDemand = false;
}

void SoundPlayer::OnWaaLoaded() {
  // Uses the pointer rather than instance(), so that loading doesn't create a player.
  if (s_soundplayer) s_soundplayer->ComputeSfxDisabled();
}

bool SoundPlayer::FWorldPaused() {
  return ClockState::IsPaused(ClockState::Clock::World);
}

namespace {

using Clock = ClockState::Clock;

bool WorldPaused() { return SoundPlayer::FWorldPaused(); }
double WorldTime() { return ClockState::T(Clock::World); }
double Realtime() { return ClockState::T(Clock::Realtime); }
float RealtimeDt() { return ClockState::Dt(Clock::Realtime); }
bool StateOnStack(const std::string& name) {
  return Gulchward::instance && Gulchward::instance->state_machine().HasState(name);
}

// The main component's tunables, with their defaults while it is absent.
float Tunable(float Gulchward::*field, float def) { return Gulchward::instance ? Gulchward::instance->*field : def; }
float MusicFadeTime() { return Tunable(&Gulchward::musicFadeTime, 1.0f); }
float VolumeFadeRate() { return Tunable(&Gulchward::volumeFadeRate, 50.0f); }
float UIMusicVolume() { return Tunable(&Gulchward::uiMusicVolume, -20.0f); }
float ZeroVolume() { return Tunable(&Gulchward::zeroVolume, -85.0f); }
float MixerFadeTime() { return Gulchward::DEFAULT_MIXER_FADE_TIME(); }
int32_t SfxLevel() { return MPlayer::instance().sfxLevel(); }
int32_t MusicLevel() { return MPlayer::instance().musicLevel(); }
bool CombatAudioDisabled() { return MPlayer::instance().combatAudioDisabled(); }

std::shared_ptr<engine::AudioMixer> LoadMixer(const std::string& name) {
  if (!engine::Assets::isInitialised()) return nullptr;
  auto text = engine::Assets::ReadResourceText(name);
  return text ? engine::AudioMixer::FromJson(name, *text) : nullptr;
}

// The game's mixer: the one the main component names (none when it names none); without a main
// component the built-in resource "audio/mixer", else the standard layout.
std::shared_ptr<engine::AudioMixer> Mixer() {
  static std::string s_strMixerName;
  std::string name = Gulchward::instance ? Gulchward::instance->audioMixer.value_or("") : "audio/mixer";
  if (name.empty()) return nullptr;
  // A load that failed leaves no mixer, so the next call tries again.
  if (!s_defaultMixer || name != s_strMixerName) {
    s_strMixerName = name;
    s_defaultMixer = LoadMixer(name);
    if (!s_defaultMixer && !Gulchward::instance) s_defaultMixer = engine::AudioMixer::CreateDefault("gulchward_mixer");
  }
  return s_defaultMixer;
}

}  // namespace

// --- instance and creation --------------------------------------------------------------------

SoundPlayer* SoundPlayer::instance() {
  if (s_soundplayer) return s_soundplayer;
  engine::GameObject* object = engine::GameObject::Create("sound_player");
  // Awake reads this flag during AddComponent to mark the player as made on demand, which lets a
  // scene's own player replace it later. Awake also sets s_soundplayer, so it isn't assigned here.
  s_fMakingOnDemand = true;
  SoundPlayer* player = object->AddComponent<SoundPlayer>();
  s_fMakingOnDemand = false;
  return player;
}

std::unique_ptr<engine::AudioSource> SoundPlayer::MakeSource(bool loop, bool ignoreListenerPause, const char* group) {
  auto source = std::make_unique<engine::AudioSource>();
  source->loop = loop;
  source->ignoreListenerPause = ignoreListenerPause;
  // Without a mixer or a matching group the source is left unrouted.
  if (m_mixer) {
    auto groups = m_mixer->FindMatchingGroups(group);
    if (!groups.empty()) source->outputAudioMixerGroup = groups.front();
  }
  return source;
}

void SoundPlayer::Awake() {
  m_fAutoInstance = s_fMakingOnDemand;
  SoundPlayer* active = s_soundplayer && s_soundplayer != this ? s_soundplayer : nullptr;
  // A scene's sound player replaces one made on demand, never the reverse.
  if (active && (m_fAutoInstance || !active->m_fAutoInstance)) {
    // An idle player returns before its sources are made, so every method that indexes the ambient
    // or music arrays must check m_fIdle first.
    m_fIdle = true;
    return;
  }
  if (engine::Engine::instance) engine::AudioDevice::Attach(*engine::Engine::instance);
  // Must come before the MakeSource calls, which look up their groups in it.
  m_mixer = Mixer();
  for (int i = 0; i < MAX_SOUNDS; ++i) {
    // m_aSourceStore owns the sources for the player's whole life; m_aryAsrc and the arrays hold
    // plain pointers. A source can therefore leave the pool for a handle without any change of
    // ownership.
    m_aSourceStore.push_back(MakeSource(false, false, MIXER_GROUP_SFX));
    m_aryAsrc.push_back(m_aSourceStore.back().get());
  }
  for (int i = 0; i < MAX_AMBIENT_SOUNDS; ++i) {
    // Ambient and music sources ignore the listener's pause, so they go on while the world is
    // paused.
    m_aSourceStore.push_back(MakeSource(true, true, MIXER_GROUP_SFX));
    m_aryAsrcAmbient[static_cast<size_t>(i)] = m_aSourceStore.back().get();
  }
  for (int i = 0; i < 2; ++i) {
    m_aSourceStore.push_back(MakeSource(true, true, MIXER_GROUP_MUSIC));
    m_aAsrcMusic[static_cast<size_t>(i)] = m_aSourceStore.back().get();
  }
  if (active) {
    // Carry the playing ambience over. The slot names come along too, so that the area's next
    // request for the same sound keeps it playing instead of starting it again.
    for (size_t i = 0; i < MAX_AMBIENT_SOUNDS; ++i) {
      engine::AudioSource* old = active->m_aryAsrcAmbient[i];
      if (old && old->clip() && old->isStarted()) {
        auto clip = old->clip();
        old->Stop();
        m_aryAsrcAmbient[i]->setClip(clip);
        m_aryAsrcAmbient[i]->volume = old->volume;
        m_aryAsrcAmbient[i]->pitch = old->pitch;
        m_aryAsrcAmbient[i]->Play();
        m_aryStrAmbient[i] = active->m_aryStrAmbient[i];
      }
    }
    active->gameObject().SetActive(false);
  }
  ComputeSfxDisabled();
  s_soundplayer = this;
}

// Sources fall silent with their object, as when a scene's sound player replaces this one.
void SoundPlayer::OnDisable() {
  for (auto& source : m_aSourceStore) source->Stop();
}

void SoundPlayer::OnDestroy() {
  // A replaced or idle player may be destroyed later and must not clear the pointer to the active
  // one.
  if (s_soundplayer == this) s_soundplayer = nullptr;
}

// --- one-shots --------------------------------------------------------------------------------

void SoundPlayer::PlayOneShot(const std::string& name, const std::shared_ptr<engine::AudioClip>& clip, float volume,
                              float pitch, bool pauseWithWorld) {
  // Sounds turned off are dropped here rather than delayed.
  if (!clip || sfxDisabled) return;
  SoundSources::Instance().Rumble(name);
  // A source held by the world's pause is still busy: its sound goes on when the world does.
  for (engine::AudioSource* source : m_aryAsrc) {
    // Takes the first source that isn't started. When all are busy the new sound is dropped and no
    // playing sound is cut off.
    if (source->isStarted()) continue;
    source->setClip(clip);
    // Handles and earlier sounds leave their settings on pooled sources, so each one is set again
    // here.
    source->loop = false;
    source->volume = volume;
    source->pitch = audioRate() * pitch;
    source->ignoreListenerPause = !pauseWithWorld;
    source->Play();
    return;
  }
}

void SoundPlayer::PlaySound(const std::string& name) { PlaySound(name, 1, 1, true); }

void SoundPlayer::PlaySound(const std::string& name, float volume, float pitch, bool pauseWithWorld) {
  if (name.empty() || m_fIdle) return;
  PlayOneShot(name, SoundLoader::SndForName(name), volume, pitch, pauseWithWorld);
}

void SoundPlayer::PlaySoundShifted(const std::string& name, float pitch) { PlaySound(name, 1, pitch, true); }

// Ignores the world's pause, so menus can be heard while the game stands still.
void SoundPlayer::PlaySoundUI(const std::string& name) { PlaySound(name, 1, 1, false); }

std::string SoundPlayer::StrVariant(const CommandSound& sound) {
  if (sound.nVariants <= 0) return sound.strSnd;
  char digits[16];
  // The upper bound is exclusive, hence the + 1: with three variants "step" becomes "step01",
  // "step02" or "step03".
  std::snprintf(digits, sizeof digits, "%02d", engine::Random::Range(1, sound.nVariants + 1));
  return sound.strSnd + digits;
}

void SoundPlayer::PlayUISound(UISound uisound) {
  const CommandSound* sound = FindUISound(uisound);
  // A UI sound with no line in the table is silent.
  if (!sound) return;
  PlaySound(StrVariant(*sound), sound->gVol, sound->gPitch, false);
}

void SoundPlayer::ButtonClick() { instance()->PlayUISound(UISound::BUTTONCLICK); }
void SoundPlayer::ButtonSelect() { instance()->PlayUISound(UISound::BUTTONSELECT); }
void SoundPlayer::ButtonDialog() { instance()->PlayUISound(UISound::BUTTONDIALOG); }

void SoundPlayer::Ricochet() {
  instance()->PlaySound(s_aStrRicochet[static_cast<size_t>(engine::Random::Range(0, 8))], 1, 1, false);
}

// --- sound tables -----------------------------------------------------------------------------

void SoundPlayer::BuildTablesIfStale() {
  int32_t loadCount = ModelManager::Instance().loadCount;
  // The tables are rebuilt only when the model data has been loaded again. The count is stored at
  // once, so a missing bucket isn't searched for on every call.
  if (loadCount == m_nLastLoadCount) return;
  m_nLastLoadCount = loadCount;
  m_mpOpCmdsnd.clear();
  m_mpOpCmdsndPopup.clear();
  m_mpUisndCmdsnd.clear();
  m_dTCommandSoundMin = 0;
  if (MBucket* bucket = ModelManager::GetBucket(COMMAND_SOUNDS_BUCKET)) {
    for (const std::string& line : bucket->lines) {
      auto pieces = SplitLine(line);
      if (pieces.size() < 2) continue;
      std::string first = Piece(pieces, 0);
      // This line sets the least time between command sounds and is not an op, so it is taken out
      // before StringToOp.
      if (first == MIN_COMMAND_SOUND_INTERVAL) {
        m_dTCommandSoundMin = NumberText::ParseFloat(Piece(pieces, 1)).value_or(0.0f);
        continue;
      }
      MCommand::Op op = MCommand::StringToOp(first);
      if (op == MCommand::INVALID || static_cast<int>(op) >= MCommand::OP_COUNT) continue;
      // The word "popup" in second place moves the sound to third place and sends it to the popup
      // table. Such a line without a third piece is skipped. A later line for the same op replaces
      // an earlier one.
      bool popup = Piece(pieces, 1) == "popup";
      auto sound = ReadSound(pieces, popup ? 2 : 1);
      if (!sound) continue;
      (popup ? m_mpOpCmdsndPopup : m_mpOpCmdsnd)[op] = *sound;
    }
  }
  if (MBucket* bucket = ModelManager::GetBucket(UI_SOUNDS_BUCKET)) {
    for (const std::string& line : bucket->lines) {
      auto pieces = SplitLine(line);
      if (pieces.size() < 2) continue;
      auto uisound = UISoundFromName(Piece(pieces, 0));
      if (!uisound) continue;
      if (auto sound = ReadSound(pieces, 1)) m_mpUisndCmdsnd[*uisound] = *sound;
    }
  }
}

const SoundPlayer::CommandSound* SoundPlayer::FindCommandSound(MCommand::Op op, bool popup) {
  // The pointer returned below points into a table that the next rebuild clears, so callers must
  // use it at once and not store it.
  BuildTablesIfStale();
  auto& table = popup ? m_mpOpCmdsndPopup : m_mpOpCmdsnd;
  auto it = table.find(op);
  return it == table.end() ? nullptr : &it->second;
}

const SoundPlayer::CommandSound* SoundPlayer::FindUISound(UISound uisound) {
  BuildTablesIfStale();
  auto it = m_mpUisndCmdsnd.find(uisound);
  return it == m_mpUisndCmdsnd.end() ? nullptr : &it->second;
}

void SoundPlayer::PlayCommandSound(MCommand::Op op, bool isPopup) {
  if (m_fIdle) return;
  double now = Realtime();
  // Requests that come too soon are dropped, not queued. With an interval of 0.1, a sound at time
  // 10 blocks others until 10.1.
  if (now < m_tNextCommandSound) return;
  const CommandSound* sound = isPopup ? FindCommandSound(op, true) : nullptr;
  // A popup without a sound of its own falls back to the plain sound for the op.
  if (!sound) sound = FindCommandSound(op, false);
  if (!sound) return;
  std::string name = StrVariant(*sound);
  // Set only once a sound is found, so ops without one don't hold back the next.
  m_tNextCommandSound = now + m_dTCommandSoundMin;
  PlaySound(name, sound->gVol, sound->gPitch, isPopup);
}

// --- sequences, ambience, music ---------------------------------------------------------------

void SoundPlayer::PlaySoundSequence(const std::vector<std::string>& names, float offset, bool pauseWithWorld) {
  SoundSequence sequence;
  sequence.aryStrSound = names;
  sequence.dTOffset = offset;
  sequence.fWorldClock = pauseWithWorld;
  // Due at once on the sequence's own clock, so the first sound starts in the next LateUpdate that
  // advances it.
  sequence.tNext = pauseWithWorld ? WorldTime() : Realtime();
  sequence.iStrNext = 0;
  m_arySndseq.push_back(std::move(sequence));
}

void SoundPlayer::AdvanceSequences() {
  const bool worldPaused = WorldPaused();
  // Runs backwards because finished sequences are erased by index; the ones still to be visited
  // keep their places.
  for (size_t k = m_arySndseq.size(); k-- > 0;) {
    SoundSequence& sequence = m_arySndseq[k];
    if (sequence.fWorldClock && worldPaused) continue;
    double now = sequence.fWorldClock ? WorldTime() : Realtime();
    if (now >= sequence.tNext) {
      while (sequence.iStrNext < static_cast<int32_t>(sequence.aryStrSound.size())) {
        const std::string& name = sequence.aryStrSound[static_cast<size_t>(sequence.iStrNext++)];
        auto clip = SoundLoader::SndForName(name);
        // Names without a clip are passed over in the same frame and leave no gap.
        if (!clip) continue;
        PlayOneShot(name, clip, 1, 1, sequence.fWorldClock);
        // Counts from the planned time, not from now, so late frames don't add up. A clip of 1.5
        // seconds with an offset of 0.2 puts the next one 1.3 seconds later. An offset longer than
        // the clip counts as no wait.
        sequence.tNext += std::max(0.0f, clip->length() - sequence.dTOffset);
        break;
      }
    }
    // The sequence goes once its last sound has started; that sound plays on in its pooled source.
    if (sequence.iStrNext >= static_cast<int32_t>(sequence.aryStrSound.size()))
      m_arySndseq.erase(m_arySndseq.begin() + static_cast<std::ptrdiff_t>(k));
  }
}

void SoundPlayer::SetAmbientSound(int slot, const std::optional<std::string>& nameIn, float volume) {
  if (slot < 0 || slot >= MAX_AMBIENT_SOUNDS || m_fIdle) return;
  engine::AudioSource* source = m_aryAsrcAmbient[static_cast<size_t>(slot)];
  // Set before the name check, so a repeated request can change the volume without restarting the
  // sound.
  source->volume = volume;
  // While effects are off the slot is treated as empty. That stops it and forgets its name, so the
  // next request after they come back starts the sound again.
  std::optional<std::string> name = sfxDisabled ? std::nullopt : nameIn;
  auto& current = m_aryStrAmbient[static_cast<size_t>(slot)];
  if (name == current) return;
  source->Stop();
  // Stored even if no clip is found, so repeated requests for a missing sound don't search each
  // time.
  current = name;
  if (name && !name->empty()) {
    if (auto clip = SoundLoader::SndForName(*name)) {
      source->setClip(clip);
      source->loop = true;
      source->pitch = audioRate();
      source->Play();
    }
  }
}

void SoundPlayer::SetMusic(const std::optional<std::string>& nameIn, float volume, float fadeTime) {
  if (m_fIdle) return;
  std::string name = nameIn.value_or("");
  engine::AudioSource* current = m_aAsrcMusic[static_cast<size_t>(m_iAsrcMusicCur)];
  if (name.empty() && !current->clip()) return;
  // The track already current keeps playing; only its volume and fade time change.
  if (name == m_aStrMusicName[static_cast<size_t>(m_iAsrcMusicCur)]) {
    current->volume = volume;
    m_aDtFadeMusic[static_cast<size_t>(m_iAsrcMusicCur)] = fadeTime;
    return;
  }
  // Switches to the other source and leaves the old one playing for AdvanceMusicFades to fade out.
  // An empty name makes a silent source current, which fades the music to nothing.
  m_iAsrcMusicCur = 1 - m_iAsrcMusicCur;
  const size_t next = static_cast<size_t>(m_iAsrcMusicCur);
  engine::AudioSource* source = m_aAsrcMusic[next];
  m_aStrMusicName[next] = name;
  // This time governs the new track's own fade-out, when a later call replaces it, and not the
  // fade of the track it replaces now.
  m_aDtFadeMusic[next] = fadeTime;
  // The source may still be fading an older track, which is cut off here.
  source->Stop();
  if (name.empty()) return;
  if (auto clip = SoundLoader::SndForName(name)) {
    source->setClip(clip);
    source->volume = volume;
    source->pitch = 1;
    source->Play();
  }
}

void SoundPlayer::AdvanceMusicFades() {
  // Uses real time, so fades go on while the world is paused.
  const float dt = RealtimeDt();
  for (size_t i = 0; i < 2; ++i) {
    if (static_cast<int32_t>(i) == m_iAsrcMusicCur) continue;
    engine::AudioSource* source = m_aAsrcMusic[i];
    if (!source->isStarted()) continue;
    // A negative fade time stands for the game's default.
    float fade = m_aDtFadeMusic[i] < 0 ? MusicFadeTime() : m_aDtFadeMusic[i];
    // Very short fades stop at once, which also keeps zero out of the division below.
    if (fade < 0.015f) {
      source->Stop();
      continue;
    }
    // The step is the same at every volume: with a fade of 2 seconds and a frame of 0.1, each
    // frame takes off 0.05, so a track at 0.5 is gone in one second.
    source->volume = MoveTowards(source->volume, 0, dt / fade);
    if (source->volume < 1e-6f) {
      source->Stop();
      source->setClip(nullptr);
    }
  }
}

// --- handles and positional sources -----------------------------------------------------------

SoundPlayer::SoundHandle SoundPlayer::SndhCreate(const std::string& name) {
  SoundHandle handle;
  if (m_fIdle) return handle;
  auto it = std::find_if(m_aryAsrc.begin(), m_aryAsrc.end(), [](engine::AudioSource* s) { return !s->isStarted(); });
  // With no free source the handle comes back empty, and its methods then do nothing.
  if (it == m_aryAsrc.end()) return handle;
  engine::AudioSource* source = *it;
  // Taken out of the pool so that no one-shot can claim the source while the handle holds it.
  // Release and then LateUpdate bring it back.
  m_aryAsrc.erase(it);
  source->setClip(SoundLoader::SndForName(name));
  source->pitch = audioRate();
  source->volume = 1;
  source->loop = false;
  source->ignoreListenerPause = false;
  handle.m_player = this;
  handle.m_asrc = source;
  return handle;
}

engine::AudioSourceComponent* SoundPlayer::AsrcGetPositional(const std::string& name, float range) {
  if (sfxDisabled || m_fIdle) return nullptr;
  auto clip = SoundLoader::SndForName(name);
  if (!clip) return nullptr;
  engine::AudioSourceComponent* positional = nullptr;
  // Reuses the source given back last, passing over references whose object is gone.
  while (!positional && !m_aryAsrcPositionalFree.empty()) {
    positional = m_aryAsrcPositionalFree.back().get();  // none when destroyed with another object
    m_aryAsrcPositionalFree.pop_back();
  }
  if (!positional) {
    // A copy of the main component's template of a positional source, else a plain one.
    engine::GameObject* object = nullptr;
    if (Gulchward::instance && Gulchward::instance->positionalAudioPrefab)
      object = engine::Instantiate(*Gulchward::instance->positionalAudioPrefab, &transform());
    if (object) positional = object->GetComponent<engine::AudioSourceComponent>();
    if (!object) object = engine::GameObject::Create("positional_sound", &transform());
    // Also covers a template without the component: it is then added to the copy.
    if (!positional) {
      positional = object->AddComponent<engine::AudioSourceComponent>();
      positional->source.minDistance = POSITIONAL_MIN_DISTANCE;
    }
  }
  positional->source.setClip(clip);
  // A negative range leaves the source's distance as it was.
  if (range >= 0) positional->source.maxDistance = range * POSITIONAL_SOUND_FALLOFF_MULTIPLIER;
  if (m_mixer) {
    auto groups = m_mixer->FindMatchingGroups(MIXER_GROUP_SFX);
    positional->source.outputAudioMixerGroup = groups.empty() ? nullptr : groups.front();
  }
  positional->source.pitch = audioRate();
  // Returned without being started; the caller plays it and hands it back through
  // ReleasePositional.
  return positional;
}

void SoundPlayer::ReleasePositional(engine::AudioSourceComponent* positional) {
  if (!positional) return;
  // Keeps the spare list bounded; beyond that the object is destroyed.
  if (static_cast<int32_t>(m_aryAsrcPositionalFree.size()) >= MAX_FREE_POSITIONAL_SOUNDS) {
    engine::Destroy(&positional->gameObject());
    return;
  }
  positional->source.Stop();
  positional->source.setClip(nullptr);
  // Brought back under the player, so it no longer depends on the object it was attached to.
  positional->transform().SetParent(&transform(), false);
  m_aryAsrcPositionalFree.emplace_back(positional);
}

void SoundPlayer::PushAudioRate(float rate) {
  m_gAudioRate = rate;
  ++m_cPushAudioRate;
}

void SoundPlayer::PopAudioRate() {
  m_cPushAudioRate = 0;
  m_gAudioRate = 1;
}

void SoundPlayer::ComputeSfxDisabled() {
  // The margin lets a rate of exactly 2 keep its sounds. The flag stops new sounds and does not by
  // itself silence those already playing.
  sfxDisabled = (m_cPushAudioRate > 0 && m_gAudioRate > 2.001f) ||
                (StateOnStack("combat") && CombatAudioDisabled());
}

// --- each frame -------------------------------------------------------------------------------

void SoundPlayer::DriveMixer() {
  if (!m_mixer) return;
  std::string snapshotName = WaaServices::Instance().MixerSnapshot();
  if (!snapshotName.empty()) {
    engine::AudioMixerSnapshot* snapshot = m_mixer->FindSnapshot(snapshotName);
    // An unknown snapshot name falls back to the default one.
    if (!snapshot && snapshotName != DEFAULT_MIXER_SNAPSHOT) snapshot = m_mixer->FindSnapshot(DEFAULT_MIXER_SNAPSHOT);
    if (snapshot) snapshot->TransitionTo(MixerFadeTime());
  }
  const float zero = ZeroVolume();
  m_mixer->SetFloat(MIXER_LEVEL_SFX, LevelToDb(SfxLevel(), zero, 0));
  float current = 0;
  if (m_mixer->GetFloat(MIXER_LEVEL_MUSIC, current)) {
    const bool options = StateOnStack("options");
    // Music is held down while the world is paused, but not in the options screen, where the
    // player must hear the level being set.
    const float ceiling = WorldPaused() && !options ? UIMusicVolume() : 0.0f;
    float target = LevelToDb(MusicLevel(), zero, ceiling);
    // The options screen and the first frame set the level directly; otherwise it glides. At the
    // default 50 dB a second, going from 0 to -20 takes 0.4 seconds.
    if (!options && !m_fFirstUpdate)
      target = MoveTowards(current, target, VolumeFadeRate() * RealtimeDt());
    m_mixer->SetFloat(MIXER_LEVEL_MUSIC, target);
  }
  // The inverse of the rate that the play calls put on their sources: at rate 2 it is 0.5. Rates
  // under 0.5 count as 0.5, so it doesn't go above 2.
  m_mixer->SetFloat(MIXER_PITCH_SHIFT, 1.0f / std::max(audioRate(), 0.5f));
}

void SoundPlayer::LateUpdate() {
  if (m_fIdle) return;
  if (std::optional<engine::Vec3> position = WaaServices::Instance().PlayerPosition()) transform().SetPosition(*position);
  engine::AudioListener::position = transform().position();
  // Released sources return to the pool only here. A forced release stops the sound. The others
  // play to their end with looping off, and since PlayOneShot and SndhCreate skip started sources
  // they stay untouched until then.
  for (engine::AudioSource* source : m_aryAsrcReleaseForceStop) {
    source->Stop();
    source->loop = false;
    m_aryAsrc.push_back(source);
  }
  for (engine::AudioSource* source : m_aryAsrcRelease) {
    source->loop = false;
    m_aryAsrc.push_back(source);
  }
  m_aryAsrcReleaseForceStop.clear();
  m_aryAsrcRelease.clear();
  BuildTablesIfStale();
  // Must precede AdvanceSequences, whose PlayOneShot calls read the flag.
  ComputeSfxDisabled();
  AdvanceSequences();
  AdvanceMusicFades();
  // Pauses the sources that don't ignore the listener's pause.
  engine::AudioListener::pause = WorldPaused();
  DriveMixer();
  m_fFirstUpdate = false;
}

// --- SoundHandle ------------------------------------------------------------------------------

SoundPlayer::SoundHandle::~SoundHandle() {
  // A handle that goes out of scope cuts its sound. To let it finish, call Release(false) first.
  if (m_asrc) Release(true);
}

SoundPlayer::SoundHandle::SoundHandle(SoundHandle&& other) noexcept
    : m_player(other.m_player), m_asrc(other.m_asrc) {
  // Emptied so that only one handle ever gives the source back.
  other.m_asrc = nullptr;
  other.m_player = nullptr;
}

SoundPlayer::SoundHandle& SoundPlayer::SoundHandle::operator=(SoundHandle&& other) noexcept {
  if (this != &other) {
    // Without this the source held so far would not return to the pool.
    if (m_asrc) Release(true);
    m_player = other.m_player;
    m_asrc = other.m_asrc;
    other.m_asrc = nullptr;
    other.m_player = nullptr;
  }
  return *this;
}

// The source, while its sound player lives.
engine::AudioSource* SoundPlayer::SoundHandle::source() const { return m_player ? m_asrc : nullptr; }

void SoundPlayer::SoundHandle::Play() {
  engine::AudioSource* s = source();
  if (!s || m_player->sfxDisabled) return;
  // An earlier PlayLooped may have left looping on.
  s->loop = false;
  s->Play();
}

void SoundPlayer::SoundHandle::PlayLooped() {
  engine::AudioSource* s = source();
  if (!s || m_player->sfxDisabled) return;
  s->loop = true;
  s->Play();
}

void SoundPlayer::SoundHandle::PlayShifted(float factor) {
  engine::AudioSource* s = source();
  if (!s || m_player->sfxDisabled) return;
  // The pitch stays on the source, so a later Play or PlayLooped uses it too.
  s->pitch = m_player->audioRate() * factor;
  s->loop = false;
  s->Play();
}

void SoundPlayer::SoundHandle::Stop() {
  if (engine::AudioSource* s = source()) s->Stop();
}

void SoundPlayer::SoundHandle::Release(bool forceStop) {
  if (engine::AudioSource* s = source())
    (forceStop ? m_player->m_aryAsrcReleaseForceStop : m_player->m_aryAsrcRelease).push_back(s);
  // The handle is empty from here on, so a second Release does nothing. The sound itself stops or
  // is freed in the player's next LateUpdate.
  m_asrc = nullptr;
}

float SoundPlayer::SoundHandle::volume() const {
  engine::AudioSource* s = source();
  // An empty handle reports full volume.
  return s ? s->volume : 1.0f;
}

void SoundPlayer::SoundHandle::SetVolume(float volume) {
  if (engine::AudioSource* s = source()) s->volume = volume;
}

bool SoundPlayer::SoundHandle::isUI() const {
  engine::AudioSource* s = source();
  // A UI sound is simply one that ignores the listener's pause; no other mark is kept.
  return s && s->ignoreListenerPause;
}

void SoundPlayer::SoundHandle::SetIsUI(bool isUI) {
  if (engine::AudioSource* s = source()) s->ignoreListenerPause = isUI;
}
