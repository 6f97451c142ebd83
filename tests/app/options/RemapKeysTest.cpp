// The key remapping screen: the working copy and its " - Custom" name, binding by a key press
// (reserved keys refused, Escape cancelling), removing codes, conflicts within a key category,
// saving, discarding, and the grouping of the rows.

#include <gtest/gtest.h>

#include "app/AppStateFakes.h"
#include "app/FixturePacks.h"
#include "app/options/KeyboardOptions.h"
#include "app/options/KeyboardOptionsState.h"
#include "app/options/OptionsComponents.h"
#include "app/options/RemapKeys.h"
#include "app/options/RemapKeysState.h"
#include "data/keys/MKeyMapping.h"
#include "engine/ui/UIReflect.h"
#include "ui/InterfaceComponents.h"

using namespace apptest;
using engine::KeyCode;

namespace {

// Plays a user at the key remapping screen: a RemapKeys component is built by hand, keys are
// pressed through a fake input, and the results are read from the screen's rows, its working
// mapping and the global KeyMapping::current. The fixture selects a known mapping first and keeps
// a copy of it, so a test can tell edits to the working copy from edits to the mapping in force.
// Closing and confirm dialogs are recorded instead of acted on, which lets a test go on with the
// same screen after it has "closed". A second fixture runs the screen inside its state on real
// templates, where the order of input, binding and close key within one frame matters.
class RemapKeysScreen : public AppFixture {
 protected:
  // The mapping data must be parsed before SetKeyMapping can find "Default", and the copy in
  // before is taken last so that it holds that mapping.
  void SetUp() override {
    AppFixture::SetUp();
    // Interact starts with three codes, a full row, while UI_Sort is not listed and starts empty.
    // Codes shared at the start, such as UpArrow on Movement_Up and UI_Up, lie in different
    // categories, so the untouched mapping has no conflict.
    ModelManager::Instance().Parse(
        R"({"buckets": {"keymappings2": ["Default:Movement_Up=UpArrow|W,Interact=E|Return|Space,UI_Up=UpArrow,UI_Confirm=Return,Menus_CloseMenu=Escape|Backspace,Dialog_Button_1=Return,Dialog_Button_2=Backspace", "Other:Interact=F"]}})",
        true);
    Controls::SetKeyMapping("Default");
    before = KeyMapping::current;
  }
  // The overlay and the close callback are set before the first frame runs, and after that frame
  // the rows can be used.
  RemapKeys& Make() {
    engine::GameObject* go = engine::GameObject::Create("remap");
    auto* screen = go->AddComponent<RemapKeys>();
    screen->waitForBindingOverlay = engine::GameObject::Create("overlay", &go->transform());
    screen->onClose = [this] { ++closes; };
    Frames(1);
    return *screen;
  }
  // One frame runs with the key down and one with it up, so a later press of the same code counts
  // as a new press.
  void Press(KeyCode code) {
    fake->Hold(code);
    Frames(1);
    fake->Release(code);
    Frames(1);
  }
  // Binds a code to a key's row by the add button and a key press.
  void Bind(RemapKeys& screen, Key key, KeyCode code) {
    // Map() starts the wait even on a full row; it is the key press that is then refused. A failed
    // ASSERT here leaves this helper alone, and the calling test runs on.
    screen.Row(key)->Map();
    ASSERT_TRUE(screen.isWaitingForBinding());
    Press(code);
  }
  static engine::Color Colour(engine::Text* text) { return text->color(); }
  KeyMapping before;
  // Counts the calls of onClose. It adds up over all screens a test makes, so loops compare it
  // with an earlier value.
  int closes = 0;
};

TEST_F(RemapKeysScreen, SavingNamesTheMappingCustomSelectsAndStoresIt) {
  RemapKeys& screen = Make();
  EXPECT_EQ(screen.state(), RemapKeys::State::Idle);
  EXPECT_EQ(screen.workingMapping().name, "Default - Custom");
  Bind(screen, Key::Interact, KeyCode::R);
  // Interact holds E, Return and Space, so R finds no free slot: the third code stays Space and
  // nothing is pending.
  EXPECT_EQ(screen.Row(Key::Interact)->keycode3(), KeyCode::Space) << "three codes already: refused";
  EXPECT_FALSE(screen.fChangesPending());
  // Movement_Up holds UpArrow and W, so K lands in the third slot, which is index 2 in the check
  // after saving.
  Bind(screen, Key::Movement_Up, KeyCode::K);
  EXPECT_TRUE(screen.fChangesPending());
  EXPECT_EQ(KeyMapping::current, before) << "only the copy changes before saving";
  screen.OnSave();
  EXPECT_EQ(closes, 1);
  EXPECT_EQ(KeyMapping::current.name, "Default - Custom");
  EXPECT_EQ(KeyMapping::Keycode(Key::Movement_Up, 2), KeyCode::K);
  EXPECT_EQ(MPlayer::instance().keymapping(), "Default - Custom");
  // The mapping is stored as text under "keymap_" plus its name, with the codes of a key joined by
  // "|" in slot order.
  auto stored = MPlayer::instance().permaflags->GetString("keymap_Default - Custom", std::nullopt);
  ASSERT_TRUE(stored.has_value());
  EXPECT_NE(stored->find("Movement_Up=UpArrow|W|K"), std::string::npos) << *stored;
  EXPECT_TRUE(std::filesystem::exists(SavedGame::StrPermaflagsSaveFile()));

  // Remapping the custom mapping again keeps its name.
  RemapKeys& again = Make();
  // The suffix is not added twice: a name that already ends in it does not become "Default -
  // Custom - Custom".
  EXPECT_EQ(again.workingMapping().name, "Default - Custom");
}

TEST_F(RemapKeysScreen, ReservedKeysAreIgnoredAndEscapeCancels) {
  RemapKeys& screen = Make();
  screen.Row(Key::UI_Up)->Map();
  // A refused key leaves the wait open, so the second reserved key is pressed without calling
  // Map() again.
  for (KeyCode reserved : {KeyCode::Digit5, KeyCode::Keypad5}) {
    Press(reserved);
    EXPECT_TRUE(screen.isWaitingForBinding()) << "reserved keys bind nothing";
  }
  EXPECT_TRUE(screen.waitForBindingOverlay->activeSelf());
  Press(KeyCode::Escape);
  EXPECT_FALSE(screen.isWaitingForBinding());
  EXPECT_FALSE(screen.waitForBindingOverlay->activeSelf());
  EXPECT_FALSE(screen.fChangesPending());
  // The working copy differs from the selected mapping by its suffix alone, so the expected value
  // is the old mapping with the suffix added to its name.
  EXPECT_EQ(screen.workingMapping(), [&] {
    KeyMapping m = before;
    m.name += RemapKeys::CUSTOMIZED_SUFFIX;
    return m;
  }());
}

TEST_F(RemapKeysScreen, ConflictsAreMarkedWithinACategoryOnly) {
  // In the first case UI_Confirm holds Return and gains UpArrow, which UI_Up has as well: both are
  // interface keys, so they clash. In the second, E on UI_Sort meets E on Interact, but the two
  // keys are in different categories.
  struct Case {
    const char* what;
    Key key;
    KeyCode code;
    bool conflict;
    Key other;  // a row that already holds a code
  } cases[] = {
      {"two interface keys", Key::UI_Confirm, KeyCode::UpArrow, true, Key::UI_Up},
      {"an interface key and a world key", Key::UI_Sort, KeyCode::E, false, Key::Interact},
      {"two world keys", Key::Movement_Up, KeyCode::E, true, Key::Interact},
      {"dialog keys with each other", Key::Dialog_Button_2, KeyCode::Return, true, Key::Dialog_Button_1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The dialogs are counted per case, so those of the case before must go first.
    dialogs.confirms.clear();
    Controls::SetKeyMapping("Default");  // a saved case made its own mapping current
    RemapKeys& screen = Make();
    Bind(screen, c.key, c.code);
    EXPECT_EQ(screen.fAnyConflicts(), c.conflict);
    // Binding a code that another row uses does not take it away from that row; both keep it.
    EXPECT_NE(screen.Row(c.other)->keycode1(), KeyCode::None);
    screen.OnSave();
    // Saving with conflicts asks first. The one recorded dialog is answered twice, "no" and then
    // "yes", to see both outcomes on the same screen.
    if (c.conflict) {
      ASSERT_EQ(dialogs.confirms.size(), 1u);
      EXPECT_EQ(dialogs.confirms[0].title, "Save with conflicts?");
      EXPECT_EQ(dialogs.confirms[0].yes, "That's fine");
      EXPECT_EQ(dialogs.confirms[0].no, "Let me fix it");
      int closesBefore = closes;
      dialogs.confirms[0].answer(false);
      EXPECT_EQ(closes, closesBefore) << "back to the screen";
      dialogs.confirms[0].answer(true);
      EXPECT_EQ(closes, closesBefore + 1);
    } else {
      EXPECT_TRUE(dialogs.confirms.empty());
    }
    // The old screen is removed and a frame run before the next case, so that it does not take
    // that case's key press too.
    engine::Destroy(&screen.gameObject());
    Frames(1);
  }
}

TEST_F(RemapKeysScreen, ConflictingCodesShowRedAndOthersBlack) {
  // Rows with texts, to see the colours.
  engine::GameObject* go = engine::GameObject::Create("remap", nullptr, false);
  // The component is added while the object is inactive and wakes when the object is activated. No
  // overlay is set, so binding has to work without one.
  auto* screen = go->AddComponent<RemapKeys>();
  go->SetActive(true);
  Frames(1);
  // The rows exist after the first frame, and the texts must be attached before the binding, since
  // that is when the colours checked below are set.
  for (const auto& ref : screen->rows()) {
    KeyInfo* row = ref.get();
    for (auto* slot : {&row->keycodeText1, &row->keycodeText2, &row->keycodeText3})
      *slot = engine::GameObject::Create("t", &row->transform())->AddComponent<engine::Text>();
  }
  Bind(*screen, Key::UI_Confirm, KeyCode::UpArrow);
  const engine::Color red{1, 0, 0, 1}, black{0, 0, 0, 1};
  EXPECT_EQ(Colour(screen->Row(Key::UI_Up)->keycodeText1.get()), red);
  // Colour goes by code, not by row: UI_Confirm's second code, the new UpArrow, is red while
  // Return in its first slot stays black.
  EXPECT_EQ(Colour(screen->Row(Key::UI_Confirm)->keycodeText2.get()), red);
  EXPECT_EQ(Colour(screen->Row(Key::UI_Confirm)->keycodeText1.get()), black);
  EXPECT_EQ(Colour(screen->Row(Key::Movement_Up)->keycodeText1.get()), black) << "UpArrow on a world key is no conflict";
}

TEST_F(RemapKeysScreen, RemovingTheFirstOfThreeCodesMovesTheOthersUp) {
  RemapKeys& screen = Make();
  KeyInfo* row = screen.Row(Key::Interact);
  row->addMappingButtonParent = engine::GameObject::Create("add", &row->transform());
  // Setting the third code to its own value changes nothing in the mapping but makes the row
  // refresh the add button's parent, which was attached after the row was set up.
  row->SetKeycode3(row->keycode3());
  EXPECT_FALSE(row->addMappingButtonParent->activeSelf()) << "no room for a fourth";
  // Slots count from 0. Removing E from E, Return, Space leaves Return, Space, None, and the free
  // slot brings the add button back.
  row->Unmap(0);
  EXPECT_EQ(row->keycode1(), KeyCode::Return);
  EXPECT_EQ(row->keycode2(), KeyCode::Space);
  EXPECT_EQ(row->keycode3(), KeyCode::None);
  EXPECT_TRUE(row->addMappingButtonParent->activeSelf());
  // The working mapping closes the gap as the row does, so index 0 is Return there too.
  EXPECT_EQ(screen.workingMapping().KeycodeForKey(Key::Interact, 0), KeyCode::Return);
  EXPECT_TRUE(screen.fChangesPending());
}

TEST_F(RemapKeysScreen, DiscardingLeavesEveryKeyAsItWas) {
  RemapKeys& screen = Make();
  screen.OnClose();
  EXPECT_EQ(closes, 1) << "no changes: no question";
  // The callback just counts, so the screen is still usable after the first close and can now be
  // given a change to ask about.
  Bind(screen, Key::Movement_Up, KeyCode::K);
  screen.OnClose();
  ASSERT_EQ(dialogs.confirms.size(), 1u);
  EXPECT_EQ(dialogs.confirms[0].title, "Discard your changes?");
  EXPECT_EQ(dialogs.confirms[0].message,
            "You've changed some keys. Do you want to discard those changes and stop mapping keys?");
  dialogs.confirms[0].answer(false);
  EXPECT_EQ(closes, 1);
  dialogs.confirms[0].answer(true);
  EXPECT_EQ(closes, 2);
  // Discarding touches neither the mapping in force nor the stored flags; the edits lived in the
  // working copy.
  EXPECT_EQ(KeyMapping::current, before);
  EXPECT_FALSE(MPlayer::instance().permaflags->GetString("keymap_Default - Custom", std::nullopt).has_value());
}

TEST_F(RemapKeysScreen, RowsSitInGroupsNamedByTheirKeyNames) {
  RemapKeys& screen = Make();
  EXPECT_EQ(screen.rows().size(), static_cast<size_t>(Key::Max));
  KeyInfo* one = screen.Row(Key::Dialog_Button_1);
  KeyInfo* two = screen.Row(Key::Dialog_Button_2);
  // The parts of a key name become nested groups: Dialog_Button_1 sits under "Button", which sits
  // under "Dialog", and both dialog rows share the same "Button" object.
  engine::Transform* button = one->transform().parent();
  EXPECT_EQ(button, two->transform().parent());
  EXPECT_EQ(button->gameObject().name(), "Button");
  EXPECT_EQ(button->parent()->gameObject().name(), "Dialog");
  EXPECT_EQ(one->keycat, KeyCategory::Dialog);
  EXPECT_EQ(screen.Row(Key::Interact)->transform().parent(), &screen.transform()) << "a one-part name has no group";
  // The category does not simply follow the first part of the name: Menus_Map is a World key,
  // Map_Wander a Map key. The numbers are checked apart from the names, so reordering the enum
  // fails here.
  struct Cat {
    Key key;
    KeyCategory cat;
    int32_t value;  // the category's number
  } cats[] = {{Key::Movement_Jump, KeyCategory::World, 0}, {Key::Menus_Map, KeyCategory::World, 0},
              {Key::Map_Wander, KeyCategory::Map, 1},       {Key::Combat_Target_Next, KeyCategory::Combat, 2},
              {Key::UI_Sort, KeyCategory::UI, 3},           {Key::Dialog_Button_1, KeyCategory::Dialog, 4}};
  for (const Cat& c : cats) {
    EXPECT_EQ(screen.Row(c.key)->keycat, c.cat) << KeyNames::Name(c.key);
    EXPECT_EQ(static_cast<int32_t>(screen.Row(c.key)->keycat), c.value) << KeyNames::Name(c.key);
  }
}

// The state on the demo templates: the close key closes it at once, but not while a binding is
// awaited, nor in the frame a binding ends.
class RemapKeysOnTemplates : public RemapKeysScreen {
 protected:
  // The component types are registered after the packs are open and before any state builds its
  // screen from a template that names them.
  void SetUp() override {
    RemapKeysScreen::SetUp();
    ASSERT_TRUE(FixturePacks::Open(GULCH_RUNTIME_DIR "/resources", GULCH_RUNTIME_DIR "/packs"));
    engine::RegisterUIComponents();
    RegisterOptionsComponents();
    RegisterInterfaceComponents();  // the game's dropdown and scroll view on the templates
    MakeMain();
  }
  // The base fixture is torn down while the packs are still open, the reverse of the order in
  // SetUp.
  void TearDown() override {
    RemapKeysScreen::TearDown();
    FixturePacks::Close();
  }
};

TEST_F(RemapKeysOnTemplates, ABindingToTheCloseKeyDoesNotCloseTheScreen) {
  auto keyboard = std::make_shared<KeyboardOptionsState>();
  sm().Push(keyboard);
  // The keyboard screen needs to have chosen a control before it is covered; without one, the
  // Return press below would prove nothing.
  Frames(2);
  ASSERT_NE(keyboard->screen(), nullptr);
  ASSERT_NE(keyboard->screen()->selected(), nullptr) << "the keyboard screen has chosen a control";
  auto state = std::make_shared<RemapKeysState>();
  sm().Push(state);
  Frames(1);
  RemapKeys* screen = state->screen();
  ASSERT_NE(screen, nullptr);
  EXPECT_GT(screen->rows().size(), 40u);
  // The covered keyboard screen leaves the keys to the one on top.
  Press(KeyCode::Return);
  EXPECT_EQ(Names(), (std::vector<std::string>{"keyboard_options", "remap_keys"}));
  EXPECT_FALSE(keyboard->screen()->keymapDropdown->isExpanded()) << "its chosen control was not pressed";
  // Backspace is one of the two codes of Menus_CloseMenu, and UI_Sort is empty, so the code must
  // show up in the row's first slot with the screen still open.
  screen->Row(Key::UI_Sort)->Map();
  Press(KeyCode::Backspace);  // the close key, bound instead
  EXPECT_EQ(Names().back(), RemapKeysState::NAME);
  EXPECT_EQ(screen->Row(Key::UI_Sort)->keycode1(), KeyCode::Backspace);
  screen->Row(Key::UI_Sort)->Map();
  // Escape is a code of the close key as well. While a binding is awaited it ends the wait and
  // must not reach the close check in the same frame.
  Press(KeyCode::Escape);  // cancels only
  EXPECT_EQ(Names().back(), RemapKeysState::NAME);
  EXPECT_FALSE(screen->isWaitingForBinding());
  // The cancel button clicked in the frame the close key goes down (pointer events come before
  // the states' step): the key belongs to the binding.
  screen->Row(Key::UI_Sort)->Map();
  bool click = true;
  // The handler runs in the input stage, so the wait is already over when the state looks at the
  // close key in that frame. The flag makes it click once, although Press runs two frames.
  int handle = driver.engine().AddStageHandler(engine::FrameStage::Input, [&] {
    if (click) screen->OnCancelMapKey();
    click = false;
  }, 1000);
  Press(KeyCode::Backspace);
  // The handler refers to local variables and must be gone before they are.
  driver.engine().RemoveStageHandler(handle);
  EXPECT_FALSE(screen->isWaitingForBinding());
  EXPECT_EQ(Names().back(), RemapKeysState::NAME);
  // UI_Sort was bound to Backspace above, so a change is pending here; the close key still leaves
  // at once, unlike OnClose(), which asks.
  Press(KeyCode::Backspace);  // idle: the close key closes at once, without the discard question
  EXPECT_EQ(Names().back(), "keyboard_options");
  EXPECT_TRUE(dialogs.confirms.empty());
}

}  // namespace
