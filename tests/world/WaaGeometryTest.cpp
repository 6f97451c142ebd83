// The scenery an area load builds: where the ground, horizon, parallax and foreground planes,
// walls, corners and drop cloths go and in which order they draw; sprite lists with repeat and
// left items; moving planes that wrap.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "data/records/MWaa.h"
#include "data/constants/WorldConstants.h"
#include "engine/render/SpriteRenderer.h"
#include "world/WaaTestFixture.h"

using namespace waatest;
using engine::Vec3;

namespace {

// Each test changes the area's record if it needs to, loads the area through Load, and then looks
// up the built objects by parent and name. Sorted puts a plane's tiles in left to right order, so
// front and back stand for its two ends.
class WaaGeometry : public WaaFixture {
 protected:
  void Load(const std::string& id) {
    // The number grows with each call, so loading the same area twice in one test really builds it
    // twice instead of being taken for the request already served.
    Request(id, WaaRequestFlags::None, ++uid);
    FramesUntilLoaded();
  }
  static engine::SpriteRenderer* SR(engine::GameObject* go) { return go->GetComponent<engine::SpriteRenderer>(); }
  // The objects of a plane from left to right.
  std::vector<engine::GameObject*> Sorted(const char* parent, const std::string& name) {
    auto v = Named(parent, name);
    // Compares transform positions, not sprite bounds. Objects at the same x come out in no fixed
    // order.
    std::sort(v.begin(), v.end(), [](auto* a, auto* b) { return a->transform().position().x < b->transform().position().x; });
    return v;
  }
  std::vector<std::string> SpriteNames(const std::vector<engine::GameObject*>& objects) {
    std::vector<std::string> names;
    // A renderer without a sprite gives an empty name, which keeps the names at the same indexes
    // as the objects.
    for (auto* go : objects) names.push_back(SR(go)->sprite ? SR(go)->sprite->name() : "");
    return names;
  }
  static bool Near(Vec3 a, Vec3 b, float eps = 1e-2f) {
    return std::fabs(a.x - b.x) < eps && std::fabs(a.y - b.y) < eps && std::fabs(a.z - b.z) < eps;
  }
  int uid = 0;
};

TEST_F(WaaGeometry, PlacementTableOfTheTownStreet) {
  Load("cinder_flats");  // width 3, a left wall, no right wall, corners, two background planes, one foreground
  const float leftGeom = waa->leftGeom, rightGeom = waa->rightGeom;
  ASSERT_FLOAT_EQ(leftGeom, 0);
  // Width 3 is 3 * 1024 = 3072, the right edge of the area. With no wall there, the geometry has
  // to reach further than that.
  ASSERT_GT(rightGeom, 3072);

  struct Row {
    const char* parent;
    const char* name;
    Vec3 firstPos;
    Vec3 eul;
    int order;
    const char* layer;
  };
  // A higher order draws later within a layer, so the corners at 801 cover the joint of the
  // horizon and the wall at 800, and parallax2 at 200 lies behind parallax1 at 400. The right
  // corner stands at the area's edge 3072, not at rightGeom.
  const Row rows[] = {
      {"terrain", "ground", {leftGeom - 5, 0, 0}, {90, 0, 0}, 600, "Terrain"},
      {"terrain", "horizon", {0, -0.1f, 384}, {0, 0, 0}, 800, "Terrain"},
      {"scenery", "parallax1", {0, WorldConstants::ParallaxYForPlane(0), WorldConstants::ParallaxZForPlane(0)}, {0, 0, 0}, 400, "Default"},
      {"scenery", "parallax2", {0, WorldConstants::ParallaxYForPlane(1), WorldConstants::ParallaxZForPlane(1)}, {0, 0, 0}, 200, "Default"},
      {"foreground", "foregroundparallax", {0, -40, 0}, {0, 0, 0}, 21000, "Foreground"},  // raised by its offset -40
      {"terrain", "left_wall", {0, 0, 384}, {0, 90, 0}, 800, "Terrain"},
      {"terrain", "corner_left", {0, 0, 384}, {0, 0, 0}, 801, "Terrain"},
      {"terrain", "corner_right", {3072, 0, 384}, {0, 0, 0}, 801, "Terrain"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    auto objects = Sorted(row.parent, row.name);
    ASSERT_FALSE(objects.empty());
    engine::GameObject* first = objects.front();
    // A plane may also lay tiles to the left of its base, so its leftmost tile need not be the one
    // at the base. Walls and corners have no such tiles and are checked by their leftmost object.
    if (std::string(row.name) == "ground" || std::string(row.name) == "horizon" || std::string(row.name).find("parallax") != std::string::npos) {
      // Planes laid from their base: the base tile is where the base is.
      bool found = false;
      for (auto* go : objects) found = found || Near(go->transform().position(), row.firstPos);
      EXPECT_TRUE(found) << "a tile at the base";
    } else {
      EXPECT_TRUE(Near(first->transform().position(), row.firstPos));
    }
    EXPECT_TRUE(Near(first->transform().localEulerAngles(), row.eul, 1e-2f) ||
                (row.eul.x == 0 && row.eul.y == 0 && first->transform().localEulerAngles().Length() < 1e-2f));
    EXPECT_EQ(SR(first)->sortingOrder(), row.order);
    // Rows on the Default layer skip this check, so their layer column serves only as a note.
    if (std::string(row.layer) != "Default") {
      EXPECT_EQ(SR(first)->sortingLayerName(), row.layer);
    }
  }

  // The ground covers the geometry 5 beyond each edge and 399 deep (walled).
  auto ground = Sorted("terrain", "ground");
  EXPECT_NEAR(SR(ground.front())->boundsMin().x, leftGeom - 5, 1e-2);
  EXPECT_GE(SR(ground.back())->boundsMax().x, rightGeom + 5);
  EXPECT_NEAR(SR(ground.front())->boundsMax().z - SR(ground.front())->boundsMin().z, 399, 1e-2);
  // Planes reach the geometry's right side and no further than one tile past it.
  auto horizon = Sorted("terrain", "horizon");
  // The last tile starts before the geometry's right side and ends at or past it, which rules out
  // both a gap and a needless tile.
  EXPECT_GE(SR(horizon.back())->boundsMax().x, rightGeom);
  EXPECT_LT(SR(horizon.back())->boundsMin().x, rightGeom);

  // Drop cloths: background planes in their grey, foreground black 50 high, the wall's black above it.
  auto cloth = Named("scenery", "parallax1_dropcloth");
  ASSERT_EQ(cloth.size(), 1u);
  float g = WorldConstants::ParallaxColorForPlane(0);
  EXPECT_NEAR(SR(cloth[0])->color.r, g, 1e-4);
  // The cloth is one object stretched over the whole geometry, unlike the tiled plane it belongs
  // to.
  EXPECT_NEAR(SR(cloth[0])->boundsMax().x - SR(cloth[0])->boundsMin().x, rightGeom - leftGeom, 1e-1);
  EXPECT_NEAR(SR(cloth[0])->boundsMax().y - SR(cloth[0])->boundsMin().y, WorldConstants::ParallaxDropclothHeightForPlane(0), 1e-2);
  auto fgCloth = Named("foreground", "foregroundparallax_dropcloth");
  ASSERT_EQ(fgCloth.size(), 1u);
  EXPECT_NEAR(SR(fgCloth[0])->boundsMax().y - SR(fgCloth[0])->boundsMin().y, 50, 1e-2);
  EXPECT_FLOAT_EQ(SR(fgCloth[0])->color.r, 0);
  auto wallCloth = Named("terrain", "left_wall_dropcloth");
  ASSERT_EQ(wallCloth.size(), 1u);
  auto wall = Named("terrain", "left_wall");
  // The wall is turned 90 degrees about y, so the picture's width shows up as depth along z.
  EXPECT_NEAR(SR(wall[0])->boundsMax().z - SR(wall[0])->boundsMin().z, 384, 1e-2) << "the wall runs back to front";
  EXPECT_NEAR(wallCloth[0]->transform().position().y, SR(wall[0])->boundsMax().y, 1e-2);
  EXPECT_EQ(Named("terrain", "corner_left").size(), 2u);
  EXPECT_EQ(Named("terrain", "corner_right").size(), 2u);
  // The open right side has no wall, yet its two corner pieces are still built, as the count above
  // shows.
  EXPECT_TRUE(Named("terrain", "right_wall").empty());
}

// With open sides leftGeom is negative and the ground starts exactly there. The margin of 5 and
// the depth of 399 belong to the walled case in the table above.
TEST_F(WaaGeometry, AnOpenExteriorGroundIsExactlyEdgeToEdgeAnd384Deep) {
  Load("c_desert");
  auto ground = Sorted("terrain", "ground");
  ASSERT_FALSE(ground.empty());
  EXPECT_NEAR(SR(ground.front())->boundsMin().x, waa->leftGeom, 1e-2);
  EXPECT_LT(waa->leftGeom, 0);
  EXPECT_NEAR(SR(ground.front())->boundsMax().z - SR(ground.front())->boundsMin().z, 384.1, 1e-2);
}

TEST_F(WaaGeometry, SpriteListsRepeatTheirTailAndUseTheLeftListLeftwards) {
  // The record has to be edited before Load, because the build reads the sprite lists from it.
  MWaa* record = ModelManager::GetWaa("c_desert");
  record->SetString("parallax1", "barrel,chair,piano,*2");
  record->SetString("parallax2", "lantern,-dam,-sign_wood");
  Load("c_desert");
  std::vector<std::string> names = SpriteNames(Sorted("scenery", "parallax1"));
  // The first tile sits at the base x 0; tiles left of it use the main list backwards.
  auto objects = Sorted("scenery", "parallax1");
  // Counts the tiles left of the base. The small tolerance keeps a base tile with a rounding error
  // below zero from being counted among them.
  size_t base = 0;
  while (base < objects.size() && objects[base]->transform().position().x < -1e-3f) ++base;
  // Stops the test here if there are too few tiles, as the slice of seven names below would
  // otherwise run past the end.
  ASSERT_GE(objects.size(), base + 7);
  std::vector<std::string> right(names.begin() + static_cast<long>(base), names.begin() + static_cast<long>(base) + 7);
  // "*2" repeats the last two names without end: barrel, chair, piano, then chair, piano, chair,
  // piano.
  EXPECT_EQ(right, (std::vector<std::string>{"barrel", "chair", "piano", "chair", "piano", "chair", "piano"}));

  auto p2 = Sorted("scenery", "parallax2");
  std::vector<std::string> n2 = SpriteNames(p2);
  size_t b2 = 0;
  while (b2 < p2.size() && p2[b2]->transform().position().x < -1e-3f) ++b2;
  ASSERT_GE(b2, 2u) << "an open side lays tiles to the left";
  // Names with a leading minus are used from the end of the list outwards: sign_wood next to the
  // base, dam beyond it. On screen they therefore read in the order of the text, dam, sign_wood,
  // lantern.
  EXPECT_EQ(n2[b2 - 1], "sign_wood");
  EXPECT_EQ(n2[b2 - 2], "dam");
  EXPECT_EQ(n2[b2], "lantern");
  // Without the minus names lantern is the whole main list, so the second tile to the right shows
  // it again.
  EXPECT_EQ(n2[b2 + 1], "lantern");
}

TEST_F(WaaGeometry, AListOfMissingSpritesBuildsNothingWritesNoEdgesAndIsLoggedOnce) {
  MWaa* record = ModelManager::GetWaa("c_desert");
  record->SetString("parallax1", "no_such_sprite,*2");
  Load("c_desert");
  EXPECT_TRUE(Named("scenery", "parallax1").empty());
  EXPECT_TRUE(Named("scenery", "parallax1_dropcloth").empty());
  // Loading writes a plane's edges into the area's record. A plane with no tiles must leave no key
  // behind.
  EXPECT_FALSE(waa->waa()->HasKey("parallax1rightedge"));
  Load("c_desert");
  // The count covers both loads, so the second one may not add a line for the same name.
  EXPECT_EQ(Count("[no_such_sprite]"), 1);
}

TEST_F(WaaGeometry, AMovingPlaneGetsAnExtraTileAndWrapsByItsFullSpan) {
  MWaa* record = ModelManager::GetWaa("c_desert");
  record->SetString("parallax1", "mesas_far");
  record->SetString("parallax1speed", "100");
  Load("c_desert");
  auto tiles = Sorted("scenery", "parallax1");
  float w = SR(tiles.front())->boundsMax().x - SR(tiles.front())->boundsMin().x;
  float right = waa->waa()->GetFloat("parallax1rightedge");
  float left = waa->waa()->GetFloat("parallax1leftedge");
  // The span between the written edges is what a wrapping tile jumps by. The last tile ends one
  // tile width past the right edge.
  EXPECT_NEAR(SR(tiles.back())->boundsMax().x - w, right, 1e-2) << "the right edge leaves out the extra tile";
  // The spare tile starts at or beyond the geometry's right side, so it is there to fill the view
  // as the plane moves.
  EXPECT_GE(SR(tiles.back())->boundsMin().x, waa->rightGeom - 1e-2);
  // One second moves every tile by 100; a tile past the right edge jumps back by the span.
  engine::GameObject* last = tiles.back();
  float x0 = last->transform().position().x;
  Frames(60);
  float x1 = last->transform().position().x;
  float moved = x1 - x0;
  // If the tile wrapped meanwhile, the difference is short by one span. With a span of 2000 it
  // would be 100 - 2000 = -1900, and adding 2000 gives 100 again.
  if (moved < 0) moved += right - left;
  // The tolerance of 3 is less than two frames of travel, as one frame at 60 a second moves 100 /
  // 60, about 1.67.
  EXPECT_NEAR(moved, 100, 3);
}

}  // namespace
