/*
 * Builds the table from sound to rumble by joining two buckets. The constructor first reads the
 * named rumbles, then resolves each sound line against them, so that order matters. The result
 * lives in a single instance, made on first use and kept until ResetInstance destroys it;
 * RumbleForSound only looks things up.
 */
#include "data/records/MRumble.h"

#include <vector>

#include "data/text/CommaSplit.h"
#include "data/store/ModelManager.h"
#include "data/text/NumberText.h"
#include "engine/core/Resets.h"

namespace {
const bool s_registeredReset = engine::Resets::Register(&MRumble::ResetInstance);
}  // namespace

const MRumble::RumbleMapping MRumble::RumbleMapping::None{};
std::unique_ptr<MRumble> MRumble::s_instance;

namespace {
// The line's parts at each ',', trimmed.
std::vector<std::string> Parts(const std::string& line) {
  std::vector<std::string> parts;
  for (std::string_view piece : CommaPieces(line)) parts.emplace_back(NumberText::TrimWhite(piece));
  return parts;
}
}  // namespace

MRumble& MRumble::instance() {
  if (!s_instance) s_instance.reset(new MRumble());
  return *s_instance;
}

// References obtained from instance() dangle after this; the next instance() call reads the
// buckets anew.
void MRumble::ResetInstance() { s_instance.reset(); }

MRumble::MRumble() {
  MBucket* rumbles = ModelManager::GetBucket(RUMBLE_BUCKET);
  MBucket* bySound = ModelManager::GetBucket(RUMBLE_MAPPING_BUCKET);
  // Both buckets are needed; without either the table stays empty and every sound gets None.
  if (!rumbles || !bySound) return;

  OrderedMap<RumbleMapping> named;
  for (const std::string& line : rumbles->lines) {
    std::vector<std::string> parts = Parts(line);
    const std::string& name = parts[0];
    // A lone name stands for itself: "thud" maps to rumble thud at scale 1.
    std::string rumble = parts.size() > 1 ? parts[1] : name;
    if (name.empty() || rumble.empty()) continue;
    // An unreadable scale becomes 0 here, whereas in the sound lines below it leaves the scale as
    // it was.
    float scale = parts.size() > 2 ? NumberText::ParseFloat(parts[2]).value_or(0.0f) : 1.0f;
    named.Set(name, RumbleMapping{rumble, scale});
  }
  for (const std::string& line : bySound->lines) {
    std::vector<std::string> parts = Parts(line);
    const std::string& sound = parts[0];
    std::string name = parts.size() > 1 ? parts[1] : sound;
    if (sound.empty() || name.empty()) continue;
    const RumbleMapping* base = named.Find(name);
    // A name not in the first bucket is taken as the rumble itself. Given "soft,buzz,0.5", the
    // line "step,soft" yields buzz at 0.5, and "step,soft,0.8" yields buzz at 0.8: the scale is
    // replaced, not multiplied.
    RumbleMapping mapping = base ? *base : RumbleMapping{name, 1.0f};
    if (parts.size() > 2)
      if (std::optional<float> scale = NumberText::ParseFloat(parts[2])) mapping.scale = *scale;
    m_mpStrSoundRumble.Set(sound, mapping);
  }
}

MRumble::RumbleMapping MRumble::RumbleForSound(const std::string& sound) const {
  const RumbleMapping* found = m_mpStrSoundRumble.Find(sound);
  return found ? *found : RumbleMapping::None;
}
