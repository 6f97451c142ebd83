// The input layer over the scripted fake device: controller keys with repeat on the Dialog clock,
// gates and proxies, modifiers, timed blocks, prompts, the choice of controller, and legends that
// follow the device in hand.

#include <gtest/gtest.h>

#include <vector>

#include "app/ClockState.h"
#include "app/input/ControlLegend.h"
#include "app/input/Controls.h"
#include "app/input/KeyFixtures.h"
#include "app/states/GameStateMachine.h"
#include "app/input/GamepadGlyph.h"
#include "app/input/GlyphTextures.h"
#include "data/keys/MKeyMapping.h"
#include "data/player/MPlayer.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/core/GameObject.h"
#include "engine/core/SceneGraph.h"
#include "engine/input/FakeInputDevice.h"
#include "engine/input/Input.h"

using engine::ControllerAction::Bit;
using engine::KeyCode;
namespace Action = engine::ControllerAction;

namespace {

constexpr double kFrame = 1.0 / 60.0;
constexpr int kPad = 4;

// Runs Controls against a scripted device with fixed time steps, so times are exact to the frame.
// The fake is installed and Input attached to the driver's engine before Controls is created, and
// the singletons exist before the first frame runs.
class ControlsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fake = &engine::FakeInputDevice::Install();
    engine::Input::instance().Attach(driver.engine());
    ClockState::instance();
    Controls::instance();
  }
  void Frames(int n = 1) { driver.Run(n, kFrame); }
  static double DialogTime() { return ClockState::T(ClockState::Clock::Dialog); }
  // A closed gate still returns a proxy, but one of type NoInputProxy. Testing the type tells a
  // blocked class from one where merely no key is pressed.
  static bool IsNoInput(const Controls::InputProxy& p) {
    return dynamic_cast<const Controls::NoInputProxy*>(&p) != nullptr;
  }
  static void UseMapping() {
    // Movement_Up is listed twice to give it two codes, W and UpArrow, so that the second one can
    // be tested as well.
    UseTestMapping({{Key::Menus_Map, KeyCode::M}, {Key::Movement_Up, KeyCode::W}, {Key::Movement_Up, KeyCode::UpArrow}});
  }

  engine::FrameDriver driver;
  engine::FakeInputDevice* fake = nullptr;
};

}  // namespace

TEST_F(ControlsTest, HeldDirectionRepeatsInterfaceKeysOnTheDialogClock) {
  fake->AddController(kPad);
  Frames(3);
  // A single stick direction feeds several logical keys: the interface and dialog keys and also
  // Movement_Down, all checked below.
  fake->SetActions(kPad, Bit(Action::StickLDown));
  std::vector<double> presses;
  int optionDown = 0;
  for (int i = 0; i < 60; ++i) {
    Frames();
    // The key is polled once after every frame, so a press that lasts one frame is counted once.
    if (Controls::GetKeyDownPlatform(Key::UI_Down)) presses.push_back(DialogTime());
    if (Controls::GetKeyDownPlatform(Key::Dialog_OptionDown)) ++optionDown;
    EXPECT_TRUE(Controls::GetKeyPlatform(Key::UI_Down));
    EXPECT_TRUE(Controls::GetKeyPlatform(Key::Movement_Down));
  }
  // The first press is followed by a repeat after 0.25 s and then one every 0.15 s. Sixty frames
  // cover just under a second after the first press, so the next repeat at 1.00 s falls outside
  // and six remain.
  const double expected[] = {0, 0.25, 0.40, 0.55, 0.70, 0.85};
  ASSERT_EQ(presses.size(), std::size(expected));
  for (size_t i = 0; i < presses.size(); ++i)
    EXPECT_NEAR(presses[i] - presses[0], expected[i], kFrame + 1e-6) << "press " << i;
  // The dialog option key comes from the same stick but does not repeat: one press for the whole
  // hold.
  EXPECT_EQ(optionDown, 1);

  fake->SetActions(kPad, 0);
  Frames();
  EXPECT_FALSE(Controls::GetKeyPlatform(Key::UI_Down));
}

TEST_F(ControlsTest, PausedDialogClockStopsRepeatAndClosesDialogAndInterfaceKeys) {
  fake->AddController(kPad);
  Frames(2);
  fake->SetActions(kPad, Bit(Action::Down));
  Frames();
  EXPECT_TRUE(Controls::ui().GetKeyDown(Key::UI_Down));
  // The direction stays held. With the clock running, the sixty frames below would bring repeats
  // at 0.25 s, 0.40 s and so on.
  ClockState::PushPause(ClockState::Clock::Dialog);
  int repeats = 0;
  for (int i = 0; i < 60; ++i) {
    Frames();
    // Polls the platform keys directly. The interface gate is closed during the pause and would
    // hide a repeat even if one took place.
    if (Controls::GetKeyDownPlatform(Key::UI_Down)) ++repeats;
  }
  EXPECT_EQ(repeats, 0);
  EXPECT_TRUE(IsNoInput(Controls::dialog()));
  EXPECT_TRUE(IsNoInput(Controls::ui()));
  EXPECT_TRUE(IsNoInput(Controls::player()));  // pausing Dialog pauses the World too
  // actual() is not subject to the gates, so it keeps reporting input through the pause.
  EXPECT_FALSE(IsNoInput(Controls::actual()));
  ClockState::PopPause(ClockState::Clock::Dialog);
  Frames();
  EXPECT_FALSE(IsNoInput(Controls::dialog()));
}

// A game state flagged DisableUIInput blocks the interface keys while it is entered, through the
// stack's own calls into Controls: the keys come back when a state covers it and when it pops.
TEST_F(ControlsTest, GameStateThatDisablesInterfaceInputBlocksTheInterfaceKeys) {
  fake->AddController(kPad);
  Frames(2);
  GameStateMachine machine;
  auto blocking = std::make_shared<GameState>("busy", GameStateFlags::Default | GameStateFlags::DisableUIInput);
  machine.Push(blocking);
  fake->SetActions(kPad, Bit(Action::Down));
  Frames();
  EXPECT_TRUE(IsNoInput(Controls::ui()));
  EXPECT_FALSE(Controls::ui().GetKeyDown(Key::UI_Down));
  EXPECT_TRUE(Controls::dialog().GetKey(Key::Dialog_OptionDown));  // only the interface class is blocked
  // Letting go for a frame matters: GetKeyDown reports a change from up to down, so the next push
  // of the same button must start from a released state.
  fake->SetActions(kPad, 0);
  Frames();

  machine.Push(std::make_shared<GameState>("over", GameStateFlags::Default));
  fake->SetActions(kPad, Bit(Action::Down));
  Frames();
  EXPECT_TRUE(Controls::ui().GetKeyDown(Key::UI_Down));
  fake->SetActions(kPad, 0);
  Frames();

  // The blocking state is on top again. The gate closes within the Pop call, without a frame in
  // between.
  machine.Pop("over");
  EXPECT_TRUE(IsNoInput(Controls::ui()));
  machine.PopAll();
  fake->SetActions(kPad, Bit(Action::Down));
  Frames();
  EXPECT_TRUE(Controls::ui().GetKeyDown(Key::UI_Down));
}

TEST_F(ControlsTest, ButtonTableGivesTheLogicalKeys) {
  struct Case {
    uint32_t actions;
    std::vector<Key> held;
  };
  // Every row lists the complete set of keys for its button. ZL, for example, gives Menus_Map as
  // Minus does, and UI_LeftTrigger in addition.
  const Case cases[] = {
      {Bit(Action::A), {Key::UI_Confirm, Key::Map_Select, Key::Dialog_Button_1, Key::Combat_Action}},
      {Bit(Action::X), {Key::Movement_Jump, Key::UI_Sort, Key::Map_Wander, Key::Dialog_Button_2}},
      {Bit(Action::Minus), {Key::Menus_Map}},
      {Bit(Action::ZL), {Key::Menus_Map, Key::UI_LeftTrigger}},
      {Bit(Action::Plus), {Key::Menus_Inventory}},
      {Bit(Action::R), {Key::Menus_Options, Key::Combat_Options}},
      {Bit(Action::StickRUp), {Key::UI_ScrollUp, Key::Combat_Target_Up, Key::Dialog_ScrollUp, Key::Map_ZoomIn,
                               Key::Movement_Up}},
      {Bit(Action::Up), {Key::Combat_Action_Up, Key::Map_ScrollUp, Key::Dialog_OptionUp, Key::UI_Up, Key::Movement_Up}},
  };
  fake->AddController(kPad);
  for (const Case& c : cases) {
    // Releases the previous row's button for one frame, so that its keys do not carry over into
    // this row.
    fake->SetActions(kPad, 0);
    Frames();
    fake->SetActions(kPad, c.actions);
    Frames();
    std::vector<Key> held;
    // Goes through every key below Max, so a key held by mistake fails the row just as a missing
    // one does. The result comes out in enum order, which is why the expected list is sorted.
    for (int k = 0; k < static_cast<int>(Key::Max); ++k)
      if (Controls::GetKeyPlatform(static_cast<Key>(k))) held.push_back(static_cast<Key>(k));
    std::vector<Key> want = c.held;
    std::sort(want.begin(), want.end());
    EXPECT_EQ(held, want) << c.actions;
  }
}

TEST_F(ControlsTest, KeycodesAndModifiers) {
  UseMapping();
  const auto& in = Controls::actual();
  fake->Hold(KeyCode::LeftShift);
  Frames();
  EXPECT_EQ(Controls::instance().metaKeyState, Controls::MetaKey::Shift);
  // A modifier key can be asked for without naming its own modifier. MetakeyIncludeMetaKeycode
  // turns None with LeftShift into Shift, which is the state held now.
  EXPECT_TRUE(in.GetKeycode(KeyCode::LeftShift));
  fake->Hold(KeyCode::W);
  Frames();
  // Shift is still held, and a request without a modifier argument does not match that state.
  // GetKeycodeDown ignores modifiers, so the same W passes there.
  EXPECT_FALSE(in.GetKeycode(KeyCode::W));
  EXPECT_TRUE(in.GetKeycodeDown(KeyCode::W));  // whatever modifiers are held
  EXPECT_TRUE(in.GetKeycode(KeyCode::W, Controls::MetaKey::Shift));
  fake->ReleaseAll();
  fake->Hold(KeyCode::M);
  Frames();
  // No modifier is held now. A request for Shift fails, while None and Any both match.
  EXPECT_FALSE(in.GetKey(Key::Menus_Map, Controls::MetaKey::Shift));
  EXPECT_TRUE(in.GetKey(Key::Menus_Map, Controls::MetaKey::Any));
  EXPECT_TRUE(in.GetKey(Key::Menus_Map, Controls::MetaKey::None));
  // Starts as true so that the false checked below must have been written by the call: the key
  // came from the keyboard.
  bool fGamepad = true;
  EXPECT_TRUE(in.GetKeyExtra(Key::Menus_Map, fGamepad));
  EXPECT_FALSE(fGamepad);
  EXPECT_FALSE(in.GetKeycode(KeyCode::None));

  // The second code of a key works as well as the first.
  fake->ReleaseAll();
  fake->Hold(KeyCode::UpArrow);
  Frames();
  EXPECT_TRUE(in.GetKeyDown(Key::Movement_Up));

  struct State {
    std::vector<KeyCode> keys;
    Controls::MetaKey meta;
  };
  // Either Shift key alone gives Shift, both together give BothShifts, and Control with a Shift
  // gives ControlAndShift. The left and right keys are not told apart.
  const State states[] = {
      {{}, Controls::MetaKey::None},
      {{KeyCode::RightShift}, Controls::MetaKey::Shift},
      {{KeyCode::LeftShift, KeyCode::RightShift}, Controls::MetaKey::BothShifts},
      {{KeyCode::RightControl}, Controls::MetaKey::Control},
      {{KeyCode::LeftControl, KeyCode::LeftShift}, Controls::MetaKey::ControlAndShift},
  };
  for (const auto& [keys, meta] : states) {
    fake->ReleaseAll();
    for (KeyCode k : keys) fake->Hold(k);
    Frames();
    EXPECT_EQ(Controls::instance().metaKeyState, meta);
  }
}

TEST_F(ControlsTest, ModifierCodesAdjustTheRequestedState) {
  using M = Controls::MetaKey;
  // Each row is the requested state, the key code and the adjusted state. Control added to Shift
  // or to BothShifts gives ControlAndShift, an ordinary key such as A changes nothing, and Any
  // stays Any because it already accepts every state.
  const std::tuple<M, KeyCode, M> cases[] = {
      {M::None, KeyCode::LeftShift, M::Shift},       {M::None, KeyCode::RightControl, M::Control},
      {M::None, KeyCode::A, M::None},                {M::Shift, KeyCode::LeftControl, M::ControlAndShift},
      {M::BothShifts, KeyCode::RightControl, M::ControlAndShift}, {M::Control, KeyCode::RightShift, M::ControlAndShift},
      {M::Control, KeyCode::LeftControl, M::Control}, {M::Any, KeyCode::LeftShift, M::Any},
  };
  for (const auto& [m, code, want] : cases) EXPECT_EQ(Controls::MetakeyIncludeMetaKeycode(m, code), want);
}

TEST_F(ControlsTest, TimedPlayerBlockLaterEndWins) {
  Controls::PushDisablePlayerKeys(5.0f);
  // The shorter block must neither cut the first one to 2 s nor extend it to 7 s; the end stays at
  // 5 s.
  Controls::PushDisablePlayerKeys(2.0f);
  EXPECT_TRUE(Controls::isPlayerInputDisabled());
  EXPECT_TRUE(IsNoInput(Controls::player()));
  // About 4 s pass here, beyond the end of the short block but before 5 s. The next 1.2 s bring
  // the total to about 5.2 s, leaving room for a frame lost when the division is cut to an
  // integer.
  Frames(static_cast<int>(4.0 / kFrame));
  EXPECT_TRUE(Controls::isPlayerInputDisabled());
  Frames(static_cast<int>(1.2 / kFrame));
  EXPECT_FALSE(Controls::isPlayerInputDisabled());
  EXPECT_FALSE(IsNoInput(Controls::player()));
}

TEST_F(ControlsTest, PromptOpensOnlyThePromptGate) {
  // The prompt gate works the other way round from the rest: it is closed until a prompt is
  // pushed, and the push closes the player, interface and dialog gates.
  EXPECT_TRUE(IsNoInput(Controls::prompt()));
  Controls::PushPrompt();
  EXPECT_TRUE(IsNoInput(Controls::player()));
  EXPECT_TRUE(IsNoInput(Controls::ui()));
  EXPECT_TRUE(IsNoInput(Controls::dialog()));
  EXPECT_FALSE(IsNoInput(Controls::prompt()));
  Controls::PopPrompt();
  Controls::PopPrompt();  // clamped at zero
  EXPECT_TRUE(IsNoInput(Controls::prompt()));
  EXPECT_FALSE(IsNoInput(Controls::ui()));
  // The two development gates are closed even with no prompt and no block pushed.
  EXPECT_TRUE(IsNoInput(Controls::dev()));
  EXPECT_TRUE(IsNoInput(Controls::enginedev()));
}

TEST_F(ControlsTest, InhibitCountsPerClassClampAtZero) {
  // A pop with nothing pushed must leave the count at 0. If it went to -1, the push below would
  // only bring it back to 0 and the interface keys would wrongly stay enabled.
  Controls::PopDisableUIKeys();
  Controls::PushDisableUIKeys();
  EXPECT_FALSE(Controls::FIsControlClassEnabled(Controls::ControlClass::UI));
  EXPECT_TRUE(Controls::FIsControlClassEnabled(Controls::ControlClass::Dialog));
  Controls::PopDisableUIKeys();
  EXPECT_TRUE(Controls::FIsControlClassEnabled(Controls::ControlClass::UI));
  EXPECT_FALSE(Controls::FIsControlClassEnabled(Controls::ControlClass::Dev));

  std::vector<std::string> errors;
  auto old = engine::Log::SetSink([&](engine::LogLevel level, std::string_view text) {
    if (level == engine::LogLevel::Error) errors.emplace_back(text);
  });
  // The value 9 is outside the enum. The call must answer false and log one error, and the sink is
  // swapped only around this call.
  EXPECT_FALSE(Controls::FIsControlClassEnabled(static_cast<Controls::ControlClass>(9)));
  engine::Log::SetSink(old);
  EXPECT_EQ(errors, std::vector<std::string>{"Unhandled control class 9!"});
}

TEST_F(ControlsTest, ReservedKeycodes) {
  // Takes the first and last digit of the main row and of the keypad to cover the ends of both
  // ranges. KeypadPeriod in the other list shows that the rest of the keypad stays free.
  for (KeyCode k : {KeyCode::Escape, KeyCode::Digit0, KeyCode::Digit9, KeyCode::Keypad0, KeyCode::Keypad9})
    EXPECT_TRUE(Controls::FIsReservedKeycode(k)) << static_cast<int>(k);
  for (KeyCode k : {KeyCode::A, KeyCode::KeypadPeriod, KeyCode::F1, KeyCode::None})
    EXPECT_FALSE(Controls::FIsReservedKeycode(k)) << static_cast<int>(k);
}

TEST_F(ControlsTest, AnyKeyDownOnTheFrameOfAFreshButtonOrKey) {
  UseMapping();
  fake->AddController(kPad);
  Frames();
  fake->SetActions(kPad, Bit(Action::B));
  Frames();
  EXPECT_TRUE(Controls::actual().anyKeyDown());
  // The button is still held, but its press belongs to the frame before. The signal lasts exactly
  // one frame, for keyboard keys too.
  Frames();
  EXPECT_FALSE(Controls::actual().anyKeyDown());
  fake->SetActions(kPad, 0);
  Frames();
  fake->Hold(KeyCode::M);
  Frames();
  EXPECT_TRUE(Controls::actual().anyKeyDown());
  Frames();
  EXPECT_FALSE(Controls::actual().anyKeyDown());
  // Blocked dialog keys: no signal.
  fake->ReleaseAll();
  Frames();
  // The old key was released for a frame first, so Escape is a fresh press and only the dialog
  // block can be what silences the signal.
  Controls::PushDisableDialogKeys();
  fake->Hold(KeyCode::Escape);
  Frames();
  EXPECT_FALSE(Controls::actual().anyKeyDown());
}

TEST_F(ControlsTest, ControllerChoice) {
  fake->AddController(kPad, "pad-guid");
  Frames();
  // The first update picks the first joystick when none was ever chosen.
  EXPECT_EQ(Controls::instance().currentController(), kPad);
  // A mouse press with no button held: back to no controller, and a press for this frame.
  fake->Hold(KeyCode::Mouse0);
  Frames();
  EXPECT_EQ(Controls::instance().currentController(), -1);
  EXPECT_TRUE(Controls::actual().anyKeyDown());
  fake->ReleaseAll();
  Frames();
  EXPECT_EQ(Controls::instance().currentController(), -1);  // a choice was made: no fallback
  fake->AddController(7);
  // Adding a controller does not select it; pressing a button on it does.
  fake->SetActions(7, Bit(Action::Y));
  Frames();
  EXPECT_EQ(Controls::instance().currentController(), 7);
  // Removing the controller in hand leads to -1, although kPad is still connected. The fallback to
  // the first joystick applies only until a choice has been made.
  fake->RemoveController(7);
  Frames();
  EXPECT_EQ(Controls::instance().currentController(), -1);
  Controls::SetNoController();
  EXPECT_EQ(Controls::instance().currentController(), -1);
}

TEST_F(ControlsTest, IdleTimeResetsOnInput) {
  Frames(30);
  // Thirty frames of 1/60 s make 0.5 s; two frames of slack allow for when counting starts.
  EXPECT_NEAR(Controls::timeSinceLastInput(), 0.5, 2 * kFrame);
  fake->Hold(KeyCode::Space);
  Frames();
  // The comparison is exact: the time is reset in the frame that sees the input and nothing is
  // added to it in that frame.
  EXPECT_EQ(Controls::timeSinceLastInput(), 0);
}

TEST_F(ControlsTest, LegendsFollowTheLastDeviceAndTheTopGroup) {
  UseMapping();
  engine::GameObject* holder = engine::GameObject::Create("glyphs");
  holder->SetActive(false);
  auto* sets = holder->AddComponent<GlyphTextures>();
  // The sprite lists are empty because this test checks only which identifier becomes current.
  sets->glyphTextures = {{"keyboard", "", nullptr, {}}, {"pad", "pad-guid", nullptr, {}}};
  holder->SetActive(true);

  auto makeLegend = [](bool keyboardOnly) {
    engine::GameObject* go = engine::GameObject::Create("legend");
    go->SetActive(false);
    auto* l = go->AddComponent<ControlLegend>();
    l->showForKeyboardOnly = keyboardOnly;
    go->SetActive(true);
    return l;
  };
  // Pushed before the legends are made, so that both belong to a real group and can be hidden by a
  // later push.
  ControlLegend::NGroupPush();
  ControlLegend* padLegend = makeLegend(false);
  ControlLegend* keyLegend = makeLegend(true);

  fake->AddController(kPad, "pad-guid");
  fake->SetActions(kPad, Bit(Action::A));
  // Pressing A makes this pad the one in hand. Its identifier matches the "pad" set and the two
  // legends swap, all within one frame.
  Frames();
  EXPECT_EQ(GamepadGlyph::currentControllerGuid, "pad-guid");
  EXPECT_TRUE(padLegend->gameObject().activeSelf());
  EXPECT_FALSE(keyLegend->gameObject().activeSelf());

  int top = ControlLegend::NGroupPush();  // another screen owns the input
  EXPECT_FALSE(padLegend->gameObject().activeSelf());
  ControlLegend::NGroupPop(top);
  EXPECT_TRUE(padLegend->gameObject().activeSelf());

  // The pad has to be released as well, so that the held W is the only input left. The identifier
  // then becomes none, and the legends swap back.
  fake->SetActions(kPad, 0);
  fake->Hold(KeyCode::W);
  Frames();
  EXPECT_EQ(GamepadGlyph::currentControllerGuid, std::nullopt);
  EXPECT_FALSE(padLegend->gameObject().activeSelf());
  EXPECT_TRUE(keyLegend->gameObject().activeSelf());
}

TEST_F(ControlsTest, KeyMappingChosenByNameAndRecorded) {
  std::vector<KeyMapping::KeyInfo> keys{{Key::Interact, KeyCode::E}};
  MKeyMapping::AddOrUpdateMapping("mine", keys);
  // Choosing by name does two things: it makes the stored mapping current and records the name
  // with the player, from where a later start can read it.
  Controls::SetKeyMapping("mine");
  EXPECT_EQ(KeyMapping::current.name, "mine");
  EXPECT_EQ(KeyMapping::Keycode(Key::Interact, 0), KeyCode::E);
  EXPECT_EQ(MPlayer::instance().keymapping(), "mine");

  MPlayer::instance().keymapping("mine");
  // Clears the current mapping first, so that finding E afterwards proves that
  // InitializeKeyMappings loaded it again from the recorded name.
  KeyMapping::current = KeyMapping{};
  Controls::InitializeKeyMappings();
  EXPECT_EQ(KeyMapping::Keycode(Key::Interact, 0), KeyCode::E);
}
