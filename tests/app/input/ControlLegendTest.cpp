// Control legends and glyphs: the group stack, legend visibility by controller, group and enable
// flag, the choice of glyph set for a controller, glyph pictures and the hot-key pictures.

#include <gtest/gtest.h>

#include "app/input/ControlComponents.h"
#include "app/Gulchward.h"
#include "app/input/ControlLegend.h"
#include "app/input/ControlLegendGroup.h"
#include "app/input/GamepadGlyph.h"
#include "app/input/GlyphTextures.h"
#include "app/input/HotkeySprites.h"
#include "app/input/SimulateKeyButton.h"
#include "engine/Log.h"
#include "engine/core/GameObject.h"
#include "engine/core/SceneGraph.h"
#include "engine/core/Template.h"
#include "engine/input/FakeInputDevice.h"
#include "engine/input/Input.h"
#include "engine/render/RenderReflect.h"
#include "engine/render/Sprite.h"

using engine::GameObject;

namespace {

// Builds a white one-pixel sprite in memory, so the tests need no image files. The name goes on
// the sprite itself because glyph look-ups match sprites by name. Each call makes a new object:
// two sprites named "a" are equal by name but differ as pointers, and the glyph tests rely on
// that.
std::shared_ptr<engine::Sprite> MakeSprite(const std::string& name) {
  auto tex = engine::Texture::FromPixels(1, 1, {engine::Pixel{255, 255, 255, 255}}, name);
  auto sprite = engine::Sprite::Create(tex, engine::Rect{0, 0, 1, 1}, engine::Vec2{0.5f, 0.5f}, 100);
  sprite->setName(name);
  return sprite;
}

// Makes a component on an inactive object, lets the caller set its fields, then activates it.
template <typename T, typename F>
T* Make(const std::string& name, F setup, engine::Transform* parent = nullptr) {
  GameObject* go = GameObject::Create(name, parent);
  // The object must be inactive before AddComponent. On an active object the component could come
  // alive before setup has run and act on default fields, such as an empty sprite list or
  // showForKeyboardOnly still unset.
  go->SetActive(false);
  T* c = go->AddComponent<T>();
  setup(*c);
  go->SetActive(true);
  return c;
}

// The new legend joins the group that is active when it is made, so the pushes a test does before
// this call decide its group.
ControlLegend* Legend(bool keyboardOnly = false) {
  return Make<ControlLegend>("legend", [&](ControlLegend& l) { l.showForKeyboardOnly = keyboardOnly; });
}

// Reads the object's own flag, since a legend hides by switching its own object off. A hidden
// parent would not show up here.
bool Shown(ControlLegend* l) { return l->gameObject().activeSelf(); }

class ControlLegendTest : public ::testing::Test {
 protected:
  // An identifier that is set counts as a controller, whatever its text, so no input device is
  // needed. Going through SetGlyphGuid rather than the field also lets existing legends react.
  static void ControllerPresent() { GamepadGlyph::SetGlyphGuid(std::string("pad")); }
};

}  // namespace

TEST_F(ControlLegendTest, GroupIdsAndPopsInAnyOrder) {
  // Zero means that no group is on the stack. The literal ids in these tests need an empty stack
  // and a restarted id counter at the start of the test.
  EXPECT_EQ(ControlLegend::activeGroup(), 0);
  EXPECT_EQ(ControlLegend::NGroupPush(), 1);
  EXPECT_EQ(ControlLegend::NGroupPush(), 2);

  // A refresh would hide this legend: it is keyboard-only and a controller is now present.
  ControlLegend* legend = Legend(/*keyboardOnly=*/true);
  // With no controller the keyboard-only legend is visible. This must hold first, or the later
  // hide would prove nothing.
  ASSERT_TRUE(Shown(legend));
  // Writing the field directly skips the refresh that SetGlyphGuid brings. The legend is now out
  // of date, so its visibility tells whether a pop refreshed it.
  GamepadGlyph::currentControllerGuid = "pad";  // changed behind the legends' back

  // NGroupPop returns the group that is active afterwards. Taking 1 from below the top turns the
  // stack 1, 2 into just 2, so 2 stays active.
  EXPECT_EQ(ControlLegend::NGroupPop(1), 2);  // the active group did not change: no refresh
  EXPECT_TRUE(Shown(legend));
  EXPECT_EQ(ControlLegend::NGroupPop(7), 2);  // not on the stack
  EXPECT_EQ(ControlLegend::NGroupPop(2), 0);  // the active group changed: every legend refreshed
  EXPECT_FALSE(Shown(legend));
  EXPECT_EQ(ControlLegend::NGroupPush(), 3);  // ids are never reused
}

TEST_F(ControlLegendTest, LegendHidesWhileAnotherGroupOwnsTheInput) {
  ControllerPresent();
  // Two pushes give ids 1 and 2, so the check on group() shows that the legend takes the top group
  // and not the first one.
  ControlLegend::NGroupPush();
  ControlLegend::NGroupPush();
  ControlLegend* legend = Legend();
  EXPECT_EQ(legend->group(), 2);
  EXPECT_TRUE(Shown(legend));
  // Group 3 is now on top and the legend belongs to 2, so it hides during the push itself. Popping
  // 3 makes 2 active again and brings it back, without any explicit update.
  int g3 = ControlLegend::NGroupPush();
  EXPECT_FALSE(Shown(legend));
  ControlLegend::NGroupPop(g3);
  EXPECT_TRUE(Shown(legend));
}

TEST_F(ControlLegendTest, VisibilityRules) {
  struct Case {
    const char* what;
    bool controller, keyboardOnly, enableSelf, shown;
  };
  // The order of the rows matters. ControllerPresent sets a static identifier that the loop never
  // clears, so the rows without a controller have to come before those with one.
  const Case cases[] = {
      {"keyboard legend without controller, even disabled", false, true, false, true},
      {"controller legend without controller", false, false, true, false},
      {"keyboard legend with controller", true, true, true, false},
      {"controller legend with controller", true, false, true, true},
      {"disabled controller legend with controller", true, false, false, false},
  };
  for (const Case& c : cases) {
    if (c.controller) ControllerPresent();
    // The pushes make a non-zero group active, so a legend moved to group 0 is tested against a
    // group that is not its own. Groups pile up from row to row, which does no harm because no row
    // checks an id.
    ControlLegend::NGroupPush();
    ControlLegend::NGroupPush();
    ControlLegend* legend = Legend(c.keyboardOnly);
    legend->SetGroup(0);  // a legend without group ignores the active group
    // In the first row this passes false and the legend must still show: the flag counts for
    // controller legends but does not hide a keyboard legend while no controller is present.
    legend->SetEnableSelf(c.enableSelf);
    EXPECT_EQ(Shown(legend), c.shown) << c.what;
  }
}

TEST_F(ControlLegendTest, LegendOfGroupZeroShowsWhateverGroupIsActive) {
  ControllerPresent();
  // Made before any push, so it gets group 0. The push below makes group 1 active, and a legend of
  // group 0 stays visible all the same.
  ControlLegend* legend = Legend();
  EXPECT_EQ(legend->group(), 0);
  ControlLegend::NGroupPush();
  EXPECT_TRUE(Shown(legend));
  legend->SetEnableSelf(false);
  EXPECT_FALSE(Shown(legend));
}

TEST_F(ControlLegendTest, LegendTakesTheGroupOfItsAncestorGroup) {
  ControllerPresent();
  ControlLegend::NGroupPush();
  // The marker records the group active at its creation, 1, and keeps it when group 2 is pushed
  // afterwards.
  auto* marker = Make<ControlLegendGroup>("group", [](ControlLegendGroup&) {});
  EXPECT_EQ(marker->group, 1);
  ControlLegend::NGroupPush();
  ControlLegend* legend = Legend();
  EXPECT_EQ(legend->group(), 2);
  // Until now the legend has no marker above it and uses 2, the group it was made in. Moving it
  // below the marker changes the answer to 1 at once, so the hierarchy is consulted after creation
  // too.
  legend->transform().SetParent(&marker->transform());
  EXPECT_EQ(legend->group(), 1);
  EXPECT_FALSE(Shown(legend));  // group 2 owns the input
}

TEST_F(ControlLegendTest, DestroyedLegendsAreSkipped) {
  ControllerPresent();
  ControlLegend* a = Legend();
  ControlLegend* b = Legend();
  engine::Destroy(&a->gameObject());
  // Destroy alone leaves the removal pending; the flush completes it. From here on the pointer a
  // must not be used.
  engine::SceneGraph::instance().FlushDestroyed();
  // The push changes the active group from 0 to 1 and so refreshes the legends, and ForceUpdateAll
  // walks them once more. Both must pass over the destroyed one and still reach b, which has group
  // 0 and stays visible.
  ControlLegend::NGroupPush();
  ControlLegend::ForceUpdateAll();
  EXPECT_TRUE(Shown(b));
}

namespace {
class GlyphTest : public ControlLegendTest {
 protected:
  void SetUp() override {
    ControlLegendTest::SetUp();
    fake = &engine::FakeInputDevice::Install();
  }
  // Fills the sets during setup, before the component becomes active. Every set has its own sprite
  // named "a", while "b" exists only in the second layout's set, so that a look-up of "b"
  // elsewhere must fail.
  GlyphTextures* Sets() {
    return Make<GlyphTextures>("glyphs", [this](GlyphTextures& gt) {
      gt.glyphTextures = {
          {"keyboard", "", nullptr, {keyboardA}},
          {"generic", "layout-generic", nullptr, {genericA}},
          {"second", "layout-second", nullptr, {secondA, MakeSprite("b")}},
      };
    });
  }
  std::optional<std::string> GuidFor(int id) {
    // Input has to update first so that controllers just added to the fake device are known when
    // SetController looks up the id. The result is the shared static identifier, which keeps its
    // earlier value if SetController leaves it alone.
    engine::Input::instance().Update();
    GlyphTextures::SetController(id);
    return GamepadGlyph::currentControllerGuid;
  }
  engine::FakeInputDevice* fake = nullptr;
  // Same name, three objects: comparing pointers shows which set a glyph took its sprite from.
  std::shared_ptr<engine::Sprite> keyboardA = MakeSprite("a"), genericA = MakeSprite("a"), secondA = MakeSprite("a");
};
}  // namespace

TEST_F(GlyphTest, SetForAController) {
  Sets();
  // Neither "hw-unknown" nor "layout-first" has a set, so the search goes on to "layout-second".
  // Controller 3 has sets for both its hardware identifier and its layout, which is what tests
  // their precedence.
  fake->AddController(1, "hw-unknown", {"layout-first", "layout-second"});
  fake->AddController(2, "hw-unknown", {"layout-none"});
  fake->AddController(3, "layout-generic", {"layout-second"});
  // The identifier matches a set, yet the result must be none, because the joystick check comes
  // before any matching.
  fake->AddController(4, "layout-second", {}, /*joystick=*/false);
  EXPECT_EQ(GuidFor(1), "layout-second");   // the first layout with a set
  EXPECT_EQ(GuidFor(2), "");                // nothing matches: the first set
  EXPECT_EQ(GuidFor(3), "layout-generic");  // the hardware identifier comes first
  EXPECT_EQ(GuidFor(4), std::nullopt);      // not a joystick
  EXPECT_EQ(GuidFor(-1), std::nullopt);     // no controller
}

TEST_F(GlyphTest, WithoutSetsTheIdentifierStays) {
  GamepadGlyph::SetGlyphGuid(std::string("kept"));
  // The identifier would match one of the usual sets, but here there is first no GlyphTextures
  // object and then one with an empty list. In both cases SetController must leave "kept" in
  // place.
  fake->AddController(1, "layout-generic");
  EXPECT_EQ(GuidFor(1), "kept");
  Make<GlyphTextures>("empty", [](GlyphTextures&) {});
  EXPECT_EQ(GuidFor(1), "kept");
}

TEST_F(GlyphTest, GlyphShowsTheCurrentSetsSpriteOfItsName) {
  Sets();
  auto* glyph = Make<GamepadGlyph>("glyph", [](GamepadGlyph&) {});
  EXPECT_FALSE(glyph->haveSpriteInfo());
  // Only the name of this sprite matters. The glyph then shows keyboardA, a different object of
  // the same name from the current set, and later changes of set need no new SetSprite call.
  glyph->SetSprite(MakeSprite("a"));
  EXPECT_EQ(glyph->spriteName(), "a");
  EXPECT_EQ(glyph->sprite(), keyboardA);  // none reads as the empty identifier
  GamepadGlyph::SetGlyphGuid(std::string("layout-second"));
  EXPECT_EQ(glyph->sprite(), secondA);
  GamepadGlyph::SetGlyphGuid(std::string("no-such-set"));
  EXPECT_EQ(glyph->sprite(), nullptr);

  // A glyph made from a template remembers its sprite's name at creation.
  auto* made = Make<GamepadGlyph>("made", [this](GamepadGlyph& g) { g.editorSprite = genericA; });
  // The current identifier is still "no-such-set", so there is nothing to show yet, even though
  // editorSprite itself was given.
  EXPECT_EQ(made->sprite(), nullptr);
  GamepadGlyph::SetGlyphGuid(std::string("layout-generic"));
  EXPECT_EQ(made->sprite(), genericA);
  EXPECT_EQ(glyph->sprite(), genericA);
  EXPECT_EQ(GlyphTextures::SprFind(std::string("layout-generic"), "b"), nullptr);
}

TEST_F(ControlLegendTest, HotkeySpritesByIndex) {
  // No holder exists yet, so the look-up must cope with that and return null.
  EXPECT_EQ(HotkeySprites::SpriteForIndex(0, false), nullptr);
  auto d0 = MakeSprite("d0"), d1 = MakeSprite("d1"), dd = MakeSprite("dd"), p0 = MakeSprite("p0"), pd = MakeSprite("pd");
  Make<HotkeySprites>("first", [](HotkeySprites&) {});
  std::vector<std::string> errors;
  // Collects error lines only. The lambda refers to a local vector, so the old sink has to be put
  // back before this test ends.
  auto old = engine::Log::SetSink([&](engine::LogLevel level, std::string_view text) {
    if (level == engine::LogLevel::Error) errors.emplace_back(text);
  });
  Make<HotkeySprites>("second", [&](HotkeySprites& h) {
    h.dialogSprites = {d0, d1};
    h.dialogDefaultSprite = dd;
    h.popupSprites = {p0};
    h.popupDefaultSprite = pd;
  });
  engine::Log::SetSink(old);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0], "More than one HotkeySprites object exists. second is replacing first");

  // Two dialog sprites make indexes 0 and 1 valid; 2 and -1 fall back to dd. The popup list has
  // one sprite, so index 1 already gives pd.
  const std::tuple<int, bool, std::shared_ptr<engine::Sprite>> cases[] = {
      {0, false, d0}, {1, false, d1}, {2, false, dd}, {-1, false, dd}, {0, true, p0}, {1, true, pd}, {-1, true, pd},
  };
  for (const auto& [i, popup, expected] : cases) EXPECT_EQ(HotkeySprites::SpriteForIndex(i, popup), expected) << i;
}

TEST_F(ControlLegendTest, TemplatesPlaceLegendsAndGlyphSets) {
  RegisterControlComponents();
  auto tmpl = engine::Template::Parse(R"({
    "name": "hints",
    "components": [{"type": "GlyphTextures", "glyphTextures": [{"name": "kb", "guid": ""}, {"name": "pad", "guid": "g1", "sprites": ["a", "gone"]}]}],
    "children": [
      {"name": "kb", "components": [{"type": "ControlLegend", "showForKeyboardOnly": true}]},
      {"name": "pad", "components": [{"type": "ControlLegend", "enableSelf": false}]},
      {"name": "key", "components": [{"type": "SimulateKeyButton", "hotkey": 9}]},
      {"name": "glyph", "components": [{"type": "GamepadGlyph", "sprite": "a"}]},
      {"name": "hotkeys", "components": [{"type": "HotkeySprites", "dialogDefaultSprite": "a", "popupSprites": ["gone", "a"]}]}
    ]})", "hints");
  auto spriteA = MakeSprite("a");
  // Set after parsing but before instantiating: the names in the template are not turned into
  // sprites until after Parse. The lambda refers to the local spriteA, so the resolver is cleared
  // at the end.
  engine::SpriteAssets::SetResolver([&](const std::string& name) { return name == "a" ? spriteA : nullptr; });
  ASSERT_NE(tmpl, nullptr);
  GameObject* root = engine::Instantiate(*tmpl);
  ASSERT_NE(root, nullptr);
  ASSERT_NE(GlyphTextures::instance(), nullptr);
  ASSERT_EQ(GlyphTextures::instance()->glyphTextures.size(), 2u);
  EXPECT_EQ(GlyphTextures::instance()->glyphTextures[1].guid, "g1");
  // Passing true includes inactive objects. The "pad" legend is hidden by now and would otherwise
  // be missing from the list.
  auto legends = root->GetComponentsInChildren<ControlLegend>(true);
  ASSERT_EQ(legends.size(), 2u);
  EXPECT_TRUE(legends[0]->showForKeyboardOnly);
  EXPECT_TRUE(Shown(legends[0]));
  EXPECT_FALSE(legends[1]->enableSelf());
  auto* button = root->GetComponentInChildren<SimulateKeyButton>(true);
  ASSERT_NE(button, nullptr);
  // The number 9 in the template is read as a Key value and must stay equal to Menus_Map;
  // renumbering the enum would change what such templates mean.
  EXPECT_EQ(button->hotkey, Key::Menus_Map);
  button->OnClick();  // no main component yet: nothing happens
  auto* glyph = root->GetComponentInChildren<GamepadGlyph>(true);
  ASSERT_NE(glyph, nullptr);
  EXPECT_EQ(glyph->spriteName(), "a");
  EXPECT_EQ(HotkeySprites::SpriteForIndex(3, false), spriteA);
  // Sprites named in the file: a name without a sprite keeps its place as none, with a warning.
  EXPECT_EQ(GlyphTextures::SprFind(std::string("g1"), "a"), spriteA);
  EXPECT_EQ(GlyphTextures::instance()->glyphTextures[1].sprites.size(), 2u);
  // "gone" keeps slot 0 as a null sprite, so "a" stays at index 1. Dropping the missing name would
  // shift every later hot key by one.
  EXPECT_EQ(HotkeySprites::SpriteForIndex(0, true), nullptr);
  EXPECT_EQ(HotkeySprites::SpriteForIndex(1, true), spriteA);
  EXPECT_EQ(HotkeySprites::SpriteForIndex(2, true), nullptr) << "no popup default";
  // A copy of the live holders keeps the loaded sprites.
  GameObject* copy = engine::Instantiate(*root);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(GlyphTextures::instance()->glyphTextures[1].sprites.size(), 2u);
  EXPECT_EQ(GlyphTextures::SprFind(std::string("g1"), "a"), spriteA);
  EXPECT_EQ(HotkeySprites::SpriteForIndex(1, true), spriteA);
  engine::SpriteAssets::SetResolver(nullptr);
}
