#pragma once
// A seeded multiply-with-carry generator: the same seed always gives the same sequence, for layouts
// that must come out the same every time (clutter, tiled pictures, hoofprint trails).

#include <cstdint>

class Rando {
 public:
  static constexpr uint32_t SEED_W = 1001395672u;

  uint32_t m_w = 0;
  uint32_t m_z = 0;
  uint32_t seed = 0;  // the last seed given

  // Until seeded, both state words are 0 and every value is 0.
  Rando() = default;
  explicit Rando(uint32_t z) { Seed(z); }

  void Seed(uint32_t z);

  // The next raw value.
  uint32_t UNRand();
  uint32_t rand() { return UNRand(); }
  // The next value read as signed and made non-negative.
  int32_t nrand();
  // A non-negative value below |n|; for n = 0 the non-negative value itself.
  int32_t NRand(int32_t n);
};
