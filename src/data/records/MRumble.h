#pragma once
// Which controller rumble goes with which sound, from the buckets "rumbles" (name, rumble, scale)
// and "rumblesbysound" (sound, rumble name, scale). Built once, when first asked for.

#include <memory>
#include <string>

#include "data/util/OrderedMap.h"

class MRumble {
 public:
  static constexpr const char* RUMBLE_BUCKET = "rumbles";
  static constexpr const char* RUMBLE_MAPPING_BUCKET = "rumblesbysound";

  struct RumbleMapping {
    std::string rumble;  // the rumble's name; empty for none
    float scale = 1.0f;
    static const RumbleMapping None;
  };

  OrderedMap<RumbleMapping> m_mpStrSoundRumble;

  static MRumble& instance();
  static void ResetInstance();

  const OrderedMap<RumbleMapping>& map() const { return m_mpStrSoundRumble; }
  // The sound's mapping, or None.
  RumbleMapping RumbleForSound(const std::string& sound) const;

 private:
  MRumble();
  static std::unique_ptr<MRumble> s_instance;
};
