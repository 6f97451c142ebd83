// Projected shadows: the planes, where a point's shadow falls, the sprite caster's quad and its
// hiding and return, the texture that follows the source, the index arrays reused by size,
// groups flattening onto their plane and keeping the light above a sinking top, and a light's
// pass over ungrouped casters and groups.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "app/ClockState.h"
#include "app/Gulchward.h"
#include "engine/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/SceneGraph.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/Texture.h"
#include "render/lights/LightSource.h"
#include "render/lights/LightTestWaa.h"
#include "render/shadows/MeshShadowCaster.h"
#include "render/shadows/ShadowCaster.h"
#include "render/shadows/ShadowGroup.h"
#include "render/shadows/SpriteShadowCaster.h"

using engine::GameObject;
using engine::Vec3;
using engine::Vec4;

namespace {

constexpr float kPi = 3.14159265358979323846f;

// Every pixel is opaque black, so two pictures of one size look the same. Each call still makes
// its own texture, and the tests tell pictures apart by comparing pointers.
std::shared_ptr<engine::Texture> Picture(int w, int h, const char* name) {
  return engine::Texture::FromPixels(w, h, std::vector<engine::Pixel>(static_cast<size_t>(w * h), {0, 0, 0, 255}), name);
}

class Shadows : public ::testing::Test {
 protected:
  // Scene and time start afresh for each test. ShadowCaster keeps its casters in a static list,
  // and a test that expects exactly one entry there relies on no caster being left from the test
  // before.
  void SetUp() override {
    engine::SceneGraph::Reset();
    engine::Time::Reset();
    ClockState::instance();
  }
  void TearDown() override { engine::SceneGraph::Reset(); }

  // A sprite of 20 x 40 pixels at 1 pixel per unit, pivot at the bottom middle, standing at pos.
  engine::SpriteRenderer* Source(Vec3 pos, std::shared_ptr<engine::Texture> tex = nullptr) {
    if (!tex) tex = Picture(20, 40, "body");
    auto* sr = GameObject::Create("body")->AddComponent<engine::SpriteRenderer>();
    // The rectangle covers the whole default picture, so a texture passed in should be 20 x 40 as
    // well. With one pixel per unit and the pivot at the bottom middle, a sprite at (50, 0, 100)
    // spans x 40 to 60 and y 0 to 40.
    sr->sprite = engine::Sprite::Create(tex, {0, 0, 20, 40}, {0.5f, 0}, 1, engine::SpriteMeshType::FullRect);
    sr->transform().SetPosition(pos);
    return sr;
  }
  // The mesh renderer goes on the same object before the caster does; it is the one the tests
  // later read through shadowRenderer(). The source is set last, so Project may be called only on
  // what this returns.
  SpriteShadowCaster* Caster(engine::SpriteRenderer* source) {
    GameObject* go = GameObject::Create("body_shadow");
    go->AddComponent<engine::MeshRenderer>();
    auto* caster = go->AddComponent<SpriteShadowCaster>();
    caster->sourceSprite = source;
    return caster;
  }
  // The tests set the area's presence and tilt here. gtest builds a new fixture for each test, so
  // these settings don't carry over to the next one.
  lighttest::DarkWaa waa;
};

// The expected wall is (0, sin t, -cos t, 384): a tilt of 20 degrees gives about (0, 0.342,
// -0.940, 384). The first row sets a tilt of 30 with no area, so an answer of 12 proves that the
// tilt is ignored there.
TEST_F(Shadows, TheBackWallLeansByTheAreaTiltOrStandsUprightWhenAsked) {
  struct Case {
    const char* what;
    bool exists;
    float tilt;
    bool vertical;
    float deg;
  } cases[] = {
      {"no area: 12 degrees", false, 30, false, 12},
      {"the area's tilt", true, 20, false, 20},
      {"upright whatever the tilt", true, 20, true, 0},
  };
  auto* main = GameObject::Create("Gulchward")->AddComponent<Gulchward>();
  for (const Case& c : cases) {
    // All three settings are written on every row, so no row inherits anything from the one
    // before.
    waa.exists = c.exists;
    waa.tilt = c.tilt;
    main->verticalBackShadowWall = c.vertical;
    const Vec4 wall = ShadowCaster::VecWallPlane();
    const float t = c.deg * kPi / 180;
    EXPECT_NEAR(wall.x, 0, 1e-6f) << c.what;
    EXPECT_NEAR(wall.y, c.vertical ? 0 : std::sin(t), 1e-6f) << c.what;
    EXPECT_NEAR(wall.z, c.vertical ? -1 : -std::cos(t), 1e-6f) << c.what;
    // Leaning turns only the normal; the fourth component is the same for all rows.
    EXPECT_FLOAT_EQ(wall.w, 384) << c.what;
  }
}

// The second row traced: from the light (0, 100, 100) through (10, 50, 120) the ray drops 50 per
// step, so it meets the ground after two steps, at (20, 0, 140). In the third row the ground would
// be met only at z 2100, past the wall, so the ray stops after 284 / 200 = 1.42 steps at y 100 -
// 14.2 = 85.8.
TEST_F(Shadows, APointFallsOnTheGroundAwayFromTheLightOrOnTheWallBehind) {
  // A point p lies on this plane when n·p + w = 0. Here that is -z + 384 = 0, an upright wall at z
  // 384.
  const Vec4 wall{0, 0, -1, 384};
  struct Case {
    const char* what;
    Vec3 light, p, want;
  } cases[] = {
      {"straight below", {0, 100, 100}, {0, 50, 100}, {0, 0, 100}},
      {"twice as far at half the light's height", {0, 100, 100}, {10, 50, 120}, {20, 0, 140}},
      {"past the wall: on the wall", {0, 100, 100}, {0, 90, 300}, {0, 85.8f, 384}},
      {"level with the light: on the wall", {0, 100, 100}, {0, 100, 200}, {0, 100, 384}},
      {"level with the light going away from the wall: stays", {0, 100, 100}, {0, 100, 50}, {0, 100, 50}},
  };
  for (const Case& c : cases) {
    const Vec3 got = ShadowCaster::ProjectPoint(c.light, c.p, ShadowCaster::GROUND_PLANE, wall);
    EXPECT_NEAR(got.x, c.want.x, 1e-3f) << c.what;
    EXPECT_NEAR(got.y, c.want.y, 1e-3f) << c.what;
    EXPECT_NEAR(got.z, c.want.z, 1e-3f) << c.what;
  }
}

TEST_F(Shadows, ASpriteCastsItsQuadAndAHiddenSourceHidesTheShadowOnlyWhileHidden) {
  engine::SpriteRenderer* source = Source({50, 0, 100});
  SpriteShadowCaster* caster = Caster(source);
  // The light stands above the sprite and nearer the viewer, so the shadow runs back along z. The
  // top right corner (60, 40, 100) lands after 200 / 160 = 1.25 steps at (62.5, 0, 112.5), well
  // short of the wall.
  caster->Project({50, 200, 50});
  ASSERT_TRUE(caster->shown());
  ASSERT_NE(caster->mesh(), nullptr);
  const engine::Mesh& mesh = *caster->mesh();
  ASSERT_EQ(mesh.vertices.size(), 4u);
  // The two triangles share the diagonal from corner 0 to corner 2, so the corners must go round
  // the quad in order.
  EXPECT_EQ(mesh.triangles, (std::vector<int>{0, 1, 2, 0, 2, 3}));
  EXPECT_NEAR(mesh.vertices[0].x, 60, 1e-4f);  // (cx + hx, cy + hy): the top right
  EXPECT_NEAR(mesh.vertices[0].y, 40, 1e-4f);
  // Corner 2 lies across from corner 0: the centre (50, 20) less the half size (10, 20) gives (40,
  // 0).
  EXPECT_NEAR(mesh.vertices[2].x, 40, 1e-4f);
  EXPECT_NEAR(mesh.vertices[2].y, 0, 1e-4f);
  EXPECT_FLOAT_EQ(caster->yMax, 40);
  EXPECT_FLOAT_EQ(caster->params().lightPos.y, 200);
  EXPECT_FLOAT_EQ(caster->params().texSize.x, 20);
  EXPECT_NEAR(mesh.uv[0].x, 1, 1e-6f);
  EXPECT_NEAR(mesh.uv[0].y, 0, 1e-6f) << "the sprite's top edge is at the top of its texture";
  // The shown shadow lies on the ground behind the sprite.
  engine::MeshRenderer* shadow = caster->shadowRenderer();
  ASSERT_NE(shadow->mesh, nullptr);
  for (const Vec3& v : shadow->mesh->vertices) {
    // The shown mesh is in the caster's own space, so its points go through the caster's transform
    // before they are compared with the ground.
    Vec3 world = caster->transform().TransformPoint(v);
    EXPECT_NEAR(world.y, 0, 1e-3f);
    EXPECT_GE(world.z, 100 - 1e-3f);
  }

  // Each hiding step is followed by an opaque, enabled one, because a shadow that hides correctly
  // could still fail to return. The order of the rows matters.
  struct Step {
    const char* what;
    float alpha;
    bool enabled;
    bool shown;
  } steps[] = {
      {"fully opaque", 1, true, true},
      {"0.99 hides the shadow", 0.99f, true, false},
      {"opaque again: the shadow comes back", 1, true, true},
      {"a disabled source hides it", 1, false, false},
      {"enabled again", 1, true, true},
  };
  for (const Step& s : steps) {
    source->color.a = s.alpha;
    source->SetEnabled(s.enabled);
    // The caster is projected again after the source changes and before the checks, since this is
    // the pass in which it is seen to react.
    caster->Project({50, 200, 50});
    EXPECT_EQ(caster->shown(), s.shown) << s.what;
    // Hiding switches off only the renderer. The object stays active and listed, so a later pass
    // can still find the caster and show it again.
    EXPECT_EQ(shadow->enabled(), s.shown) << s.what;
    EXPECT_TRUE(caster->gameObject().activeSelf()) << s.what << ": the caster's object stays active";
    EXPECT_EQ(ShadowCaster::casters().size(), 1u) << s.what << ": and stays listed";
  }
}

TEST_F(Shadows, TheShadowFollowsASourceThatChangesItsPicture) {
  engine::SpriteRenderer* source = Source({0, 0, 100});
  SpriteShadowCaster* caster = Caster(source);
  caster->Project({0, 200, 50});
  EXPECT_EQ(caster->shadowRenderer()->texture, source->sprite->texture());
  std::shared_ptr<engine::Texture> other = Picture(20, 40, "other");
  // The new sprite has the same size and pivot, so only the texture differs. The caster isn't told
  // of the change; the next Project has to pick it up from the source.
  source->sprite = engine::Sprite::Create(other, {0, 0, 20, 40}, {0.5f, 0}, 1, engine::SpriteMeshType::FullRect);
  caster->Project({0, 200, 50});
  EXPECT_EQ(caster->shadowRenderer()->texture, other);
}

TEST_F(Shadows, IndexArraysAreReusedBySizeClass) {
  // The values run from 1 to m, so no real entry is 0 and a zero in the result can only be filler.
  auto indices = [](int m) {
    std::vector<int> v(static_cast<size_t>(m));
    for (int i = 0; i < m; ++i) v[static_cast<size_t>(i)] = i + 1;
    return v;
  };
  EXPECT_EQ(ShadowCaster::IndexArrayFor(indices(10)).size(), 10u);
  // The array of 10 is too short for 12 entries, so a second one is made. The counts below are
  // absolute and need a cache that was empty when the test began.
  EXPECT_EQ(ShadowCaster::IndexArrayFor(indices(12)).size(), 12u);
  ASSERT_EQ(ShadowCaster::indexCache().size(), 2u);
  // 11 takes the array of 12 (11 <= 12 <= 16), ending in an empty entry.
  const std::vector<int>& got = ShadowCaster::IndexArrayFor(indices(11));
  EXPECT_EQ(got.size(), 12u);
  // The eleventh entry is the last real one; the twelfth is the filler checked next.
  EXPECT_EQ(got[10], 11);
  EXPECT_EQ(got.back(), 0);
  EXPECT_EQ(ShadowCaster::indexCache().size(), 2u);
  // 10 takes the shortest that fits; 30 needs a new one.
  EXPECT_EQ(ShadowCaster::IndexArrayFor(indices(10)).size(), 10u);
  // Neither 10 nor 12 can hold 30 entries, so the cache grows to three arrays.
  EXPECT_EQ(ShadowCaster::IndexArrayFor(indices(30)).size(), 30u);
  EXPECT_EQ(ShadowCaster::indexCache().size(), 3u);
}

TEST_F(Shadows, AGroupFlattensItsMembersOntoItsPlane) {
  GameObject* groupObject = GameObject::Create("shadow_group");
  groupObject->transform().SetPosition({0, 0, 150});
  groupObject->transform().SetRotation(engine::Quat::Euler(12, 0, 0));
  auto* group = groupObject->AddComponent<ShadowGroup>();
  // One member stands in front of the group's z of 150 and one behind it, so the flattening is
  // tried from both sides.
  SpriteShadowCaster* a = Caster(Source({0, 0, 140}));
  SpriteShadowCaster* b = Caster(Source({30, 10, 160}));
  group->AddShadow(*a);
  group->AddShadow(*b);
  // The second adding of the same caster must leave the list as it is, or the group would hold it
  // twice.
  group->AddShadow(*a);
  EXPECT_EQ(group->members().size(), 2u) << "added once";
  EXPECT_EQ(a->groupid, group->groupid());
  group->Project({0, 300, 0});
  // This plane is read as n·p = w, while the wall used by ProjectPoint satisfies n·p + w = 0. The
  // fourth components have opposite signs, so the two forms can't be exchanged as they stand.
  const Vec4 plane = group->Plane();
  for (SpriteShadowCaster* c : {a, b}) {
    ASSERT_NE(c->mesh(), nullptr);
    for (const Vec3& p : c->mesh()->vertices)
      EXPECT_NEAR(plane.x * p.x + plane.y * p.y + plane.z * p.z, plane.w, 1e-3f);
  }
  // Leaving the group resets the caster's groupid too, so the list and the id must change
  // together.
  group->RemoveShadow(*b);
  EXPECT_EQ(b->groupid, ShadowGroup::GROUPID_INVALID);
  EXPECT_EQ(group->members().size(), 1u);
  ShadowGroup::AddShadowToGroup(*b, group->groupid());
  EXPECT_EQ(b->groupid, group->groupid());
  ShadowGroup::AddShadowToGroup(*b, group->groupid() + 100);  // no such group: nothing
  // The failed lookup doesn't take b out of the group it is already in.
  EXPECT_EQ(b->groupid, group->groupid());
}

TEST_F(Shadows, AGroupKeepsTheLightAboveTheMembersTopWhichSinksOverWorldTime) {
  auto* main = GameObject::Create("Gulchward")->AddComponent<Gulchward>();
  main->dontShadowUpward = true;
  main->minLightHeightAboveShadowCaster = 15;
  main->shadowGroupYMaxSinkRate = 60;
  auto* group = GameObject::Create("shadow_group")->AddComponent<ShadowGroup>();
  engine::SpriteRenderer* source = Source({0, 160, 100});  // top at 200
  SpriteShadowCaster* caster = Caster(source);
  group->AddShadow(*caster);
  engine::FrameDriver driver;
  // A frame has to run first so that the World clock has a time step; the sinking below is
  // measured with it.
  driver.Step(1.0 / 60);
  // The light at y 50 is far below the sprite's top at 160 + 40 = 200. The light's height is
  // checked only after a second pass, when yMaxPrev already holds 200, and it must then be at
  // least 200 + 15 = 215.
  group->Project({0, 50, 0});
  EXPECT_FLOAT_EQ(group->yMaxPrev(), 200);
  group->Project({0, 50, 0});
  EXPECT_GE(caster->params().lightPos.y, 215) << "at least the top plus the minimum height";
  // The members go down: the floor falls by the sink rate per World second.
  source->transform().SetPosition({0, 0, 100});
  const float dt = ClockState::Dt(ClockState::Clock::World);
  // With a step of zero nothing would sink, and the last check would pass without proving
  // anything.
  ASSERT_GT(dt, 0);
  const float before = group->yMaxPrev();
  group->Project({0, 50, 0});
  // The real top is now 40, but the remembered one goes down gradually: with a step of 1/60 second
  // it falls by 1, from 200 to 199.
  EXPECT_NEAR(group->yMaxPrev(), before - dt * 60, 1e-3f);
}

TEST_F(Shadows, AShadowCastingLightProjectsUngroupedCastersAndGroupsWhileTheWorldRuns) {
  auto* light = GameObject::Create("lantern")->AddComponent<LightSource>();
  light->transform().SetPosition({0, 150, 20});
  SpriteShadowCaster* loose = Caster(Source({0, 0, 100}));
  auto* group = GameObject::Create("shadow_group")->AddComponent<ShadowGroup>();
  SpriteShadowCaster* member = Caster(Source({40, 0, 100}));
  group->AddShadow(*member);
  // The clocks take a pause at their next step; the light's own late step runs by hand here.
  engine::FrameDriver driver;
  // castShadows is off while the driver steps, so the light's own update casts nothing and only
  // the Step called by hand can fill a mesh. The pause is pushed before the step that takes it in
  // and popped after it; the World clock stays paused until the next step, so the stack is clean
  // while the light still sees a paused world.
  auto frame = [&](bool paused) {
    light->castShadows = false;
    if (paused) ClockState::PushPause(ClockState::Clock::World);
    driver.Step(1.0 / 60);
    if (paused) ClockState::PopPause(ClockState::Clock::World);
  };
  frame(false);
  light->Step();
  // A caster's mesh is null until it is first projected, so the cases that must cast nothing come
  // before the one that does.
  EXPECT_EQ(loose->mesh(), nullptr) << "a light without shadows";
  frame(true);
  light->castShadows = true;
  light->Step();
  EXPECT_EQ(loose->mesh(), nullptr) << "paused world";
  EXPECT_EQ(member->mesh(), nullptr) << "paused world";
  frame(false);
  light->castShadows = true;
  light->Step();
  EXPECT_NE(loose->mesh(), nullptr) << "casting while the world runs";
  EXPECT_NE(member->mesh(), nullptr) << "casting while the world runs";
  // The position handed to the casters is that of the light's own object.
  EXPECT_FLOAT_EQ(loose->params().lightPos.x, 0);
  EXPECT_FLOAT_EQ(loose->params().lightPos.z, 20);
}

TEST_F(Shadows, AMeshCastsItsOwnMeshThroughItsPlacementOrHidesWithoutTriangles) {
  auto* source = GameObject::Create("rock")->AddComponent<engine::MeshRenderer>();
  source->transform().SetPosition({10, 0, 100});
  auto mesh = std::make_shared<engine::Mesh>();
  mesh->vertices = {{0, 0, 0}, {10, 0, 0}, {10, 30, 0}};
  mesh->uv = {{0, 1}, {1, 1}, {1, 0}};
  mesh->triangles = {0, 1, 2};
  source->mesh = mesh;
  GameObject* go = GameObject::Create("rockshadow");
  go->AddComponent<engine::MeshRenderer>();
  auto* caster = go->AddComponent<MeshShadowCaster>();
  caster->sourceMesh = source;
  EXPECT_EQ(caster->CShadow(), 1);
  caster->Project({10, 100, 50});
  EXPECT_TRUE(caster->shown());
  // The caster shares the source's mesh instead of copying world positions as the sprite caster
  // does. The placement travels separately in localToWorld, whose entry (0, 3) is the shift along
  // x.
  EXPECT_EQ(caster->mesh(), mesh);
  EXPECT_FLOAT_EQ(caster->params().localToWorld.at(0, 3), 10);
  EXPECT_FLOAT_EQ(caster->yMax, 30);
  ASSERT_NE(caster->shadowRenderer()->mesh, nullptr);
  // The top corner (20, 30, 100) lands after 100 / 70 = 1.43 steps from the light, at about (24.3,
  // 0, 121.4).
  for (const Vec3& v : caster->shadowRenderer()->mesh->vertices) EXPECT_NEAR(v.y, 0, 1e-3f);
  // The mesh is shared, so the caster sees this edit at once. Two indices don't make a triangle,
  // so the shadow count drops to 0 and the next Project hides the shadow.
  mesh->triangles = {0, 1};  // not triangles
  EXPECT_EQ(caster->CShadow(), 0);
  caster->Project({10, 100, 50});
  EXPECT_FALSE(caster->shown());
}

}  // namespace
