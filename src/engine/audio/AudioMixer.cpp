/*
 * Builds audio mixers and moves their group volumes over time. CreateDefault and FromJson both go
 * through AddGroup, ExposeParameter and AddSnapshot, then put the first snapshot in force with a
 * transition of no length. After that a group's volume has two independent parts: Step moves the
 * snapshot part towards the target, while SetFloat and ClearFloat change the level part, so a
 * player's volume setting survives snapshot changes. Groups have to exist before a parameter can
 * name them, whereas snapshots refer to groups by name and are matched in Step.
 */
#include "engine/audio/AudioMixer.h"

#include <nlohmann/json.hpp>

#include <algorithm>

#include "engine/JsonText.h"
#include "engine/Log.h"
#include "engine/audio/AudioInternal.h"

namespace engine {

// Core keeps the bare address of the mixer, which is why the class cannot be copied and the
// destructor has to take the address out again. No lock is held because this list belongs to the
// main thread.
AudioMixer::AudioMixer(std::string name) : m_name(std::move(name)) {
  auto& core = internal::Core::Get();
  core.mixers.push_back(this);
}

AudioMixer::~AudioMixer() {
  auto& core = internal::Core::Get();
  std::erase(core.mixers, this);
}

std::shared_ptr<AudioMixer> AudioMixer::CreateDefault(std::string name) {
  auto mixer = std::make_shared<AudioMixer>(std::move(name));
  mixer->AddGroup("SFX");
  mixer->AddGroup("Music");
  mixer->ExposeParameter("SFX_level", "SFX", ParameterKind::Volume);
  mixer->ExposeParameter("music_level", "Music", ParameterKind::Volume);
  mixer->ExposeParameter("pitch_shift", "SFX", ParameterKind::Pitch);
  mixer->AddSnapshot("default", {{"SFX", 0.0f}, {"Music", 0.0f}});
  mixer->BeginTransition(mixer->m_snapshots.front().get(), 0);
  return mixer;
}

// The description:
//   { "groups": { "<group>": { "volume": dB }, ... },
//     "parameters": { "<name>": { "group": "<group>", "kind": "volume" | "pitch" }, ... },
//     "snapshots": { "<name>": { "<group>": dB, ... }, ... } }
// Groups keep the order of the text; the first snapshot is in force from the start.
std::shared_ptr<AudioMixer> AudioMixer::FromJson(std::string name, std::string_view text) {
  auto fail = [&](const std::string& why) -> std::shared_ptr<AudioMixer> {
    Log::Error("Could not read audio mixer [" + name + "]: " + why);
    return nullptr;
  };
  // The ordered variant keeps keys in the order of the text. The default nlohmann object sorts
  // them by name, which would change both the group order and which snapshot comes first and so
  // starts in force.
  nlohmann::ordered_json doc;
  JsonText::Problem problem;
  if (!JsonText::Parse(text, doc, problem)) return fail("not valid JSON " + problem.Describe());
  if (!doc.is_object()) return fail("not a JSON object");
  // From here on a failure returns none and drops the last reference to the half-built mixer,
  // whose destructor removes it from Core.
  auto mixer = std::make_shared<AudioMixer>(name);
  auto groups = doc.find("groups");
  if (groups == doc.end() || !groups->is_object() || groups->empty()) return fail("no groups");
  for (auto& [groupName, group] : groups->items()) {
    float volume = 0;
    if (group.is_object() && group.contains("volume") && group["volume"].is_number()) volume = group["volume"].get<float>();
    mixer->AddGroup(groupName, volume);
  }
  auto parameters = doc.find("parameters");
  if (parameters != doc.end() && parameters->is_object()) {
    for (auto& [paramName, param] : parameters->items()) {
      if (!param.is_object() || !param.contains("group") || !param["group"].is_string())
        return fail("parameter [" + paramName + "] names no group");
      auto kindField = param.find("kind");
      if (kindField != param.end() && !kindField->is_string())
        return fail("parameter [" + paramName + "] has a kind that is not a text");
      // A parameter without a kind controls volume; a kind that is present has to be one of the
      // two known words.
      std::string kind = kindField != param.end() ? kindField->get<std::string>() : std::string("volume");
      if (kind != "volume" && kind != "pitch") return fail("parameter [" + paramName + "] has unknown kind [" + kind + "]");
      if (!mixer->ExposeParameter(paramName, param["group"].get<std::string>(),
                                  kind == "pitch" ? ParameterKind::Pitch : ParameterKind::Volume))
        return fail("parameter [" + paramName + "] names an unknown group");
    }
  }
  auto snapshots = doc.find("snapshots");
  if (snapshots != doc.end() && snapshots->is_object()) {
    for (auto& [snapName, snap] : snapshots->items()) {
      if (!snap.is_object()) return fail("snapshot [" + snapName + "] is not an object");
      std::vector<std::pair<std::string, float>> volumes;
      // Group names are not checked here. A name that matches no group stays in the snapshot and
      // has no effect in Step.
      for (auto& [groupName, value] : snap.items()) {
        if (!value.is_number()) return fail("snapshot [" + snapName + "] has a volume that is not a number");
        volumes.emplace_back(groupName, value.get<float>());
      }
      mixer->AddSnapshot(snapName, std::move(volumes));
    }
  }
  if (!mixer->m_snapshots.empty()) mixer->BeginTransition(mixer->m_snapshots.front().get(), 0);
  return mixer;
}

// m_groups and m_dBFrom grow together, since BeginTransition and Step use one index for both. The
// snapshot part starts at the base volume, so a group sounds right even in a mixer without
// snapshots.
std::shared_ptr<AudioMixerGroup> AudioMixer::AddGroup(const std::string& name, float volumeDb) {
  auto group = std::make_shared<AudioMixerGroup>();
  group->m_name = name;
  group->m_mixer = this;
  group->m_dBBase = volumeDb;
  group->m_dBSnapshot = volumeDb;
  group->m_bus = std::make_shared<internal::AudioBus>();
  group->m_bus->buffer.assign(internal::BLOCK_FRAMES * 2, 0.0f);
  group->m_bus->delay.assign(internal::DELAY_FRAMES * 2, 0.0f);
  m_groups.push_back(group);
  m_dBFrom.push_back(volumeDb);
  return group;
}

// The group is looked up first, so a call with an unknown group leaves an existing parameter of
// that name untouched. Otherwise the new parameter replaces the old one, keeping names unique for
// FindParameter.
bool AudioMixer::ExposeParameter(const std::string& name, const std::string& group, ParameterKind kind) {
  auto it = std::find_if(m_groups.begin(), m_groups.end(), [&](const auto& g) { return g->m_name == group; });
  if (it == m_groups.end()) return false;
  std::erase_if(m_parameters, [&](const Parameter& p) { return p.name == name; });
  m_parameters.push_back({name, *it, kind});
  return true;
}

AudioMixerSnapshot* AudioMixer::AddSnapshot(const std::string& name,
                                            std::vector<std::pair<std::string, float>> volumes) {
  auto snapshot = std::make_unique<AudioMixerSnapshot>();
  snapshot->m_name = name;
  snapshot->m_mixer = this;
  snapshot->m_volumes = std::move(volumes);
  // Each snapshot is allocated separately, so the returned pointer and m_snapshotTarget stay valid
  // when the vector grows.
  m_snapshots.push_back(std::move(snapshot));
  return m_snapshots.back().get();
}

// Two passes put exact matches ahead of partial ones. An empty subPath is contained in every name
// and therefore returns all groups.
std::vector<std::shared_ptr<AudioMixerGroup>> AudioMixer::FindMatchingGroups(std::string_view subPath) const {
  std::vector<std::shared_ptr<AudioMixerGroup>> found;
  for (const auto& g : m_groups)
    if (g->m_name == subPath) found.push_back(g);
  for (const auto& g : m_groups)
    if (g->m_name != subPath && g->m_name.find(subPath) != std::string::npos) found.push_back(g);
  return found;
}

AudioMixerSnapshot* AudioMixer::FindSnapshot(std::string_view name) const {
  for (const auto& s : m_snapshots)
    if (s->m_name == name) return s.get();
  return nullptr;
}

const AudioMixer::Parameter* AudioMixer::FindParameter(std::string_view name) const {
  for (const auto& p : m_parameters)
    if (p.name == name) return &p;
  return nullptr;
}

bool AudioMixer::SetFloat(std::string_view name, float value) {
  const Parameter* p = FindParameter(name);
  if (!p) return false;
  // A level is taken as given, in decibels, while a pitch factor is held between a quarter and
  // four times, two octaves either way. GetFloat thus returns 4 after a pitch of 10 was set.
  if (p->kind == ParameterKind::Volume)
    p->group->m_dBLevel = value;
  else
    p->group->m_pitchShift = std::clamp(value, 0.25f, 4.0f);
  return true;
}

bool AudioMixer::GetFloat(std::string_view name, float& value) const {
  const Parameter* p = FindParameter(name);
  if (!p) return false;
  value = p->kind == ParameterKind::Volume ? p->group->m_dBLevel : p->group->m_pitchShift;
  return true;
}

bool AudioMixer::ClearFloat(std::string_view name) {
  const Parameter* p = FindParameter(name);
  if (!p) return false;
  if (p->kind == ParameterKind::Volume)
    p->group->m_dBLevel = 0;
  else
    p->group->m_pitchShift = 1;
  return true;
}

void AudioMixer::BeginTransition(AudioMixerSnapshot* snapshot, float time) {
  // Asking again for the snapshot already reached or being reached keeps that transition going, so a
  // caller may repeat the request every frame.
  if (snapshot == m_snapshotTarget) return;
  m_snapshotTarget = snapshot;
  // Starting from the present values, not from the previous snapshot's, lets a transition
  // interrupt another halfway without a jump in volume.
  for (size_t i = 0; i < m_groups.size(); ++i) m_dBFrom[i] = m_groups[i]->m_dBSnapshot;
  m_tTransition = std::max(0.0f, time);
  m_tElapsed = 0;
  // With a time of 0 this applies the snapshot at once, without waiting for the next frame; with a
  // longer time it leaves the volumes where they are.
  Step(0);
}

void AudioMixer::Step(double dt) {
  if (!m_snapshotTarget) return;
  m_tElapsed += std::max(0.0, dt);
  // A transition of no length counts as complete, which also avoids dividing by zero. Going from 0
  // to -20 dB over 2 seconds, 0.5 seconds in gives t = 0.25 and a volume of -5 dB; the cap at 1
  // stops a long frame from overshooting.
  double t = m_tTransition <= 0 ? 1.0 : std::min(1.0, m_tElapsed / m_tTransition);
  for (size_t i = 0; i < m_groups.size(); ++i) {
    auto& g = *m_groups[i];
    // A group the snapshot does not mention returns to its base volume instead of keeping the last
    // one. If a snapshot lists a group twice, the later entry wins.
    float target = g.m_dBBase;
    for (const auto& [groupName, dB] : m_snapshotTarget->m_volumes)
      if (groupName == g.m_name) target = dB;
    g.m_dBSnapshot = static_cast<float>(m_dBFrom[i] + (target - m_dBFrom[i]) * t);
  }
}

void AudioMixerSnapshot::TransitionTo(float timeToReach) {
  if (m_mixer) m_mixer->BeginTransition(this, timeToReach);
}

}  // namespace engine
