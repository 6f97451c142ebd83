#include "data/util/Rando.h"

#include <limits>

void Rando::Seed(uint32_t z) {
  m_z = z;
  seed = z;
  m_w = SEED_W;
}

uint32_t Rando::UNRand() {
  m_z = 36969u * (m_z & 65535u) + (m_z >> 16);
  m_w = 18000u * (m_w & 65535u) + (m_w >> 16);
  return (m_z << 16) + m_w;
}

int32_t Rando::nrand() {
  auto value = static_cast<int32_t>(UNRand());
  // The one raw value whose magnitude does not fit is taken as the largest non-negative value.
  if (value == std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::max();
  return value < 0 ? -value : value;
}

int32_t Rando::NRand(int32_t n) {
  int32_t value = nrand();
  if (n == 0) return value;
  int64_t magnitude = n < 0 ? -static_cast<int64_t>(n) : static_cast<int64_t>(n);
  return static_cast<int32_t>(static_cast<int64_t>(value) % magnitude);
}
