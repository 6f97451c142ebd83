#pragma once
// One wished-for area load: the area id, how to load it, where to put the player and a request
// number whose change asks for a new load of the same area. Copied whole.

#include <cstdint>
#include <optional>
#include <string>

#include "engine/core/BitFlags.h"
#include "engine/core/Math.h"

enum class WaaRequestFlags : int32_t {
  None = 0,
  ForceReload = 1,
  PlayerPosition = 2,
  FadeUI = 4,
  SuppressTitleCard = 8,
  Save = 16,
};

constexpr bool FBitFlags(WaaRequestFlags) { return true; }

class WaaRequest {
 public:
  WaaRequestFlags flags = WaaRequestFlags::None;
  std::optional<std::string> waaid;
  engine::Vec3 pos{0, 0, 0};
  int32_t uid = 0;

  // The request that asks for nothing.
  static const WaaRequest None;

  WaaRequest() = default;
  WaaRequest(std::optional<std::string> waaidIn, WaaRequestFlags flagsIn, int32_t uidIn = 0)
      : flags(flagsIn), waaid(std::move(waaidIn)), uid(uidIn) {}

  // Every flag of want is set.
  bool F(WaaRequestFlags want) const { return (flags & want) == want; }
  bool isNone() const { return !waaid || waaid->empty(); }
};
