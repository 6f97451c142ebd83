// World constants: the parallax tables with their defaults and clamping, derived values and layers.

#include <gtest/gtest.h>

#include "data/constants/Constants.h"
#include "data/constants/WorldConstants.h"
#include "engine/Layers.h"

// Plane -1 has a row of its own, so a negative plane is not clamped to plane 0. Plane 5 must give
// the same four values as plane 1, because an index past the end takes the last row. The plane is
// streamed into each check, since one loop body serves four cases.
TEST(WorldConstants, ParallaxTables) {
  struct Case { int plane; float z, y, color, dropcloth; };
  for (Case c : {Case{-1, 384, 0, 1, 0}, Case{0, 528, -50, 0.333f, 50}, Case{1, 678, -16, 0.666f, 50},
                 Case{5, 678, -16, 0.666f, 50}}) {
    EXPECT_FLOAT_EQ(WorldConstants::ParallaxZForPlane(c.plane), c.z) << c.plane;
    EXPECT_FLOAT_EQ(WorldConstants::ParallaxYForPlane(c.plane), c.y) << c.plane;
    EXPECT_FLOAT_EQ(WorldConstants::ParallaxColorForPlane(c.plane), c.color) << c.plane;
    EXPECT_FLOAT_EQ(WorldConstants::ParallaxDropclothHeightForPlane(c.plane), c.dropcloth) << c.plane;
  }
}

TEST(WorldConstants, DerivedValuesAndLayers) {
  EXPECT_FLOAT_EQ(WorldConstants::TRIGGER_WIDTH, 11.0f);
  EXPECT_FLOAT_EQ(WorldConstants::CLOUD_Z_MIN, 628.0f);
  EXPECT_FLOAT_EQ(WorldConstants::CLOUD_Z_MAX, 728.0f);
  EXPECT_EQ(WorldConstants::COLLIDER_LAYER, engine::Layers::NameToLayer("colliders"));
  // NameToLayer gives -1 for an unknown name, so the equality above would also hold if both sides
  // were -1. The masks below need a real bit to shift to.
  EXPECT_GE(WorldConstants::COLLIDER_LAYER, 0);
  EXPECT_EQ(WorldConstants::COLLIDER_LAYER_MASK, 1u << WorldConstants::COLLIDER_LAYER);
  EXPECT_EQ(WorldConstants::TRIGGER_LAYER_MASK, 1u << WorldConstants::TRIGGER_LAYER);
  EXPECT_NE(WorldConstants::COLLIDER_LAYER, WorldConstants::TRIGGER_LAYER);
  EXPECT_EQ(Constants::SPEECH_BUBBLE_OFFSET, engine::Vec3(0, 40, 0));
}

TEST(Layers, NamesAndMasks) {
  EXPECT_EQ(engine::Layers::NameToLayer("nothing"), -1);
  EXPECT_EQ(engine::Layers::NameToLayer(""), -1);
  // A 32-bit mask has no bit for -1 or 32, so both give an empty mask.
  EXPECT_EQ(engine::Layers::Mask(-1), 0u);
  EXPECT_EQ(engine::Layers::Mask(32), 0u);
  engine::Layers::SetName(12, "water");
  EXPECT_EQ(engine::Layers::NameToLayer("water"), 12);
  EXPECT_EQ(engine::Layers::LayerToName(12), "water");
  // The layer names are shared state, so the name set above lasts until Reset drops it.
  engine::Layers::Reset();
  EXPECT_EQ(engine::Layers::NameToLayer("water"), -1);
}
