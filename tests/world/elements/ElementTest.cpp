// Elements built from records of a test area, loaded by the real area object on the demo packs.

#include <gtest/gtest.h>

#include <cmath>

#include "data/constants/WorldConstants.h"
#include "engine/physics/BoxCollider.h"
#include "engine/render/SpriteRenderer.h"
#include "world/WaaTestFixture.h"
#include "world/elements/ElementComponents.h"
#include "world/bodies/BodyBuilder.h"
#include "world/player/BodyBuilderPlayer.h"
#include "world/elements/Element.h"

namespace {

using waatest::WaaFixture;

// Shared set-up for the element tests. A test hands LoadArea its records as JSON text, the area
// builds elements from them over some frames, and El and SpriteCount then look at the results.
// Record depth is not world depth: on the floor, record z is multiplied by 1.5, so z 100 stands at
// world z 150, while x carries over unchanged. The expected numbers in the tests below rest on
// that scale.
class ElementTest : public WaaFixture {
 protected:
  // Loads an area "el_test" whose elements are the given JSON object text.
  void LoadArea(const std::string& elements) {
    // The component types have to be registered before the area loads, because building the
    // elements makes use of them.
    RegisterElementComponents();
    // The argument must be a complete JSON object with its own braces, since the three closing
    // braces added here end only el_test, waas and the outer object. Parsing comes before the
    // request so that the area finds its records.
    ModelManager::Instance().Parse(R"({"waas": {"el_test": {"width": 2, "elements": )" + elements + "}}}", true);
    Request("el_test");
    FramesUntilLoaded();
    ASSERT_TRUE(waa->isLoaded());
  }
  // A function that returns a value can't use ASSERT_NE, so the lookup is checked with EXPECT_NE.
  // Callers must pass an id that the loaded area holds.
  Element& El(const std::string& id) {
    Element* e = waa->ElementForId(id);
    EXPECT_NE(e, nullptr) << id;
    return *e;
  }
  static int SpriteCount(Element& e) {
    return static_cast<int>(e.gameObject().GetComponentsInChildren<engine::SpriteRenderer>(true).size());
  }
};

// The floor runs from world z 0 to 384, which is record z 0 to 256. A depth beyond either end
// keeps the element at that edge and turns the excess into a lift: -20 gives world z 0 and a lift
// of 20, and 300 gives world z 384 and a lift of 300 - 256 = 44. Inside the range, 100 becomes 150
// with a fixed offset of -5.
TEST_F(ElementTest, PlacementOnTheFloorAtTheFrontEdgeAndOnTheBackWall) {
  LoadArea(R"({"front": {"asset": "barrel", "x": 100, "z": -20},
               "wall": {"asset": "barrel", "x": 200, "z": 300},
               "floor": {"asset": "barrel", "x": 300, "z": 100}})");
  struct Case {
    const char* id;
    float zWorld;
    float raise;  // along the visual's up direction
    bool backWall;
  } cases[] = {{"front", 0, 20, false}, {"wall", 384, 44, true}, {"floor", 150, -5, false}};
  for (const Case& c : cases) {
    Element& e = El(c.id);
    EXPECT_FLOAT_EQ(e.transform().position().z, c.zWorld) << c.id;
    ASSERT_NE(e.visual(), nullptr) << c.id;
    engine::Transform& vis = e.visual()->transform();
    engine::Vec3 up = vis.localRotation() * engine::Vec3{0, 1, 0};
    engine::Vec3 p = vis.localPosition();
    // The dot product measures how far the visual is shifted along its own up direction, so the
    // check holds for a tilted picture too, where the lift is spread over y and z.
    EXPECT_NEAR(p.x * up.x + p.y * up.y + p.z * up.z, c.raise, 1e-3) << c.id;
    EXPECT_EQ(e.isBackWall, c.backWall) << c.id;
    engine::GameObject* parent = c.backWall ? waa->backWallParent.get() : waa->elementParent.get();
    EXPECT_EQ(e.transform().parent(), &parent->transform()) << c.id;
  }
  // Off the floor range means no collider by default; on the floor a visual without a script
  // still blocks walking.
  EXPECT_EQ(El("front").coll(), nullptr);
  EXPECT_EQ(El("wall").coll(), nullptr);
  EXPECT_NE(El("floor").coll(), nullptr);
}

// The collider starts at the element's x and runs its full width to the right, so x is the left
// edge and not the middle. Record z 100 gives world z 150, hence 150 - 10 = 140 at the front and
// 150 + 1 + 5 = 156 at the back.
TEST_F(ElementTest, ASpriteWithAScriptGetsAColliderAndAWiderDeeperTrigger) {
  LoadArea(R"({"crate": {"asset": "barrel", "x": 400, "z": 100, "script": "deputy_quill"}})");
  Element& e = El("crate");
  ASSERT_NE(e.coll(), nullptr);
  ASSERT_NE(e.trigger(), nullptr);
  EXPECT_GT(e.width, 1.0f);
  engine::Bounds c = e.coll()->bounds();
  // 10 in front of and 5 behind the sprite's one unit of depth at world z 150.
  EXPECT_NEAR(c.min().z, 140, 1e-3);
  EXPECT_NEAR(c.max().z, 156, 1e-3);
  EXPECT_NEAR(c.min().x, 400, 1e-3);
  EXPECT_NEAR(c.max().x, 400 + e.width, 1e-3);
  EXPECT_EQ(e.coll()->gameObject().layer(), WorldConstants::COLLIDER_LAYER);
  engine::Bounds t = e.trigger()->bounds();
  EXPECT_TRUE(e.trigger()->isTrigger);
  // With the same centre x, the extra 20 of width is 10 on either side of the collider.
  EXPECT_NEAR(t.size().x, c.size().x + 20, 1e-3);
  EXPECT_NEAR(t.size().z, c.size().z + 30, 1e-3);
  EXPECT_NEAR(t.center.x, c.center.x, 1e-3);
  // The trigger lies under the element, so the walker finds its element from it.
  EXPECT_EQ(e.trigger()->GetComponentInParent<Element>(), &e);
}

// Smaller z is nearer the front of the street. A door at record z 2 stands at world z 3 and has
// its trigger's centre behind it, while one at record z 100 has it in front.
TEST_F(ElementTest, DoorsReachForwardNearTheFrontAndBackFurtherIn) {
  LoadArea(R"({"front_door": {"asset": "barrel", "x": 100, "z": 2, "door": 1, "script": "deputy_quill"},
               "mid_door": {"asset": "barrel", "x": 300, "z": 100, "door": 1, "script": "deputy_quill"},
               "back_door": {"asset": "barrel", "x": 500, "z": 253, "door": 1, "script": "deputy_quill"}})");
  Element& front = El("front_door");
  EXPECT_GT(front.trigger()->bounds().center.z, front.transform().position().z);
  Element& mid = El("mid_door");
  EXPECT_LT(mid.trigger()->bounds().center.z, mid.transform().position().z);
  // The usual reach would end at 253 * 1.5 + 1 + 5 = 385.5. The expected edge is 385, one unit
  // past the back wall at 384, and the tolerance is tight enough to tell the two apart.
  EXPECT_NEAR(El("back_door").coll()->bounds().max().z, 385, 1e-3);
}

// A sprite name that begins with "none" in upper, lower or mixed case gives no picture, whatever
// follows it, so "nonesuch" counts as well. The barrel at the end is the control that shows the
// area does draw sprites.
TEST_F(ElementTest, SpriteNamesOfNoneShowNothing) {
  const char* names[] = {"None", "none.png", "NONEnone", "nonesuch"};
  std::string elements = "{";
  // Builds one record per name, with a comma before each but the first. For i = 1 the id is e1,
  // the asset none.png and x is 200.
  for (int i = 0; i < 4; ++i)
    elements += std::string(i ? "," : "") + "\"e" + std::to_string(i) + "\": {\"asset\": \"" + names[i] +
                "\", \"x\": " + std::to_string(100 + 100 * i) + ", \"z\": 50, \"script\": \"deputy_quill\"}";
  elements += ", \"shown\": {\"asset\": \"barrel\", \"x\": 900, \"z\": 50}}";
  LoadArea(elements);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(SpriteCount(El("e" + std::to_string(i))), 0) << names[i];
  EXPECT_EQ(SpriteCount(El("shown")), 1);
}

// For an element without a picture, the record's height is a depth along the floor and takes the
// same 1.5 scale: 40 becomes 60, while width 50 stays 50. Record z 20 becomes 30, so the collider
// runs from 30 - 10 = 20 to 30 + 60 + 5 = 95.
TEST_F(ElementTest, AnInvisibleWallTakesItsShapeFromWidthAndHeight) {
  LoadArea(R"({"wall": {"x": 100, "z": 20, "width": 50, "height": 40, "script": "deputy_quill"}})");
  Element& e = El("wall");
  EXPECT_EQ(SpriteCount(e), 0);
  ASSERT_NE(e.coll(), nullptr);
  EXPECT_FLOAT_EQ(e.width, 50);
  EXPECT_FLOAT_EQ(e.height, 60);
  EXPECT_NEAR(e.coll()->bounds().size().x, 50, 1e-3);
  EXPECT_NEAR(e.coll()->bounds().min().z, 30 - 10, 1e-3);
  EXPECT_NEAR(e.coll()->bounds().max().z, 30 + 60 + 5, 1e-3);
}

TEST_F(ElementTest, BadNamesAndSizesAreToldOneLineEach) {
  LoadArea(R"({"fine": {"asset": "barrel", "x": 100, "z": 50},
               "wall": {"x": 300, "z": 20, "width": 50, "height": 40, "script": "deputy_quill"},
               "ghost": {"prefab": "no_such_template", "x": 200, "z": 50},
               "inverted": {"x": 400, "z": 20, "width": -5, "height": 2, "script": "deputy_quill"},
               "endless": {"x": 500, "z": 20, "width": 1e9, "script": "deputy_quill"},
               "deep": {"x": 600, "z": 20, "height": -1e9, "script": "deputy_quill"}})");
  struct Case {
    const char* id;
    const char* line;  // the part of the one line told about it; none for a sound element
  };
  // The message shows both sizes even when one is at fault, and a width left out of the record
  // reads as 1, as in the line for "deep".
  const Case cases[] = {
      {"fine", nullptr},
      {"wall", nullptr},
      {"ghost", "Element [ghost]: no template named [prefabs/no_such_template] in the packs"},
      {"inverted", "Element [inverted]: width [-5] or height [2] is outside 0 to 100000"},
      {"endless", "Element [endless]: width [1E+09]"},
      {"deep", "Element [deep]: width [1] or height [-1E+09]"},
  };
  // Two counts work together: the id must turn up once in all, and the expected text once, so the
  // expected line is the sole one about that element. Sound elements must have none.
  for (const Case& c : cases) {
    EXPECT_EQ(Count("Element [" + std::string(c.id) + "]"), c.line ? 1 : 0) << c.id;
    if (c.line) {
      EXPECT_EQ(Count(c.line), 1) << c.id;
    }
  }
}

// With no asset given, the name comes from the id with its trailing number removed, with or
// without an underscore: chair_12 and chair12 both give "chair". The result is written into the
// record's asset, which is where the test reads it. When that finds nothing, as for stool_3, the
// record is marked as force-disabled and no sprite is built.
TEST_F(ElementTest, ColdStorageFallsBackToTheIdWithoutItsNumberOrDisables) {
  LoadArea(R"({"chair_12": {"coldstorage": 1, "x": 100, "z": 50},
               "chair12": {"coldstorage": 1, "x": 200, "z": 50},
               "stool_3": {"coldstorage": 1, "x": 300, "z": 50},
               "pardner": {"x": 400, "z": 50}})");
  for (const char* id : {"chair_12", "chair12"}) {
    Element& e = El(id);
    EXPECT_EQ(e.element()->GetStr("asset"), "chair") << id;
    EXPECT_EQ(SpriteCount(e), 1) << id;
  }
  EXPECT_TRUE(El("stool_3").element()->GetBool(Element::KEY_FORCE_DISABLE));
  EXPECT_EQ(SpriteCount(El("stool_3")), 0);
  // The companion index names no cold-storage pardner.
  EXPECT_TRUE(El("pardner").element()->GetBool(Element::KEY_FORCE_DISABLE));
}

// FInit returns true when it has rebuilt the element. A changed alpha is applied to the existing
// visual, so the same object must still be there afterwards.
TEST_F(ElementTest, RefreshesRebuildOnlyForVersionUseOrCondition) {
  LoadArea(R"({"barrel": {"asset": "barrel", "usedasset": "barrel_broken", "x": 100, "z": 50}})");
  Element& e = El("barrel");
  engine::GameObject* before = e.visual();
  e.element()->SetFloat("alpha", 0.5f);
  EXPECT_FALSE(e.FInit(e.element()));
  EXPECT_EQ(e.visual(), before);
  EXPECT_FLOAT_EQ(e.alpha(), 0.5f);
  EXPECT_FLOAT_EQ(e.visual()->GetComponent<engine::SpriteRenderer>()->color.a, 0.5f);
  // The key is the area id, a dot and the element id. Once it is marked as used, the next FInit
  // takes the picture from usedasset.
  MPlayer::instance().MarkUsed("el_test.barrel");
  EXPECT_TRUE(e.FInit(e.element()));
  ASSERT_NE(e.visual(), nullptr);
  EXPECT_EQ(e.visual()->name(), "barrel_broken");
  e.element()->SetString("condition", "0");
  e.element()->Touch();
  // False does not always mean that nothing changed: here the condition fails, so FInit takes the
  // visual and the collider away and builds nothing in their place.
  EXPECT_FALSE(e.FInit(e.element()));
  EXPECT_EQ(e.visual(), nullptr);
  EXPECT_EQ(e.coll(), nullptr);
}

TEST_F(ElementTest, DestroyForgetsTheTriggerItLaterFlips) {
  LoadArea(R"({"crate": {"asset": "barrel", "x": 400, "z": 100, "script": "deputy_quill"}})");
  Element& e = El("crate");
  e.Destroy();
  EXPECT_EQ(e.trigger(), nullptr);
  EXPECT_EQ(e.coll(), nullptr);
  e.SetFlipped(true);  // touches neither the old trigger nor the old collider
  // A frame is run after the flip to check that nothing brings the trigger back later.
  Frames(1);
  EXPECT_EQ(e.trigger(), nullptr);
}

// World positions are compared, because mirroring may change both the parent and the children's
// local placement. Children are matched by index, so flipping must also leave their order alone.
TEST_F(ElementTest, MirroringTwiceReturnsEveryChild) {
  LoadArea(R"({"crate": {"asset": "barrel", "x": 400, "z": 100, "script": "deputy_quill"}})");
  Element& e = El("crate");
  std::vector<engine::Vec3> before;
  for (engine::Transform* t : e.transform().children()) before.push_back(t->position());
  engine::Bounds box = e.coll()->bounds();
  e.SetFlipped(true);
  EXPECT_NEAR(e.coll()->bounds().center.x, box.center.x, 1e-3);  // still covers the same stretch
  e.SetFlipped(false);
  for (size_t i = 0; i < before.size(); ++i) {
    engine::Vec3 p = e.transform().children()[i]->position();
    EXPECT_NEAR(p.x, before[i].x, 1e-3);
    EXPECT_NEAR(p.z, before[i].z, 1e-3);
  }
}

TEST_F(ElementTest, QueuedMovesAndAnimationsNameTheirWaitEvents) {
  LoadArea(R"({"deputy": {"asset": "barrel", "x": 100, "z": 50}})");
  Element& e = El("deputy");
  const std::string n = std::to_string(e.instanceNumber());
  // Code that waits for a move has to match this name exactly, including the space after
  // "element_move_". The instance number keeps events of elements that share an id apart.
  EXPECT_EQ(e.StrMoveEvent(), "element_move_ deputy_" + n);
  e.MoveTo({200, 50}, 100, std::nullopt, true);
  ASSERT_NE(e.bodybuilder(), nullptr);
  EXPECT_EQ(e.bodybuilder()->currentMoveRequest().strEvent, "element_move_ deputy_" + n);
  // The goal is given in record units, so depth 50 arrives at the body as world z 50 * 1.5 = 75.
  EXPECT_FLOAT_EQ(e.bodybuilder()->currentMoveRequest().posGoal.z, 75);
}

// The write-back converts world positions to record units again and happens while frames run, so
// frames must pass before the record is read.
TEST_F(ElementTest, AMoveIsWrittenBackIntoTheRecord) {
  LoadArea(R"({"deputy": {"asset": "barrel", "x": 100, "z": 50},
               "raised": {"asset": "barrel", "x": 300, "z": 20}})");
  Element& e = El("deputy");
  e.TeleportTo({250, 50}, false);
  Frames(3);
  EXPECT_EQ(e.element()->GetInt("x"), 250);
  EXPECT_EQ(e.element()->GetInt("z"), 50);
  // A floor element lifted at the front edge writes a negative depth.
  Element& r = El("raised");
  // This reverses the placement at the front edge: a height of 12 at world z 0 is stored as record
  // z -12, just as a record z of -20 is shown as a lift of 20.
  r.transform().SetPosition({300, 12, 0});
  Frames(2);
  EXPECT_EQ(r.element()->GetInt("z"), -12);
}

// The player's own body, as the player controller gives it to the "player" element.
class BodyPlayer final : public WaaPlayer {
 public:
  // Must be set before the area loads, because the "player" element picks the body up while it is
  // being built.
  BodyBuilder* body = nullptr;
  // The element code under test needs just Body(), so the other overrides are empty or return the
  // origin.
  engine::Vec3 Position() override { return {}; }
  void SetPosition(const engine::Vec3&) override {}
  void OnWaaLoaded(MWaa*) override {}
  void RequestMoveToPoint(const engine::Vec3&) override {}
  BodyBuilder* Body() override { return body; }
};

// The player's body belongs to the player controller's side and not to the element. The element
// refers to it and registers itself as the body's controller, and a rebuild forced by Touch must
// keep both links.
TEST_F(ElementTest, ThePlayerElementKeepsThePlayersBodyThroughARebuild) {
  BodyPlayer bodyPlayer;
  bodyPlayer.body = engine::GameObject::Create("player_body")->AddComponent<BodyBuilderPlayer>();
  WaaPlayer::Set(&bodyPlayer);
  LoadArea(R"({"player": {"x": 100, "z": 50, "noclip": 1, "ambientsound": "wind"}})");
  Element& e = El("player");
  EXPECT_TRUE(e.isPlayer());
  EXPECT_EQ(e.bodybuilder(), bodyPlayer.body);
  e.element()->Touch();
  e.FInit(e.element());
  EXPECT_EQ(e.bodybuilder(), bodyPlayer.body);
  EXPECT_EQ(bodyPlayer.body->bodyctrlScript(), &e);
  // The body is not among the element's children, so clearing those children in a rebuild can't
  // destroy it.
  EXPECT_EQ(e.gameObject().GetComponentsInChildren<BodyBuilder>(true).size(), 0u);
  // bodyPlayer is a local variable, so the fixture's own player has to be put back before it goes
  // out of scope and leaves a dangling pointer.
  WaaPlayer::Set(&player);
}

TEST_F(ElementTest, AnAreaWithoutAPlayerRecordStillHasAPlayerElement) {
  LoadArea(R"({"barrel": {"asset": "barrel", "x": 100, "z": 50}})");
  EXPECT_TRUE(El("player").isPlayer());
}

}  // namespace

namespace {

// The town street of the demo: each kind of element it shows is built as the kind it is.
TEST_F(ElementTest, TheTownStreetBuildsEachKindOfElement) {
  // This test loads a demo area without LoadArea, so it has to register the component types
  // itself.
  RegisterElementComponents();
  Request("cinder_flats");
  FramesUntilLoaded();
  ASSERT_TRUE(waa->isLoaded());
  for (const char* door : {"store_door", "saloon_door"}) {
    Element& e = El(door);
    EXPECT_TRUE(e.isDoor && e.isBackWall) << door;
    ASSERT_NE(e.trigger(), nullptr) << door;
    EXPECT_LT(e.trigger()->bounds().min().z, 384 - 40) << door;  // reaches out into the street
  }
  Element& crate = El("crate");
  EXPECT_NE(crate.coll(), nullptr);
  EXPECT_NE(crate.trigger(), nullptr);
  Element& well = El("dry_well");
  // The well is an invisible shape: it has no sprite of its own, yet it blocks walking and can be
  // triggered.
  EXPECT_EQ(SpriteCount(well), 0);
  EXPECT_NE(well.coll(), nullptr);
  EXPECT_NE(well.trigger(), nullptr);
  Element& decal = El("star_decal");
  EXPECT_TRUE(decal.isFloorDecal);
  EXPECT_EQ(decal.coll(), nullptr);
  EXPECT_EQ(decal.transform().parent(), &waa->floorElementParent->transform());
  EXPECT_EQ(El("chair_2").element()->GetStr("asset"), "chair");
  ASSERT_NE(El("deputy").bodybuilder(), nullptr);
  EXPECT_NE(El("deputy").bodybuilder()->animator(), nullptr);
  // The deputy is a point of interest for the camera.
  engine::Vec3 pos;
  EXPECT_TRUE(waa->FGetNearestInterestPosition(1000, pos));
  // centerSprite() is an offset from the element's position, so the camera is given the middle of
  // the picture and not the element's origin.
  EXPECT_NEAR(pos.x, El("deputy").transform().position().x + El("deputy").centerSprite().x, 1e-3);
}

}  // namespace

namespace {

// A solid block of the collider layer standing at a point, as another element's collider would.
void BlockAt(engine::Vec3 pos) {
  engine::GameObject* go = engine::GameObject::Create("block");
  // The layer matters: the block stands in for an element's collider, and those are on
  // COLLIDER_LAYER.
  go->SetLayer(WorldConstants::COLLIDER_LAYER);
  go->transform().SetPosition(pos);
  // The block reaches 0.2 from its centre. Placed on an approach point one unit from the crate, it
  // fills that point without touching the crate.
  go->AddComponent<engine::BoxCollider>()->size = {0.4f, 0.4f, 0.4f};
}

// The size {1, 1} is a half extent, so each candidate lies one unit outside the collider and the
// walker's box just touches it. For the crate, front is z 140 - 1 = 139 and back is 156 + 1 = 157.
// The left and right candidates use z 150, the crate's own depth, and not the collider's middle at
// 148.
TEST_F(ElementTest, TheApproachTakesTheNearSideFirstThenTheNextFreeOne) {
  LoadArea(R"({"crate": {"asset": "barrel", "x": 400, "z": 100, "script": "deputy_quill"}})");
  Element& e = El("crate");
  const engine::Bounds b = e.coll()->bounds();
  const engine::Vec3 from{600, 0, 150};
  const engine::Vec3 right{b.max().x + 1, 0, 150}, back{b.center.x, 0, b.max().z + 1},
      front{b.center.x, 0, b.min().z - 1}, left{b.min().x - 1, 0, 150};
  engine::Vec3 pos;
  ASSERT_TRUE(e.FTryGetApproach(e.coll(), false, from, {1, 1}, pos));
  EXPECT_NEAR(pos.x, right.x, 1e-3);
  EXPECT_NEAR(pos.z, right.z, 1e-3);

  BlockAt(right);
  ASSERT_TRUE(e.FTryGetApproach(e.coll(), false, from, {1, 1}, pos));
  EXPECT_NEAR(pos.z, back.z, 1e-3);  // the player stands level with the crate: back before front

  BlockAt(back);
  BlockAt(front);
  BlockAt(left);
  // Even when it fails, the call fills in a position, so callers must go by the return value to
  // know whether the spot is free.
  EXPECT_FALSE(e.FTryGetApproach(e.coll(), false, from, {1, 1}, pos));
  EXPECT_NEAR(pos.x, right.x, 1e-3);  // the first blocked candidate
  // A door is approached from the front whatever side the walker comes from.
  EXPECT_FALSE(e.FTryGetApproach(nullptr, true, from, {1, 1}, pos));
}

TEST_F(ElementTest, IntersectionCountsOnlySolidCollidersAndNotTouchingEdges) {
  LoadArea(R"({"crate": {"asset": "barrel", "x": 400, "z": 100, "script": "deputy_quill"},
               "decal": {"asset": "barrel", "x": 600, "z": 100, "floordecal": 1}})");
  const engine::Bounds b = El("crate").coll()->bounds();
  EXPECT_TRUE(waa->FIsIntersecting(b.center, 1, 1));
  // The second and third arguments are half extents: a box centred 2 past the right edge with half
  // width 2 ends exactly on that edge, which does not count as an overlap.
  EXPECT_FALSE(waa->FIsIntersecting({b.max().x + 2, 0, b.center.z}, 2, 1));  // touching only
  EXPECT_FALSE(waa->FIsIntersecting({600, 0, 150}, 5, 5));                   // the decal has no collider
}

TEST_F(ElementTest, CreationScriptsRunOncePerBuildAfterEveryElementExists) {
  // The script must be known before the area loads, because oncreate runs it during loading.
  // INCFLAG is used so that a second run would show as 2.
  ModelManager::Instance().Parse(R"({"scripts": {"grow": {"start": [
      ["INCFLAG", "grown"], ["ADDFLAG", "saw_other,@element:other.x@"],
      ["CHANGEELEMENTPROPERTY", "grower,asset,barrel_broken"]]}}})",
                                 true);
  LoadArea(R"({"grower": {"asset": "barrel", "x": 100, "z": 50, "oncreate": "grow"},
               "other": {"asset": "barrel", "x": 321, "z": 50}})");
  MPlayer& p = MPlayer::instance();
  // The script also changes the asset of its own element, and the count of 1 shows that applying
  // this change did not start the script again.
  EXPECT_EQ(p.GetInt("grown"), 1);
  EXPECT_EQ(p.GetInt("saw_other"), 321);                // the later element already existed
  EXPECT_EQ(El("grower").visual()->name(), "barrel_broken");  // its record change applied at once
  waa->UpdateElements();
  EXPECT_EQ(p.GetInt("grown"), 1);  // an unchanged element is not rebuilt, so not re-created
}

}  // namespace
