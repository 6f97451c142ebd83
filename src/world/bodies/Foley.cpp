/*
 * Two state behaviours that start sounds from animator callbacks: entering a state picks the
 * playback mode and prepares the schedule, each update starts what has come due, and exit or
 * disable ends what is held. Foley follows the position within the clip and counts its entries, so
 * overlapping visits to a state share one set of handles. FoleyLoop follows the World clock and
 * keeps no count.
 */
#include "world/bodies/Foley.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "app/ClockState.h"
#include "app/sound/SoundSource.h"
#include "combat/CombatServices.h"
#include "world/ExtensionMethodsAnimator.h"
#include "engine/Random.h"
#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "world/player/BodyBuilderPlayer.h"

namespace {

double WorldTime() { return ClockState::T(ClockState::Clock::World); }

float Fraction(float normalizedTime) { return normalizedTime - std::floor(normalizedTime); }

bool FInterior(engine::Animator& animator) { return ExtensionMethods::GetBoolSafe(&animator, "interior", false); }

std::vector<Foley::Sound> ReadSounds(const nlohmann::json& fields, const char* name) {
  std::vector<Foley::Sound> out;
  auto it = fields.find(name);
  // A missing or non-array field gives an empty list, and entries that are not objects are
  // dropped.
  if (it == fields.end() || !it->is_array()) return out;
  for (const auto& j : *it) {
    if (!j.is_object()) continue;
    Foley::Sound s;
    s.clip = j.value("clip", std::string());
    s.variants = j.value("variants", 0);
    s.time = j.value("time", 0.0f);
    s.volumeShift = j.value("volumeShift", 0.0f);
    s.pitchShift = j.value("pitchShift", 0.0f);
    out.push_back(std::move(s));
  }
  return out;
}

std::vector<std::string> ReadNames(const nlohmann::json& fields, const char* name) {
  std::vector<std::string> out;
  auto it = fields.find(name);
  if (it == fields.end() || !it->is_array()) return out;
  for (const auto& j : *it)
    if (j.is_string()) out.push_back(j.get<std::string>());
  return out;
}

}  // namespace

bool FFoleyPositional(engine::Animator& animator) {
  return !CombatServices::Instance().FIsCombatStateActive() && !animator.GetComponentInParent<BodyBuilderPlayer>(true);
}

SoundSource* SndsrcFor(engine::Animator& animator) {
  if (auto* src = animator.GetComponentInParent<SoundSource>(true)) return src;
  return animator.gameObject().AddComponent<SoundSource>();
}

// ----------------------------------------------------------------------------------------------

std::string Foley::StrSoundName(const Sound& sound) {
  if (sound.variants < 2) return sound.clip;
  char digits[16];
  // The upper bound is exclusive, hence the + 1: clip "step" with 3 variants gives step01, step02
  // or step03.
  std::snprintf(digits, sizeof digits, "%02d", engine::Random::Range(1, sound.variants + 1));
  return sound.clip + digits;
}

void Foley::Configure(const nlohmann::json& fields) {
  // An absent flag keeps its current value, while an absent list empties the old one.
  switchOnInterior = fields.value("switchOnInterior", switchOnInterior);
  forceStopOnExit = fields.value("forceStopOnExit", forceStopOnExit);
  sounds = ReadSounds(fields, "sounds");
  interiorSounds = ReadSounds(fields, "interiorSounds");
}

void Foley::OnStateEnter(engine::Animator& animator, const engine::AnimatorStateInfo&, int) {
  // A state can be entered again before its earlier visit exits; that exit then finds a count of 2
  // and leaves the new visit's sounds alone.
  ++m_refcount;
  EndSounds(false);
  m_fPositional = FFoleyPositional(animator);
  m_aSound = switchOnInterior && FInterior(animator) ? interiorSounds : sounds;
  // Update walks the list with one forward index and stops at the first sound not yet due, so
  // times must ascend.
  std::stable_sort(m_aSound.begin(), m_aSound.end(), [](const Sound& a, const Sound& b) { return a.time < b.time; });
  // Slot i holds the handle of sound i. Equal counts keep the slots, and their handles are reused.
  if (!m_fPositional && forceStopOnExit && m_aSndh.size() != m_aSound.size()) {
    EndSounds(true);
    m_aSndh.resize(m_aSound.size());
  }
  m_iSoundNext = 0;
  m_uLast = 0;
}

void Foley::OnStateUpdate(engine::Animator& animator, const engine::AnimatorStateInfo& state, int) {
  if (m_aSound.empty()) return;
  float fraction = Fraction(state.normalizedTime);
  // A smaller fraction than last time, such as 0.05 after 0.95, means the clip has looped, so the
  // list starts over.
  if (fraction < m_uLast) m_iSoundNext = 0;
  m_uLast = fraction;
  // In a 2 second clip at fraction 0.3 the position is 0.6 s: a sound at 0.5 plays now, one at 0.7
  // waits.
  while (m_iSoundNext < m_aSound.size() && m_aSound[m_iSoundNext].time <= fraction * state.length) {
    PlayOne(animator, m_aSound[m_iSoundNext]);
    ++m_iSoundNext;
  }
}

void Foley::PlayOne(engine::Animator& animator, const Sound& sound) {
  std::string strName = StrSoundName(sound);
  float volume = 1 + sound.volumeShift;
  float pitch = 1 + sound.pitchShift;
  if (m_fPositional) {
    if (!m_sndsrc) m_sndsrc.reset(SndsrcFor(animator));
    m_sndsrc->PlaySoundPositional(strName, volume, pitch, true);
    return;
  }
  // The slot is chosen by m_iSoundNext, so the caller must advance the index only after this call.
  if (forceStopOnExit && m_iSoundNext < m_aSndh.size()) {
    auto& slot = m_aSndh[m_iSoundNext];
    if (slot && slot->hasSource())
      slot->Stop();
    else
      slot = SoundPlayer::instance()->SndhCreate(strName);
    slot->SetVolume(volume);
    slot->PlayShifted(pitch);
    return;
  }
  SoundPlayer::instance()->PlaySound(strName, volume, pitch, true);
}

void Foley::OnStateExit(engine::Animator&, const engine::AnimatorStateInfo&, int) {
  int32_t before = m_refcount;
  m_refcount = std::max(0, m_refcount - 1);
  if (before <= 1) EndSounds(true);
}

void Foley::OnDisable() {
  EndSounds(true);
  m_refcount = 0;
}

// Without forceStopOnExit this does nothing and started sounds play on. With free false the
// handles are stopped but kept for the next visit; with free true they are released and the slots
// dropped.
void Foley::EndSounds(bool free) {
  if (!forceStopOnExit) return;
  for (auto& slot : m_aSndh) {
    if (!slot) continue;
    slot->Stop();
    if (free) slot->Release(true);
  }
  if (free) m_aSndh.clear();
  if (SoundSource* src = m_sndsrc.get()) src->StopSounds();
}

// ----------------------------------------------------------------------------------------------

void FoleyLoop::Configure(const nlohmann::json& fields) {
  switchOnInterior = fields.value("switchOnInterior", switchOnInterior);
  forceStopOnExit = fields.value("forceStopOnExit", forceStopOnExit);
  sounds = ReadNames(fields, "sounds");
  interiorSounds = ReadNames(fields, "interiorSounds");
  if (auto it = fields.find("pitchRange"); it != fields.end() && it->is_array() && it->size() == 2)
    pitchRange = {(*it)[0].get<float>(), (*it)[1].get<float>()};
  interval = fields.value("interval", interval);
  initialDelay = fields.value("initialDelay", initialDelay);
}

void FoleyLoop::OnStateEnter(engine::Animator& animator, const engine::AnimatorStateInfo&, int) {
  m_fPositional = FFoleyPositional(animator);
  double t = WorldTime() + initialDelay;
  // Without forceStopOnExit a later pending time is kept, so quick re-entry cannot hurry the loop:
  // with no delay and the next sound due at 10.8, entering at 10.2 still waits until 10.8.
  if (forceStopOnExit || t >= m_tNext) m_tNext = t;
}

void FoleyLoop::OnStateUpdate(engine::Animator& animator, const engine::AnimatorStateInfo&, int) {
  if (sounds.empty() || WorldTime() < m_tNext) return;
  // Adding to the due time instead of the current time keeps the rhythm: due at 5.0 but played at
  // 5.03, with interval 1, the next is due at 6.0.
  m_tNext += interval;
  const auto& list = switchOnInterior && FInterior(animator) ? interiorSounds : sounds;
  if (list.empty()) return;
  // A step of 1 to n-1 from the previous sound: every sound can come, never the same twice running.
  auto n = static_cast<int32_t>(list.size());
  // With 4 sounds, previous index 3 and step 2, (3 + 2) % 4 gives 1. The modulo also keeps the
  // index valid after a switch to a shorter list.
  int32_t index = n > 1 ? (m_iStrPrev + engine::Random::Range(1, n)) % n : 0;
  m_iStrPrev = index;
  const std::string& strName = list[static_cast<size_t>(index)];
  if (m_fPositional) {
    if (!m_sndsrc) m_sndsrc.reset(SndsrcFor(animator));
    m_sndsrc->PlaySoundPositional(strName, pitchRange);
  } else if (forceStopOnExit) {
    // The previous handle is given up before a new one is made, so at most one is held for Stop().
    if (m_sndhForceStop) m_sndhForceStop->Release(false);
    m_sndhForceStop = SoundPlayer::instance()->SndhCreate(strName);
    m_sndhForceStop->PlayShifted(1 + engine::Random::Range(pitchRange.x, pitchRange.y));
  } else {
    SoundPlayer::instance()->PlaySoundShifted(strName, 1 + engine::Random::Range(pitchRange.x, pitchRange.y));
  }
}

void FoleyLoop::OnStateExit(engine::Animator&, const engine::AnimatorStateInfo&, int) { Stop(); }

void FoleyLoop::OnDisable() { Stop(); }

void FoleyLoop::Stop() {
  if (m_sndhForceStop) {
    m_sndhForceStop->Stop();
    m_sndhForceStop->Release(true);
    m_sndhForceStop.reset();
  }
  if (forceStopOnExit)
    if (SoundSource* src = m_sndsrc.get()) src->StopSounds();
}
