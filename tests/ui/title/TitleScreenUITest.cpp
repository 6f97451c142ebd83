// Title navigation over the signs of an area and over a gallery's buttons: which signs are
// buttons, the cone search, the gallery's own neighbours, the fake shot on confirm, the selection
// kept per screen, the pause while another control-legend group is active, and the options and
// back buttons.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/AppStateFakes.h"
#include "app/input/KeyFixtures.h"
#include "combat/GameCombatServices.h"
#include "combat/shooting/Shootable.h"
#include "engine/core/ServiceSlot.h"
#include "engine/ui/Button.h"
#include "engine/ui/UIReflect.h"
#include "render/GameRenderServices.h"
#include "render/signs/SignSwing.h"
#include "ui/title/TitleScreenUI.h"

using namespace apptest;
using engine::GameObject;
using engine::KeyCode;
using engine::Vec2;
using engine::Vec3;

namespace {

// An area that is loaded (or loading) on an object of the test's.
class AreaWaa final : public WaaServices {
 public:
  // Null stands for no area at all: FExists is then false and the id is empty. With an object the
  // id is title_screen.
  GameObject* area = nullptr;
  // Independent of area, so a test can have the area's object present while it still counts as
  // loading.
  bool loading = false;
  bool FExists() override { return area != nullptr; }
  GameObject* AreaObject() override { return area; }
  bool FIsLoadingOrGoingToLoad() override { return loading; }
  bool FHidePlayer() override { return false; }
  std::string Waaid() override { return area ? "title_screen" : ""; }
  WaaRequest WaareqTeleport() override { return {}; }
  void SetWaareqTeleport(const WaaRequest&) override {}
  void FadeUINextTeleport() override {}
  void TeleportWithPoint(const std::string&, const Vec3&, bool) override {}
  std::optional<Vec3> PlayerPosition() override { return std::nullopt; }
  std::string MixerSnapshot() override { return {}; }
  void TeleportToSavedWaa(const std::string&) override {}
  void UpdateElementsAfterScript() override {}
  bool FIsWorldPointerDragging() override { return false; }
  Vec2 WorldPointerPosition() override { return {0, 0}; }
};

// A gallery whose buttons and neighbours the test lays out.
class GalleryCreator final : public CreatorServices {
 public:
  // Also decides whether a gallery is found: an empty list means there is none, and going back
  // from creation then takes the other path.
  std::vector<MenuButton> buttons;
  // Going back is only counted here; the creation state stays on the stack until the test pops it.
  int goBacks = 0;
  bool FFindGallery(GameObject*) override { return !buttons.empty(); }
  void ActivateGallery() override {}
  int SubscribeGalleryFinished(std::function<void(bool)>) override { return 0; }
  void UnsubscribeGalleryFinished(int) override {}
  Character GalleryCharacter() override { return {}; }
  std::vector<MenuButton> GalleryMenuButtons() override { return buttons; }
  void GalleryGoBack() override { ++goBacks; }
  int SubscribeShootAnything(std::function<void(const Vec3&)>) override { return 0; }
  void UnsubscribeShootAnything(int) override {}
};

// A test lays out signs under the fake area or buttons in the fake gallery, puts a named state on
// top, builds the title screen and runs a frame so that it picks its state and buttons. Key taps
// then move the selection, and the results show in selection(), in hits for signs and in click
// counters for gallery buttons. The name of the top state decides whether the signs or the gallery
// are in use.
class TitleScreenUITest : public AppFixture {
 protected:
  void SetUp() override {
    AppFixture::SetUp();
    engine::RegisterUIComponents();
    WaaServices::Set(&waa);
    CreatorServices::Set(&gallery);
    UseTestMapping({{Key::UI_Up, KeyCode::UpArrow}, {Key::UI_Down, KeyCode::DownArrow}, {Key::UI_Left, KeyCode::LeftArrow},
                    {Key::UI_Right, KeyCode::RightArrow}, {Key::UI_Confirm, KeyCode::Return},
                    {Key::Menus_CloseMenu, KeyCode::Escape}});
    MakeMain();
    waa.area = GameObject::Create("area");
    // The hit event is shared by all signs and outlives a test, so earlier subscribers are dropped
    // before this test's recorder is added.
    SignSwing::onHit().Clear();
    hitToken = SignSwing::onHit().Subscribe([this](const std::string& n) { hits.push_back(n); });
  }
  void TearDown() override {
    // The mapping is global; without this reset the test keys would carry over into later tests.
    KeyMapping::current = KeyMapping{};
    WaaServices::Set(nullptr);
    AppFixture::TearDown();
    CreatorServices::Set(nullptr);
  }
  // A sign in the area at a world position; its shape makes it a button.
  SignSwing& Sign(const std::string& name, Vec3 pos) {
    GameObject* go = GameObject::Create(name, &waa.area->transform());
    go->transform().SetLocalPosition(pos);
    go->AddComponent<Shootable>();
    auto* sign = go->AddComponent<SignSwing>();
    // The object's name and uiName are the same, so a test can compare hits with the name it gave
    // here.
    sign->uiName = name;
    return *sign;
  }
  // Adds no signs and runs no frame: a test that reads the state or the buttons calls Frames
  // first.
  TitleScreenUI& Title() {
    GameObject* go = GameObject::Create("title_screen");
    GameObject* label = GameObject::Create("label", &go->transform());
    auto* track = label->AddComponent<TrackWorldTransform>();
    auto* ui = go->AddComponent<TitleScreenUI>();
    ui->selectButtonLabel = track;
    return *ui;
  }
  // Empties the stack first, so the named state is the only one on it.
  void Top(const std::string& name) {
    sm().PopAll();
    sm().Push(std::make_shared<CountingState>(name));
  }
  // One frame with the key down and one with it up, so that a second tap of the same key counts as
  // a fresh press.
  void Tap(KeyCode code) {
    fake->Hold(code);
    Frames();
    fake->Release(code);
    Frames();
  }
  // Looks the sign up in the screen's own list, so tests need not assume its order. Gives -1 for a
  // sign that is not a button.
  int IndexOf(TitleScreenUI& ui, const SignSwing& s) {
    auto b = ui.buttons();
    for (size_t i = 0; i < b.size(); ++i)
      if (b[i] == &s.transform()) return static_cast<int>(i);
    return -1;
  }

  AreaWaa waa;
  GalleryCreator gallery;
  // The title finds its signs and fakes their shots through the game's own services.
  GameRenderServices render;
  GameCombatServices combat;
  // Members are destroyed in reverse order, so the scopes, which point at render and combat, go
  // before the services themselves.
  engine::ServiceScope<RenderServices> renderScope{&render};
  engine::ServiceScope<CombatServices> combatScope{&combat};
  std::vector<std::string> hits;
  int hitToken = 0;
};

TEST_F(TitleScreenUITest, TheConeSearchPrefersAlignedNearButtonsAndTheLeftOneOfATie) {
  // Two signs stand in a column at x 100; the lower pair lies 60 units to either side of it, at
  // nearly the same height.
  SignSwing& top = Sign("top", {100, 300, 0});
  SignSwing& mid = Sign("mid", {100, 200, 0});
  SignSwing& lowRight = Sign("low_right", {160, 100, 0});  // listed before its left twin
  SignSwing& lowLeft = Sign("low_left", {40, 104, 0});
  Top("title_waa");
  TitleScreenUI& ui = Title();
  Frames();
  ASSERT_EQ(ui.state(), TitleScreenUI::State::Title);
  ASSERT_EQ(ui.buttons().size(), 4u);
  struct Case {
    const char* what;
    SignSwing* from;
    Vec2 d;
    SignSwing* to;  // none: no button qualifies
  };
  // Directions have y up, so {0, -1} is down. From the middle sign at (100, 200) the lower pair
  // lies 100 and 96 units down and 60 to the side, about 116.6 and 113.2 away in a straight line.
  // That is close enough to count as a tie, which the left one wins although it is listed later.
  const Case cases[] = {
      {"down from the top: the aligned one below", &top, {0, -1}, &mid},
      {"down from the middle: two within 10 units, the left wins", &mid, {0, -1}, &lowLeft},
      {"down from the bottom: nothing", &lowLeft, {0, -1}, nullptr},
      {"right along the bottom row", &lowLeft, {1, 0}, &lowRight},
      {"left along the bottom row", &lowRight, {-1, 0}, &lowLeft},
      {"up from the bottom right: the middle, nearer than the top", &lowRight, {0, 1}, &mid},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    int expected = k.to ? IndexOf(ui, *k.to) : -1;
    EXPECT_EQ(ui.IxfmBestInDirection(IndexOf(ui, *k.from), k.d), expected);
  }
  // Index -1 means no selection, so there is no position to search from.
  EXPECT_EQ(ui.IxfmBestInDirection(-1, {0, -1}), 0) << "without a selection the first button";
}

TEST_F(TitleScreenUITest, OnlyActiveNamedSignsWithAShapeOrAPictureAreButtons) {
  SignSwing& shaped = Sign("shaped", {0, 300, 0});
  SignSwing& sub = Sign("sub", {0, -50, 0});
  sub.transform().SetParent(&shaped.transform(), false);
  struct Case {
    const char* what;
    bool fButton;
    // A plain function pointer, so the case lambdas cannot capture anything. Each starts from a
    // sign that would qualify and takes away one requirement, so a failure points at that
    // requirement.
    void (*make)(SignSwing&);
  };
  const Case cases[] = {
      {"a sign without a name", false, [](SignSwing& s) { s.uiName.reset(); }},
      {"a sign with an empty name", false, [](SignSwing& s) { s.uiName = ""; }},
      {"an inactive sign", false, [](SignSwing& s) { s.gameObject().SetActive(false); }},
      {"a named sign without a shape or a picture", false,
       [](SignSwing& s) { engine::Destroy(s.GetComponent<Shootable>()); }},
  };
  std::vector<SignSwing*> others;
  for (const Case& k : cases) {
    SignSwing& s = Sign(k.what, {0, 100.0f * static_cast<float>(others.size()), 0});
    k.make(s);
    others.push_back(&s);
  }
  Top("title_waa");
  TitleScreenUI& ui = Title();
  Frames();
  // Comparing the whole list checks three things at once: both expected signs are in it, the
  // parent comes before its child, and none of the altered signs got in.
  EXPECT_EQ(ui.buttons(), (std::vector<engine::Transform*>{&shaped.transform(), &sub.transform()}))
      << "a named sub-sign is a button of its own";
}

TEST_F(TitleScreenUITest, KeysMoveTheSelectionAndConfirmShootsTheSelectedSign) {
  Sign("new_game", {0, 300, 0});
  SignSwing& load = Sign("load", {0, 200, 0});
  Top("title_waa");
  TitleScreenUI& ui = Title();
  Frames();
  EXPECT_EQ(ui.selection(), 0);
  Tap(KeyCode::DownArrow);
  EXPECT_EQ(ui.selection(), IndexOf(ui, load));
  Tap(KeyCode::DownArrow);
  EXPECT_EQ(ui.selection(), IndexOf(ui, load)) << "nothing further down: the selection stays";
  EXPECT_EQ(ui.selectButtonLabel->targetTransform.get(), &load.gameObject()) << "the label follows the selection";
  Tap(KeyCode::Return);
  // The whole list is compared, so a second shot from the same press would fail here too.
  EXPECT_EQ(hits, std::vector<std::string>{"load"});
  EXPECT_FALSE(ui.isActingOnGamepadPress) << "only while the press is acted on";
}

TEST_F(TitleScreenUITest, NoKeysWhileTheAreaLoadsOrAnotherLegendGroupIsActive) {
  Sign("new_game", {0, 300, 0});
  Sign("load", {0, 200, 0});
  Top("title_waa");
  TitleScreenUI& ui = Title();
  // Set before the first frame, so the screen starts out idle and has not yet taken any keys.
  waa.loading = true;
  Frames();
  EXPECT_EQ(ui.state(), TitleScreenUI::State::Idle);
  Tap(KeyCode::DownArrow);
  EXPECT_EQ(ui.selection(), 0);
  waa.loading = false;
  // One frame takes the screen out of idle, so that from here on only the legend group can hold
  // the keys back.
  Frames();
  int group = ControlLegend::NGroupPush();  // an overlay such as the options opened its own group
  Tap(KeyCode::DownArrow);
  EXPECT_EQ(ui.selection(), 0);
  ControlLegend::NGroupPop(group);
  // The same key now moves the selection, which shows that a button was there to reach in the two
  // blocked attempts.
  Tap(KeyCode::DownArrow);
  EXPECT_EQ(ui.selection(), 1);
}

TEST_F(TitleScreenUITest, GalleryButtonsUseTheirOwnNeighboursAndAutoNavigation) {
  Sign("new_game", {0, 300, 0});
  // A second sign lets the title's selection leave index 0, where creation starts, so the two
  // remembered selections can be told apart at the end.
  SignSwing& quit = Sign("quit", {0, 200, 0});
  // Three gallery buttons in a row; the middle one has no right neighbour although one lies there.
  std::vector<engine::Transform*> b;
  std::vector<int> clicks(3, 0);
  for (int i = 0; i < 3; ++i) {
    GameObject* go = GameObject::Create("gallery_" + std::to_string(i), &waa.area->transform());
    // The buttons stand at x 0, 100 and 200, so a search by position would find the third one to
    // the right of the second.
    go->transform().SetLocalPosition({100.0f * i, 0, 0});
    go->AddComponent<engine::Button>()->onClick.Subscribe([&clicks, i] { ++clicks[i]; });
    b.push_back(&go->transform());
  }
  // In each entry the first item is the button itself, the third its right neighbour, the fifth
  // its left one and the last the button selected after a click. The first button thus leads right
  // to the second, but a click on it selects the third.
  gallery.buttons = {{b[0], nullptr, b[1], nullptr, nullptr, b[2]}, {b[1], nullptr, nullptr, nullptr, b[0], nullptr},
                     {b[2], nullptr, nullptr, nullptr, b[1], nullptr}};
  Top("title_waa");
  TitleScreenUI& ui = Title();
  Frames();
  Tap(KeyCode::DownArrow);
  ASSERT_EQ(ui.selection(), IndexOf(ui, quit));

  // Creation goes over the title without a control-legend group of its own.
  sm().Push(std::make_shared<CountingState>("create_character_waa", GameStateFlags::AllowDebugOverlay));
  Frames();
  ASSERT_EQ(ui.state(), TitleScreenUI::State::CharacterCreation);
  EXPECT_EQ(ui.buttons(), b);
  EXPECT_EQ(ui.selection(), 0);
  Tap(KeyCode::RightArrow);
  EXPECT_EQ(ui.selection(), 1);
  Tap(KeyCode::RightArrow);
  EXPECT_EQ(ui.selection(), 1) << "no right neighbour: the button to the right is not taken";
  // Back from the second button to the first, the only one with an auto neighbour, before
  // confirming.
  Tap(KeyCode::LeftArrow);
  Tap(KeyCode::Return);
  EXPECT_EQ(clicks, (std::vector<int>{1, 0, 0}));
  EXPECT_EQ(ui.selection(), 2) << "its auto neighbour is selected in the same frame";
  // With a gallery present, the close key is passed to it as a step back.
  Tap(KeyCode::Escape);
  EXPECT_EQ(gallery.goBacks, 1);

  // Popped by hand, because the fake gallery only counts the step back.
  sm().Pop("create_character_waa");
  Frames();
  EXPECT_EQ(ui.selection(), IndexOf(ui, quit)) << "the title remembers its selection";
}

TEST_F(TitleScreenUITest, OptionsOpensAndClosesAndBackLeavesCreation) {
  Top("title_waa");
  TitleScreenUI& ui = Title();
  ui.Options();
  EXPECT_EQ(Names(), (std::vector<std::string>{"title_waa", "options"}));
  // The same call closes the options when they are already open. The stack changes at once, so no
  // frame is needed between the calls.
  ui.Options();
  EXPECT_EQ(Names(), (std::vector<std::string>{"title_waa"}));

  ui.OnBack();
  EXPECT_EQ(Names(), (std::vector<std::string>{"title_waa"})) << "back does nothing outside creation";
  // The gallery has no buttons in this test and so is not found, which leaves it to OnBack to pop
  // the creation state.
  sm().Push(std::make_shared<CountingState>("create_character_waa"));
  ui.OnBack();
  EXPECT_EQ(Names(), (std::vector<std::string>{"title_waa"})) << "without a gallery the creation state pops";
}

}  // namespace
