// Interface parts the demo's screens place, met in play through the real start-up: the settings
// screens opened from the town (the game options' adaptive grid, the key-layout dropdown opened by
// a click, the change-keys list's scroll view and its waiting overlay that a click cancels, and
// the keys left to the screen a click opened), and the town itself (an option's controller glyph
// on the crate's page kicked with a pad in hand and on the deputy's page walked into by the keys,
// a fight's status count following the font mode, the notice board's hero notice once the dam is
// open).

#include "support/ScenarioFixture.h"
#include "app/input/GamepadGlyph.h"
#include "app/input/GlyphTextures.h"
#include "app/input/HotkeySprites.h"
#include "app/options/KeyInfo.h"
#include "app/options/KeyboardOptions.h"
#include "app/options/Options.h"
#include "app/options/RemapKeys.h"
#include "app/assets/PrefabLoader.h"
#include "data/player/MPlayer.h"
#include "engine/core/Template.h"
#include "engine/physics/BoxCollider.h"
#include "engine/ui/Button.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/EventSystem.h"
#include "engine/text/TextMesh.h"
#include "ui/FontSwitcher.h"
#include "ui/GulTextMesh.h"
#include "ui/TiledImage.h"
#include "ui/Widgets.h"
#include "ui/dialog/OptionButton.h"
#include "world/WaaServices.h"
#include "world/areas/Waa.h"
#include "world/elements/Element.h"
#include "world/player/PlayerController.h"

namespace scenario {
namespace {

namespace sdl = engine::SdlInputTesting;

class InterfaceParts : public GameScenario {
 protected:
  void SetUp() override {
    sdl::AllowBackgroundControllerInput();  // a headless window never has the focus
    GameScenario::SetUp();
  }
  void TearDown() override {
    pad.reset();
    GameScenario::TearDown();
  }
  void IntoTown() {
    NewCharacterToTheClassChoice();
    if (HasFatalFailure()) return;
    ChooseTheFirstClassIntoTown();
    Frames(30);
  }
  void GoTo(const std::string& waaid, engine::Vec3 pos) {
    WaaServices::Instance().TeleportWithPoint(waaid, pos, false);
    ASSERT_TRUE(RunUntil([&] { return InArea(waaid); }, 900)) << Where();
    Frames(30);
  }
  void ClickObject(engine::GameObject* go) {
    ASSERT_NE(go, nullptr);
    auto* rect = go->GetComponent<engine::RectTransform>();
    ASSERT_NE(rect, nullptr) << go->name();
    ClickRect(*rect);
  }
  // The object of the button of that name on the screen (the last one, as the screens hold one).
  static engine::GameObject* ButtonNamed(engine::Component& screen, const std::string& name) {
    engine::GameObject* found = nullptr;
    for (engine::Button* b : screen.GetComponentsInChildren<engine::Button>())
      if (b->gameObject().name() == name) found = &b->gameObject();
    return found;
  }
  template <typename T>
  T* Live() {
    return engine::SceneGraph::instance().FindObjectOfType<T>();
  }
  engine::GameObject* HeroNotice() {
    Element* board = El("notice_board");
    if (!board) return nullptr;
    for (engine::Transform* t : board->GetComponentsInChildren<engine::Transform>(true))
      if (t->gameObject().name() == "hero_notice") return &t->gameObject();
    return nullptr;
  }
  std::unique_ptr<sdl::VirtualController> pad;
};

TEST_F(InterfaceParts, TheSettingsScreensFromTown) {
  IntoTown();
  if (HasFatalFailure()) return;
  Key("Escape", 3);
  ASSERT_TRUE(RunUntil([&] { return Top() == "options"; }, 60)) << Stack();
  Frames(30);

  // The game options' toggles sit in a grid whose cells fit its width between a least and a most.
  Options* options = Live<Options>();
  ASSERT_NE(options, nullptr);
  auto* grid = options->dataDefinedToggleParent.get() ? options->dataDefinedToggleParent->GetComponent<AdaptiveGridLayoutGroup>() : nullptr;
  ASSERT_NE(grid, nullptr) << "the toggles' grid adapts its cells";
  EXPECT_TRUE(grid->gameObject().activeInHierarchy()) << "the game options show off the title";
  EXPECT_EQ(grid->cellSize(), (engine::Vec2{420, 50})) << "two columns of the widest cell fit 860 units";

  // The key layouts: a click on the dropdown opens its list over the screen.
  ClickObject(options->keyboardButton.get());
  ASSERT_TRUE(RunUntil([&] { return Top() == "keyboard_options"; }, 60)) << Stack();
  Frames(10);
  KeyboardOptions* keys = Live<KeyboardOptions>();
  ASSERT_NE(keys, nullptr);
  auto* layouts = dynamic_cast<GulDropdown*>(keys->keymapDropdown.get());
  ASSERT_NE(layouts, nullptr) << "the layout list is the game's dropdown";
  ASSERT_TRUE(layouts->gameObject().activeInHierarchy()) << "the demo names its key layouts";
  EXPECT_EQ(layouts->dropdown(), nullptr) << "closed";
  ClickObject(&layouts->gameObject());
  ASSERT_TRUE(layouts->isExpanded()) << "the click opened the list";
  engine::GameObject* list = layouts->dropdown();
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list, layouts->list());
  auto* listCanvas = list->GetComponent<engine::Canvas>();
  ASSERT_NE(listCanvas, nullptr);
  ASSERT_NE(listCanvas->rootCanvas(), nullptr);
  EXPECT_EQ(listCanvas->sortingLayerID, listCanvas->rootCanvas()->sortingLayerID) << "the list sorts with the interface";
  ASSERT_NE(layouts->blocker(), nullptr);
  EXPECT_EQ(layouts->blocker()->GetComponent<engine::Canvas>()->sortingLayerID, listCanvas->rootCanvas()->sortingLayerID);
  layouts->Hide();
  Frames(2);

  // Changing keys: the list scrolls by the game's own step, and a click beside the waiting
  // prompt stops waiting for a key, as its cancel button does.
  ClickObject(ButtonNamed(*keys, "remap"));
  ASSERT_TRUE(RunUntil([&] { return Top() == "remap_keys"; }, 60)) << Stack();
  Frames(10);
  RemapKeys* remapping = Live<RemapKeys>();
  ASSERT_NE(remapping, nullptr);
  auto* scroll = remapping->GetComponentInChildren<GulScrollRect>();
  ASSERT_NE(scroll, nullptr);
  EXPECT_EQ(scroll->scrollSensitivity, GulScrollRect::SCROLL_SENSITIVITY) << "whatever the template says (40)";
  KeyInfo* row = nullptr;
  for (const auto& ki : remapping->rows())
    if (ki.get() && ki->addMappingButton.get() && ki->addMappingButton->activeInHierarchy()) {
      row = ki.get();
      break;
    }
  ASSERT_NE(row, nullptr) << "a key with room for another code";
  ClickObject(row->addMappingButton.get());
  ASSERT_TRUE(remapping->isWaitingForBinding());
  ASSERT_TRUE(remapping->waitForBindingOverlay->activeSelf());
  ASSERT_NE(remapping->waitForBindingOverlay->GetComponent<ClickDetector>(), nullptr);
  Click({20, 20});  // the overlay's corner, far from its cancel button
  EXPECT_FALSE(remapping->isWaitingForBinding()) << "the click cancelled the wait";
  EXPECT_FALSE(remapping->waitForBindingOverlay->activeSelf());
  EXPECT_EQ(Top(), "remap_keys") << "and nothing else";
}

// A button clicked on a settings screen opens the next screen; the keys then belong to that
// screen alone, so Return there does not press the clicked button again under it.
TEST_F(InterfaceParts, AClickedSettingsButtonLeavesTheKeysToTheScreenItOpened) {
  NewGameWithoutTheClass();
  if (HasFatalFailure()) return;
  CloseDialogs();
  Frames(30);
  Key("Escape", 3);
  ASSERT_TRUE(RunUntil([&] { return Top() == "options"; }, 60)) << Stack();
  Frames(30);
  auto Count = [&](const std::string& name) {
    std::string stack = " " + Stack() + " ";
    int n = 0;
    for (size_t at = stack.find(" " + name + " "); at != std::string::npos; at = stack.find(" " + name + " ", at + 1)) ++n;
    return n;
  };

  Options* options = Live<Options>();
  ASSERT_NE(options, nullptr);
  ClickObject(options->keyboardButton.get());
  ASSERT_TRUE(RunUntil([&] { return Top() == "keyboard_options"; }, 60)) << Stack();
  EXPECT_EQ(engine::EventSystem::instance().currentSelectedGameObject(), nullptr)
      << "the clicked button is let go once another screen has the keys";
  Frames(10);
  Key("Return");
  Frames(10);
  EXPECT_EQ(Count("keyboard_options"), 1) << "one keyboard screen: " << Stack();

  // The same one screen further: the change-keys button clicked, then Return on its screen.
  KeyboardOptions* keys = Live<KeyboardOptions>();
  ASSERT_NE(keys, nullptr);
  if (engine::Dropdown* dd = keys->keymapDropdown.get()) dd->Hide();
  Frames(5);
  ClickObject(ButtonNamed(*keys, "remap"));
  ASSERT_TRUE(RunUntil([&] { return Top() == "remap_keys"; }, 60)) << Stack();
  Frames(10);
  Key("Return");
  Frames(10);
  EXPECT_EQ(Count("remap_keys"), 1) << "one change-keys screen: " << Stack();
  EXPECT_EQ(Count("keyboard_options"), 1) << Stack();

  // Closed again by its key, the screen below takes its keys back, and the button clicked on
  // it earlier is not pressed by Return either.
  Key("Escape");
  ASSERT_TRUE(RunUntil([&] { return Top() == "keyboard_options"; }, 60)) << Stack();
  Key("Escape");
  ASSERT_TRUE(RunUntil([&] { return Top() == "options"; }, 60)) << Stack();
  Frames(10);
  EXPECT_EQ(engine::EventSystem::instance().currentSelectedGameObject(), nullptr);
}

TEST_F(InterfaceParts, TheTownsGlyphsNoticeAndWorldTexts) {
  IntoTown();
  if (HasFatalFailure()) return;

  // The hero notice on the board shows only once the dam is open.
  ASSERT_NE(HeroNotice(), nullptr);
  EXPECT_FALSE(HeroNotice()->activeSelf()) << "the dam is still shut";

  // The crate's page, kicked with a controller in hand (walking on its pad makes it the one the
  // pictures are for): its option shows the pad's confirm button beside it.
  ASSERT_NE(HotkeySprites::instance(), nullptr) << "the main scene holds the hot-key pictures";
  ASSERT_NE(GlyphTextures::instance(), nullptr) << "and the glyph sets";
  auto FirstOption = [] {
    OptionButton* first = nullptr;
    engine::GameObject* ui = engine::GameObject::Find("UI");
    if (!ui) return first;
    for (OptionButton* b : ui->GetComponentsInChildren<OptionButton>())
      if (b->gamepadIndex() == 0) first = b;
    return first;
  };
  pad = std::make_unique<sdl::VirtualController>();
  ASSERT_TRUE(pad->attached());
  Frames(5);
  Element* crate = El("crate");
  ASSERT_TRUE(crate && crate->trigger());
  const float zCrate = std::min(crate->trigger()->bounds().center.z, 370.0f);
  auto PlayerZ = [] { return engine::SceneGraph::instance().FindObjectOfType<PlayerController>()->transform().position().z; };
  const char* toward = PlayerZ() > zCrate ? "dpdown" : "dpup";
  pad->SetButton(toward, true);
  RunUntil([&] { return DialogOpen() || std::abs(PlayerZ() - zCrate) <= 4; }, 300);
  pad->SetButton(toward, false);
  pad->SetButton("dpright", true);
  const bool kicks = RunUntil([&] { return DialogOpen(); }, 900);
  pad->SetButton("dpright", false);
  ASSERT_TRUE(kicks) << "walking into the crate on the pad";
  ASSERT_TRUE(GamepadGlyph::currentControllerGuid.has_value());
  EXPECT_EQ(*GamepadGlyph::currentControllerGuid, GlyphTextures::instance()->glyphTextures.front().guid)
      << "the gamepad's set";
  EXPECT_TRUE(MPlayer::instance().GetBool("hasgamepad"));
  ASSERT_TRUE(RunUntil([&] { return FirstOption() != nullptr; }, 600)) << "the deputy comes over and speaks";
  Frames(60);
  OptionButton* first = FirstOption();
  GamepadGlyph* glyph = first->hotkeyImage.get();
  ASSERT_NE(glyph, nullptr);
  EXPECT_EQ(glyph->spriteName(), "glyph_pad_a");
  ASSERT_NE(glyph->sprite(), nullptr);
  EXPECT_EQ(glyph->sprite()->name(), "glyph_pad_a");
  EXPECT_TRUE(glyph->gameObject().activeSelf()) << "the glyph shows beside the option";
  pad->SetButton("a", true);  // the pad's confirm button takes it
  Frames(3);
  pad->SetButton("a", false);
  ASSERT_TRUE(RunUntil([&] { return !DialogOpen(); }, 240)) << "the crate's page closes";
  Frames(30);

  // Back on the keyboard, the deputy's page: the same option glyph finds no keyboard picture
  // and hides; the option's digit shows instead.
  GoTo("cinder_flats", {900, 0, 120});
  if (HasFatalFailure()) return;
  engine::SdlInputTesting::PushKey("Right", true);
  const bool talks = RunUntil([&] { return DialogOpen(); }, 900);
  engine::SdlInputTesting::PushKey("Right", false);
  ASSERT_TRUE(talks) << "walking into the deputy";
  EXPECT_FALSE(GamepadGlyph::currentControllerGuid.has_value()) << "the keys took over";
  EXPECT_FALSE(MPlayer::instance().GetBool("hasgamepad"));
  Frames(120);
  first = FirstOption();
  ASSERT_NE(first, nullptr) << "an option the confirm key picks";
  glyph = first->hotkeyImage.get();
  ASSERT_NE(glyph, nullptr);
  EXPECT_EQ(glyph->spriteName(), "glyph_pad_a");
  EXPECT_EQ(glyph->sprite(), nullptr) << "no keyboard picture of that name";
  EXPECT_FALSE(glyph->gameObject().activeSelf()) << "the controller's glyph hides for the keyboard";
  pad->Detach();
  pad.reset();
  Frames(5);

  // A world text of the fights' status icons follows the font mode like the interface's texts.
  engine::TemplateHandle icon = PrefabLoader::Load("prefabs/ui/combat_status_icon");
  ASSERT_NE(icon, nullptr);
  engine::GameObject* shown = engine::Instantiate(*icon);
  ASSERT_NE(shown, nullptr);
  Frames(1);
  auto* count = shown->GetComponentInChildren<GulTextMesh>();
  ASSERT_NE(count, nullptr);
  ASSERT_NE(count->text(), nullptr);
  ASSERT_NE(FontSwitcher::instance, nullptr);
  EXPECT_EQ(count->text()->font(), FontSwitcher::instance->mainFont) << "the main font, not the template's";
  MPlayer::instance().bestFontMode(true);
  Frames(2);
  EXPECT_EQ(count->text()->font(), FontSwitcher::instance->arial) << "the player asked for the plainest font";
  MPlayer::instance().bestFontMode(false);
  engine::Destroy(shown);
  Frames(2);

  // Back in town after the dam is opened (the dam's script is another test's), the board carries
  // the hero notice.
  MPlayer::instance().SetInt("dam_opened", 1);
  WaaServices::Instance().TeleportWithPoint("cinder_store", {300, 0, 120}, false);
  ASSERT_TRUE(RunUntil([&] { return Top() == "gameplay" && AreaReady("cinder_store"); }, 900)) << Where();
  Frames(30);
  DialogServices::Instance().ForceUntrigger(DialogServices::Window::Main);  // Hattie's greeting
  Frames(10);
  GoTo("cinder_flats", {300, 0, 120});
  if (HasFatalFailure()) return;
  ASSERT_NE(HeroNotice(), nullptr);
  EXPECT_TRUE(HeroNotice()->activeSelf()) << "the hero's notice is pinned up";
}

}  // namespace
}  // namespace scenario
