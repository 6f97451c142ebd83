// The demo game's pictures: every sprite the demo data names loads from the built "core" pack
// and shows some line art.

#include <gtest/gtest.h>

#include "app/assets/AssetBundleManager.h"
#include "app/assets/SpriteLoader.h"
#include "engine/assets/Assets.h"
#include "app/FixturePacks.h"

// Each name goes through the same SpriteForName path, with -1 for the default scale, and the
// picture's size and opaque pixels are then checked.
TEST(SpriteLoaderContent, EverySpriteTheDemoDataNamesLoads) {
  ASSERT_TRUE(FixturePacks::Open(GULCH_RUNTIME_DIR "/resources", GULCH_RUNTIME_DIR "/packs"));
  // The loader is reset after the packs are opened, so a sprite cached earlier cannot answer for a
  // picture that these packs lack.
  SpriteLoader::Reset();
  const char* names[] = {"barrel",      "barrel_broken",  "chair",       "door_saloon",    "door_store",
                         "horse_biscuit", "npc_deputy",   "npc_pardner", "tumbleweed",     "ground_dirt",
                         "ground_sand", "skill_haymaker", "skill_hex",   "skill_quickdraw", "wall_fence",
                         "hills_far",   "bullet",         "dynamite",    "dust_1",          "dust_2",
                         "flash_1",     "item_beans",     "item_dam_key", "select_marker",
                         "well"};
  for (const char* name : names) {
    auto sprite = SpriteLoader::SpriteForName(name, -1);
    ASSERT_TRUE(sprite) << name;
    const auto& tex = *sprite->texture();
    EXPECT_GT(tex.width(), 0) << name;
    EXPECT_LE(tex.width(), 1024) << name;
    int inked = 0;
    // Every second pixel in both directions is sampled, about a quarter of the picture. At least
    // four samples must have alpha above 128, so a blank picture fails.
    for (int y = 0; y < tex.height(); y += 2)
      for (int x = 0; x < tex.width(); x += 2)
        if (tex.GetPixel(x, y).a > 128) ++inked;
    EXPECT_GT(inked, 3) << name;
  }
  SpriteLoader::Reset();
  FixturePacks::Close();
}
