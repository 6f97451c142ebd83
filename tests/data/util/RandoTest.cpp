// The seeded generator: fixed sequences per seed and the ranges of its derived draws.

#include <gtest/gtest.h>

#include <limits>

#include "data/util/Rando.h"

TEST(Rando, KnownSequences) {
  Rando r;
  r.Seed(0);
  EXPECT_EQ(r.UNRand(), 100671280u);
  EXPECT_EQ(r.UNRand(), 143713536u);
  EXPECT_EQ(r.UNRand(), 1055234192u);

  r.Seed(1);
  EXPECT_EQ(r.UNRand(), 2523471664u);
  // Seeding again restarts the sequence, so both NRand calls work on the raw value 2523471664. As
  // a signed number it is -1771495632: a limit of 0 gives its magnitude, a limit of 100 the
  // remainder 32.
  r.Seed(1);
  EXPECT_EQ(r.NRand(0), 1771495632);
  r.Seed(1);
  EXPECT_EQ(r.NRand(100), 32);
  EXPECT_EQ(r.seed, 1u);
}

TEST(Rando, SameSeedSameSequence) {
  Rando a(12345), b;
  b.Seed(12345);
  for (int i = 0; i < 100; ++i) ASSERT_EQ(a.rand(), b.UNRand());
}

TEST(Rando, UnseededGivesZero) {
  // Not the same as Seed(0), whose first draw is 100671280.
  Rando r;
  EXPECT_EQ(r.UNRand(), 0u);
  EXPECT_EQ(r.NRand(10), 0);
}

TEST(Rando, DrawsStayInRange) {
  Rando r(7);
  for (int i = 0; i < 2000; ++i) {
    EXPECT_GE(r.nrand(), 0);
    // A negative limit counts by its magnitude: -6 draws from 0 to 5.
    int32_t v = r.NRand(-6);
    EXPECT_GE(v, 0);
    EXPECT_LT(v, 6);
    EXPECT_EQ(r.NRand(1), 0);
    EXPECT_EQ(r.NRand(-1), 0);
    int32_t w = r.NRand(std::numeric_limits<int32_t>::min());
    EXPECT_GE(w, 0);
  }
}

TEST(Rando, MostNegativeRawValueStaysNonNegative) {
  // These state words make the next raw value exactly 2^31.
  Rando probe;
  probe.m_z = 0x80000000u;
  probe.m_w = 0;
  // Drawing from a copy leaves probe just before the same raw value.
  Rando copy = probe;
  ASSERT_EQ(copy.UNRand(), 0x80000000u);
  // The magnitude 2^31 does not fit in int32_t, so the largest value stands in for it.
  EXPECT_EQ(probe.nrand(), std::numeric_limits<int32_t>::max());
}
