// The sprite loader: name syntax, pivot, pixels-per-unit and mesh variants with their cache keys,
// lookups in the packs and the built-in resources, crops and the cache's checkpoints.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/assets/AssetBundleManager.h"
#include "app/assets/SpriteIndex.h"
#include "app/assets/SpriteLoader.h"
#include "engine/Log.h"
#include "engine/assets/Assets.h"
#include "engine/core/GameObject.h"
#include "engine/core/Resets.h"
#include "engine/core/SceneGraph.h"
#include "engine/core/Template.h"
#include "engine/render/RenderReflect.h"
#include "engine/render/SpriteRenderer.h"
#include "app/FixturePacks.h"

namespace fs = std::filesystem;
using Sprite = SpriteLoader::SpritePtr;

namespace {

// The "core" pack below this folder is copied for each test, while "resources" is opened in place.
const std::string kFixtures = GULCH_FIXTURES_DIR "/sprites";

// Each test gets its own pack folder on disk and a log sink that collects messages, so tests can
// add pictures and count reports without affecting one another or the fixtures in the source tree.
class SpriteLoaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A copy of the pack folder that tests may add pictures to.
    packs = fs::temp_directory_path() / ("sprite_loader_packs_" + std::to_string(::getpid()));
    pack = packs / "core";
    // Files left by an earlier run with the same process id would make the copy below fail, since
    // it does not overwrite.
    fs::remove_all(packs);
    // The recursive copy creates "core" itself but not the folder above it.
    fs::create_directories(packs);
    fs::copy(kFixtures + "/core", pack, fs::copy_options::recursive);
    ASSERT_TRUE(FixturePacks::Open(kFixtures + "/resources", packs.string()));
    ASSERT_NE(AssetBundleManager::AssbunFind("core"), nullptr);
    // The sink goes in last, so messages from opening the packs stay out of `log`, whose size the
    // tests compare exactly.
    previous = engine::Log::SetSink([this](engine::LogLevel, std::string_view text) { log.emplace_back(text); });
  }
  void TearDown() override {
    // The sink's lambda captures this fixture, so it must be taken out before the fixture is
    // destroyed.
    engine::Log::SetSink(previous);
    // The packs are closed before the folder they read from is deleted.
    FixturePacks::Close();
    fs::remove_all(packs);
  }
  // The key must be given in full, exactly as CacheKey builds it.
  bool Cached(const std::string& key) {
    Sprite out;
    return SpriteLoader::instance().m_cacheSpr.FTryGetFromCache(key, out);
  }

  fs::path packs, pack;
  std::vector<std::string> log;
  engine::Log::Sink previous;
};

}  // namespace

TEST(SpriteLoaderNames, CacheKeysOfEveryVariant) {
  struct Case {
    const char* name;
    engine::Vec2 pivot;
    bool tight;
    bool local;
    float ppu;
    const char* key;
  };
  // A key is the base name, the scale times 1000 and the pivot. A fractional pivot is written in
  // thousandths and cut, so 0.166666 gives 166. Three or more pieces in the name put its own pixel
  // numbers there instead: "door,12,80" gives 12x80, 12.9 is cut to 12 and an unreadable "x"
  // counts as 0. With two pieces the caller's pivot is used. A mesh that is not tight adds
  // "_rect", and a local picture has neither scale nor pivot in its key.
  const Case cases[] = {
      {"barrel", SpriteLoader::PIVOT_PART, true, false, -1, "barrel::3000@500x500"},
      {"barrel.png", SpriteLoader::PIVOT_WAA_ELEMENT, true, false, -1, "barrel::3000@0x0"},
      {"barrel.png", SpriteLoader::PIVOT_WAA_ELEMENT, false, false, -1, "barrel::3000@0x0_rect"},
      {"door,12,80", SpriteLoader::PIVOT_WAA_ELEMENT, true, false, -1, "door::3000@12x80"},
      {"door,12", SpriteLoader::PIVOT_BOTTOM_CENTER, true, false, -1, "door::3000@500x0"},
      {"door,12,80,5", SpriteLoader::PIVOT_PART, true, false, -1, "door::3000@12x80"},
      {"door,12.9,x", SpriteLoader::PIVOT_PART, true, false, -1, "door::3000@12x0"},
      {"sword", SpriteLoader::PIVOT_MELEE_WEAPON_DEFAULT, true, false, -1, "sword::3000@500x166"},
      {"ph_smoke", SpriteLoader::PIVOT_PART, true, false, -1, "ph_smoke::1000@500x500"},
      {" ph_smoke", SpriteLoader::PIVOT_PART, true, false, -1, "ph_smoke::3000@500x500"},  // default read before trimming
      {"hat", SpriteLoader::PIVOT_PART, true, false, 2.5f, "hat::2500@500x500"},
      {"smoke", SpriteLoader::PIVOT_PART, true, true, 7, "smoke@local_file"},
      {"https://example.com/art/hat.png", SpriteLoader::PIVOT_PART, true, false, -1, "hat::3000@500x500"},
  };
  for (const auto& c : cases) {
    SpriteMetadata meta = SpriteLoader::ParseName(c.name, c.pivot, c.tight);
    // A negative scale asks for the default, which depends on the name as passed in: 1 for
    // "ph_smoke", 3 for "barrel", hence 1000 and 3000 in their keys.
    float ppu = c.ppu < 0 ? SpriteLoader::DefaultPixelsPerUnit(c.name) : c.ppu;
    EXPECT_EQ(SpriteLoader::CacheKey(meta, ppu, c.local), c.key) << c.name;
  }
  SpriteMetadata meta = SpriteLoader::ParseName("tree.png", SpriteLoader::PIVOT_PART, true);
  EXPECT_EQ(meta.baseName, "tree");
  EXPECT_EQ(meta.fullName, "tree.png");
  // Without pixel numbers in the name there is no origin to convert, so the caller's fractional
  // pivot applies.
  EXPECT_FALSE(meta.normalizeOrigin);
  // Spaces around the name and everything up to the last slash go, but the extension stays;
  // ParseName is what separates that.
  EXPECT_EQ(SpriteLoader::StrStripSpriteName("  http://a/b/c.png "), "c.png");
  // Starting with "http" is not enough for a name to be cut.
  EXPECT_EQ(SpriteLoader::StrStripSpriteName("httpless"), "httpless");
}

TEST_F(SpriteLoaderTest, OnePictureTwoNamesOneEntryTwoPivotsOneTexture) {
  Sprite a = SpriteLoader::SpriteCenteredForName("tree", -1);
  Sprite b = SpriteLoader::SpriteCenteredForName("tree.png", -1);
  ASSERT_TRUE(a);
  // The extension is not part of the key, so both names lead to the very same sprite object.
  EXPECT_EQ(a, b);
  EXPECT_EQ(a->name(), "tree");
  EXPECT_TRUE(Cached("tree::3000@500x500"));
  EXPECT_EQ(SpriteLoader::instance().m_cacheSpr.size(), 1u);

  Sprite element = SpriteLoader::SpriteForName("tree", -1);
  ASSERT_TRUE(element);
  EXPECT_NE(element, a);
  // The pivot belongs to the sprite, not to the picture: another pivot makes a new sprite on the
  // texture already loaded.
  EXPECT_EQ(element->texture(), a->texture());
  EXPECT_EQ(element->pivotFraction(), (engine::Vec2{0, 0}));
  EXPECT_EQ(element->pixelsPerUnit(), 3.0f);
  EXPECT_EQ(element->meshType(), engine::SpriteMeshType::Tight);
  EXPECT_EQ(SpriteLoader::SpriteLoadRectQuick("tree", -1)->meshType(), engine::SpriteMeshType::FullRect);
  EXPECT_EQ(SpriteLoader::SpriteCenterBottomForName("tree", -1)->pivotFraction(), (engine::Vec2{0.5f, 0}));
  EXPECT_NEAR(SpriteLoader::SpriteMeleeWeaponForName("tree", -1)->pivotFraction().y, 0.166666f, 1e-6);
}

TEST_F(SpriteLoaderTest, PixelOriginsFromTheName) {
  // tree is 10 x 20 pixels.
  struct Case {
    const char* name;
    engine::Vec2 pivot;
  };
  // The numbers count pixels from the top-left corner, while the pivot is a fraction measured from
  // the bottom-left, so y is turned over. For "tree,5,10", x is 5/10 = 0.5 and y is 1 - 10/20 =
  // 0.5; for "tree,10,20", y is 1 - 20/20 = 0.
  const Case cases[] = {
      {"tree,5,10", {0.5f, 0.5f}},
      {"tree,0,0", {0, 1}},          // the top-left corner, not the bottom-left
      {"tree,10,20,99", {1, 0}},     // pieces after the third are ignored
      {"tree,3", {0, 0}},            // two pieces: the caller's pivot stands, though its key is "tree,0,0"'s
  };
  for (const auto& c : cases) {
    Sprite s = SpriteLoader::SpriteForName(c.name, -1);
    ASSERT_TRUE(s) << c.name;
    EXPECT_NEAR(s->pivotFraction().x, c.pivot.x, 1e-6) << c.name;
    EXPECT_NEAR(s->pivotFraction().y, c.pivot.y, 1e-6) << c.name;
  }
}

TEST_F(SpriteLoaderTest, ScaleDefaultsLocalPicturesAndLookups) {
  EXPECT_EQ(SpriteLoader::SpriteCenteredForName("ph_smoke", -1)->pixelsPerUnit(), 1.0f);
  EXPECT_EQ(SpriteLoader::SpriteCenteredForName("smoke", -1)->pixelsPerUnit(), 3.0f);
  EXPECT_EQ(SpriteLoader::SpriteCenteredForName("smoke", 8)->pixelsPerUnit(), 8.0f);

  // The local picture is another file (2 x 2) and ignores the pivot and scale asked for.
  Sprite local = SpriteLoader::SpriteLocalForName("smoke", 50);
  ASSERT_TRUE(local);
  EXPECT_EQ(local->texture()->width(), 2);
  // A request for scale 1 returns the sprite made for scale 50, because the local key holds no
  // scale.
  EXPECT_EQ(local, SpriteLoader::SpriteLocalForName("smoke", 1));
  EXPECT_TRUE(Cached("smoke@local_file"));
  EXPECT_NE(local, SpriteLoader::SpriteCenteredForName("smoke", -1));
  // Only in the local folder: the fallback finds it there.
  EXPECT_FALSE(SpriteLoader::SpriteCenteredForName("nowhere", -1));
  // The pack has a "smoke" as well, 4 pixels wide, and it wins over the local one of 2.
  EXPECT_EQ(SpriteLoader::SpriteForNameLocalFallback("smoke", -1)->texture()->width(), 4);
  // The failed lookup of "nowhere" may have logged, so the list is emptied before the check that
  // follows.
  log.clear();
  ASSERT_TRUE(SpriteLoader::SpriteForNameLocalFallback("cloud", -1));  // only a local picture
  EXPECT_EQ(SpriteLoader::SpriteForNameLocalFallback("cloud", -1)->texture()->width(), 2);
  // The fallback misses in the packs first, and that miss must not be reported when a local
  // picture is then found.
  EXPECT_TRUE(log.empty());

  // Capital letters find the lower-case pack file; SVG line art stands in for a PNG; a picture
  // only among the built-in resources is found there.
  Sprite barrel = SpriteLoader::SpriteForName("Barrel", -1);
  ASSERT_TRUE(barrel);
  // The sprite keeps the name as it was asked for, although the file was found in lower case.
  EXPECT_EQ(barrel->name(), "Barrel");
  Sprite door = SpriteLoader::SpriteForName("door.png", -1);
  ASSERT_TRUE(door);
  EXPECT_EQ(door->texture()->height(), 40);
  Sprite sign = SpriteLoader::SpriteCenteredForName("oldsign", -1);
  ASSERT_TRUE(sign);
  EXPECT_EQ(sign->texture()->height(), 8);
  // Names that climb out of the packs find nothing.
  EXPECT_FALSE(SpriteLoader::SpriteForName("../../../etc/passwd", -1));
  EXPECT_FALSE(SpriteLoader::SpriteForName(std::nullopt, -1));
  EXPECT_FALSE(SpriteLoader::SpriteForName("", -1));
}

TEST_F(SpriteLoaderTest, MissingPictureIsReportedOnceAndLookedForEachTime) {
  EXPECT_FALSE(SpriteLoader::SpriteForName("late", -1));
  EXPECT_FALSE(SpriteLoader::SpriteForName("late", -1));
  // The second miss adds no message: a name is reported the first time only.
  ASSERT_EQ(log.size(), 1u);
  EXPECT_NE(log[0].find("[late]"), std::string::npos);
  // Nothing was cached: once the picture exists, the next request finds it.
  fs::copy_file(pack / "assets/assetbundleassets/sprites/barrel.png", pack / "assets/assetbundleassets/sprites/late.png");
  // This only works while a miss is not remembered as a result; the earlier report silences
  // messages, not lookups.
  EXPECT_TRUE(SpriteLoader::SpriteForName("late", -1));
  EXPECT_EQ(log.size(), 1u);
}

TEST_F(SpriteLoaderTest, Crops) {
  Sprite tree = SpriteLoader::SpriteCenteredForName("tree", -1);  // 10 x 20
  ASSERT_TRUE(tree);
  struct Case {
    float percent;
    engine::Rect rect;
    bool error;
  };
  // The kept height is the given percentage of 20, and y plus height stays 20, so the crop always
  // keeps the same edge: 25 percent gives a height of 5 at y 15. Values outside 0 to 100 are
  // clamped and logged, so 150 acts as 100 and -5 as 0.
  const Case cases[] = {
      {100, {0, 0, 10, 20}, false},
      {25, {0, 15, 10, 5}, false},
      {0, {0, 20, 10, 0}, false},
      {150, {0, 0, 10, 20}, true},
      {-5, {0, 20, 10, 0}, true},
  };
  for (const auto& c : cases) {
    // Cleared on each pass, so the count below belongs to this crop alone.
    log.clear();
    Sprite crop = SpriteLoader::SprCrop(tree, c.percent);
    ASSERT_TRUE(crop) << c.percent;
    EXPECT_EQ(crop->rect(), c.rect) << c.percent;
    EXPECT_EQ(crop->texture(), tree->texture());
    EXPECT_EQ(crop->pivotFraction(), tree->pivotFraction());
    EXPECT_EQ(crop->meshType(), engine::SpriteMeshType::FullRect);
    EXPECT_EQ(log.size(), c.error ? 1u : 0u) << c.percent;
  }
  log.clear();
  SpriteLoader::SprCrop(tree, 150);
  ASSERT_EQ(log.size(), 1u);
  // The text is compared in full, and it shows the percentage asked for, not the clamped one. The
  // loader's message and this line have to change together.
  EXPECT_EQ(log[0], "SprCrop: cropping sprite [tree (Sprite)] to 150%, shoul dbe between 0 and 100");
  EXPECT_FALSE(SpriteLoader::SprCrop(nullptr, 50));
}

TEST_F(SpriteLoaderTest, CheckpointsAgeTheCache) {
  Sprite first = SpriteLoader::SpriteCenteredForName("barrel", -1);
  // An entry outlives 11 checkpoints without use and goes at the 12th. The lookup after this loop
  // counts as a use and starts the count afresh; without that, the second loop would prove nothing
  // about renewal.
  for (int i = 0; i < 11; ++i) SpriteLoader::Checkpoint();
  EXPECT_EQ(SpriteLoader::SpriteCenteredForName("barrel", -1), first);  // still there, and used again
  for (int i = 0; i < 12; ++i) SpriteLoader::Checkpoint();
  Sprite again = SpriteLoader::SpriteCenteredForName("barrel", -1);
  // `first` still holds the old sprite, so the new one cannot have been given the same address and
  // the comparison is sound.
  EXPECT_NE(again, first);
  EXPECT_EQ(again->texture(), first->texture());  // the picture is still shared
  SpriteLoader::Flush();
  EXPECT_FALSE(Cached("barrel::3000@500x500"));
}

TEST_F(SpriteLoaderTest, TemplatesNameSpritesForTheirSpriteRenderers) {
  engine::RegisterRenderComponents();
  // Registering the component type lets the template create a SpriteRenderer; this call lets its
  // "sprite" string be resolved through the loader. Both have to come before the template is
  // instantiated.
  SpriteLoader::InstallSpriteAssets();
  auto tmpl = engine::Template::Parse(R"({
    "name": "sign",
    "children": [{"name": "board", "position": [0, 10, 0], "components": [
      {"type": "SpriteRenderer", "sprite": "tree", "color": [1, 0.5, 0.5, 1], "flipX": true,
       "sortingLayerName": "Foreground", "sortingOrder": 21000}]},
      {"name": "missing", "components": [{"type": "SpriteRenderer", "sprite": "no_such_picture"}]}]
  })", "sign");
  ASSERT_TRUE(tmpl);
  engine::GameObject* go = engine::Instantiate(*tmpl);
  ASSERT_TRUE(go);
  auto* sr = go->transform().Find("board")->gameObject().GetComponent<engine::SpriteRenderer>();
  ASSERT_TRUE(sr);
  ASSERT_TRUE(sr->sprite);
  // The same pointer shows that templates share the loader's cache and get the centred pivot and
  // the default scale.
  EXPECT_EQ(sr->sprite, SpriteLoader::SpriteCenteredForName("tree", -1));
  EXPECT_EQ(sr->color, (engine::Color{1, 0.5f, 0.5f, 1}));
  EXPECT_TRUE(sr->flipX);
  EXPECT_EQ(sr->sortingLayerName(), "Foreground");
  EXPECT_EQ(sr->sortingOrder(), 21000);
  // A missing picture leaves the renderer empty and the rest of the template standing.
  auto* empty = go->transform().Find("missing")->gameObject().GetComponent<engine::SpriteRenderer>();
  ASSERT_TRUE(empty);
  EXPECT_FALSE(empty->sprite);
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log[0], "Sprite not found [no_such_picture]");
  // The objects are dropped here, while the packs are still open, because TearDown closes them.
  engine::Resets::RunAll();
}

TEST(SpriteIndexTest, LaterEntriesWinAndTheListRoundTrips) {
  auto tex = engine::Texture::FromPixels(2, 2, std::vector<engine::Pixel>(4, engine::Pixel{0, 0, 0, 255}), "t");
  auto make = [&](const char* name) {
    auto s = engine::Sprite::Create(tex, {0, 0, 2, 2}, {0.5f, 0.5f}, 1);
    s->setName(name);
    return s;
  };
  // Two different sprites share the name "hat", so the lookup below can tell which of them won.
  auto hat1 = make("hat"), hat2 = make("hat"), boot = make("boot");
  SpriteIndex index;
  index.prefixes = {"hat_", "boot_"};
  index.sprites = std::vector<Sprite>{hat1, nullptr, boot, hat2};
  // OnEnable moves the list into a lookup by name and gives the list up. The null entry is
  // skipped, and hat2 replaces hat1 because it comes later.
  index.OnEnable();
  EXPECT_FALSE(index.sprites);
  EXPECT_EQ(index.SprForName("hat"), hat2);
  EXPECT_EQ(index.SprForName("boot"), boot);
  EXPECT_FALSE(index.SprForName("spur"));
  EXPECT_EQ(index.aStrPrefix().size(), 2u);
  // The list is rebuilt from the lookup, so it returns with two entries, not the four put in: the
  // null and the replaced hat are gone.
  index.OnBeforeSerialize();
  ASSERT_TRUE(index.sprites);
  EXPECT_EQ(index.sprites->size(), 2u);
  SpriteIndex empty;
  empty.sprites = std::vector<Sprite>{};
  empty.OnEnable();
  empty.OnBeforeSerialize();
  // An index with no sprites writes no list at all, even though it began with an empty one.
  EXPECT_FALSE(empty.sprites);
}
