// The dormant developer console: its hot-keys read nothing, its command line takes no character
// and nothing typed reaches the script runner; its interpreter, called directly, follows the
// slash-command table.

#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "app/ClockState.h"
#include "app/input/Controls.h"
#include "app/DebugOverlay.h"
#include "data/log/MLog.h"
#include "data/player/MPlayer.h"
#include "data/log/ModelLog.h"
#include "engine/core/Resets.h"
#include "engine/ui/Text.h"
#include "engine/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/SceneGraph.h"
#include "engine/core/Template.h"
#include "engine/input/FakeInputDevice.h"
#include "engine/input/Input.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/InputField.h"
#include "engine/ui/UIReflect.h"
#include "world/WaaServices.h"

namespace {

// Builds a small console from a template, with a command line, a panel group and an fps object,
// and feeds it held keys from a fake device. Tests reach the console through its singleton and
// either step frames or call its methods directly.
class DebugOverlayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Component types are registered before the template is parsed and instantiated, because the
    // template names them by string.
    engine::RegisterUIComponents();
    engine::ComponentRegistry::Register<DebugOverlay>("DebugOverlay");
    engine::Canvas::SetRenderSize(400, 300);
    fake = &engine::FakeInputDevice::Install();
    engine::Input::instance().Attach(driver.engine());
    ClockState::instance();
    Controls::instance();
    // References such as "console/group/line" are paths from the template's root, so renaming a
    // child here means changing the paths that lead to it.
    auto tmpl = engine::Template::Parse(R"({"name": "ui", "components": [{"type": "RectTransform"}, {"type": "Canvas"}],
      "children": [{"name": "console", "components": [{"type": "RectTransform"},
          {"type": "DebugOverlay", "commandLine": "console/group/line", "consoleGroup": "console/group",
           "fpsInfoObject": "console/fps"}],
        "children": [
          {"name": "group", "components": [{"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
             {"type": "CanvasGroup"}],
           "children": [{"name": "line", "components": [{"type": "RectTransform", "sizeDelta": [300, 30]}, {"type": "Image"},
               {"type": "InputField", "textComponent": "console/group/line/text"}],
             "children": [{"name": "text", "components": [{"type": "RectTransform"}, {"type": "Text"}]}]}]},
          {"name": "fps", "components": [{"type": "RectTransform"}]}]}]})",
                                        "console");
    ASSERT_NE(tmpl, nullptr);
    root = engine::Instantiate(*tmpl);
    console = DebugOverlay::instance();
    ASSERT_NE(console, nullptr);
  }
  void TearDown() override { engine::Resets::RunAll(); }  // the scene goes before the fixture
  void Frames(int n = 1) { driver.Run(n, 1.0 / 60.0); }
  // Goes through the console's own reference, so the tests look at the same field the console
  // uses.
  engine::InputField* line() const { return console->commandLine.get(); }

  engine::FrameDriver driver;
  engine::FakeInputDevice* fake = nullptr;
  // The scene owns both objects below; these pointers are not to be used once the scene is reset.
  engine::GameObject* root = nullptr;
  DebugOverlay* console = nullptr;
};

TEST_F(DebugOverlayTest, StartsHiddenWithItsPanelsOff) {
  EXPECT_FALSE(console->visible());
  EXPECT_FALSE(console->interactable());
  // activeSelf reads the object's own flag, so each panel must itself be switched off.
  EXPECT_FALSE(root->transform().Find("console/fps")->gameObject().activeSelf());
  EXPECT_FALSE(root->transform().Find("console/group")->gameObject().activeSelf());
}

TEST_F(DebugOverlayTest, DeveloperKeysReadNothing) {
  WaaRequest before = WaaServices::Instance().WaareqTeleport();
  for (engine::KeyCode k : {engine::KeyCode::D, engine::KeyCode::LeftShift, engine::KeyCode::RightShift,
                            engine::KeyCode::LeftControl, engine::KeyCode::BackQuote})
    fake->Hold(k);
  Frames(2);
  // Shows that the fake key does reach the engine's input, so the false results below come from
  // the developer controls and not from a key that was never down.
  EXPECT_TRUE(engine::Input::instance().GetKey(engine::KeyCode::D)) << "the keys are down";
  EXPECT_FALSE(Controls::dev().GetKeycodeDown(engine::KeyCode::D));
  EXPECT_FALSE(Controls::dev().GetKeycode(engine::KeyCode::LeftShift));
  // One more update by hand while the keys are still held.
  console->Update();
  EXPECT_EQ(WaaServices::Instance().WaareqTeleport().waaid, before.waaid) << "no jump to the test area";
  EXPECT_FALSE(console->visible());
}

TEST_F(DebugOverlayTest, TheCommandLineTakesNoCharacterAndNothingReachesTheRunner) {
  // A marker line: a clear command that ran would remove it, and a script command that logged
  // would add a second line.
  MLog::Instance().AddLine("kept");
  DebugOverlayState state;
  // The state's hooks are called directly, without a state machine: push and enter here, exit and
  // pop at the end.
  state.OnPush();
  state.OnEnter();
  EXPECT_TRUE(console->visible());
  EXPECT_TRUE(line()->isFocused());
  engine::UIInputFrame f;
  f.hasPointer = false;
  f.textInput = "/cls";
  engine::EventSystem::instance().Process(f);
  f.textInput = "log(hello)";
  // Text and Return arrive in the same frame, which would submit the command if the field took
  // characters.
  f.keysPressed = {engine::KeyCode::Return};
  engine::EventSystem::instance().Process(f);
  // An empty field could also mean that the line was submitted and then cleared, so the log is
  // checked as well.
  EXPECT_EQ(line()->text(), "");
  EXPECT_EQ(MLog::Instance().lines(), 1) << "neither the clear nor the script command ran";
  EXPECT_EQ(MLog::Instance().GetLog(0, 1), "kept");
  Frames(2);
  EXPECT_TRUE(console->fixedCursor());
  state.OnExit();
  state.OnPop();
  EXPECT_FALSE(console->visible());
  EXPECT_FALSE(console->interactable());
}

TEST_F(DebugOverlayTest, ClockRatioCommand) {
  struct Case {
    // The ratio persists from row to row, so a refused line expects the value before it: after
    // 2.5, a negative number, a word and a doubled space all leave 2.5. A value of 250 is cut to
    // 100, and no argument restores 1.
    const char* line;
    double expected;
  } cases[] = {{"/clock 250", 100}, {"/c 2.5", 2.5}, {"/clock -1", 2.5}, {"/clock fast", 2.5},
               {"/clock  5", 2.5}, {"/CLOCK 3", 3}, {"/clock", 1}};
  for (const Case& c : cases) {
    console->RunString(c.line);
    Frames(1);
    EXPECT_DOUBLE_EQ(ClockState::Rdt(ClockState::Clock::Dialog), c.expected) << c.line;
  }
}

TEST_F(DebugOverlayTest, LogAndClearCommands) {
  // Surrounding spaces are ignored, and without an argument the command lists the categories, one
  // line each.
  console->RunString("  /log  ");
  ASSERT_EQ(MLog::Instance().lines(), 3);
  EXPECT_EQ(MLog::Instance().GetLog(0, 1), "Logging category [DATA] is enabled");
  EXPECT_EQ(MLog::Instance().GetLog(1, 1), "Logging category [ENGINE] is disabled");
  // The category matches in lower case and is toggled; the answer is appended after the three
  // listed lines, at index 3.
  console->RunString("/log data");
  EXPECT_EQ(MLog::Instance().GetLog(3, 1), "Logging category [DATA] changed to disabled");
  EXPECT_TRUE(MLog::FIgnoreCategory("DATA"));
  console->RunString("/cls");
  EXPECT_EQ(MLog::Instance().lines(), 0);
  // The log has just been emptied, so a count of 0 shows that an unknown command, a question-mark
  // line and an empty line write nothing to it.
  console->RunString("/nosuchthing 1 2");
  console->RunString("?1+2");
  console->RunString("");
  EXPECT_EQ(MLog::Instance().lines(), 0);
}

TEST_F(DebugOverlayTest, ScriptCommandsByNameWithTheirArgument) {
  MPlayer::ResetInstance();
  // Both forms are accepted: name with parentheses, or name and argument after a space. Without a
  // value the flag becomes 1.
  console->RunString("addflag(dusty_trail, 3)");
  console->RunString("addflag gravel_boys");
  console->RunString("nosuchcommand(x)");
  EXPECT_EQ(MPlayer::instance().GetInt("dusty_trail", 0), 3);
  EXPECT_EQ(MPlayer::instance().GetInt("gravel_boys", 0), 1);
  MPlayer::ResetInstance();
}

// The console of the demo's main scene: present, hidden, and its log view shows the game log.
TEST_F(DebugOverlayTest, TheMainSceneHoldsTheDormantConsoleWithItsLogView) {
  // Removes the console that SetUp built, so that instance() below can only be the scene's. The
  // fixture's root and console pointers are stale from here on.
  engine::SceneGraph::Reset();
  engine::ComponentRegistry::Register<ModelLog>("ModelLog");
  std::ifstream in(GULCH_CONTENT_DIR "/packs/main_scene/assets/scenes/Gulchward.scene");
  std::stringstream text;
  text << in.rdbuf();
  nlohmann::json scene = nlohmann::json::parse(text.str());
  nlohmann::json node;
  // Top-level objects only; node stays null when none has the name, which the assertion below
  // catches.
  for (const auto& o : scene["objects"])
    if (o.value("name", "") == "console") node = o;
  ASSERT_FALSE(node.is_null());
  // The node is wrapped in an object list of its own, so only the console is built and not the
  // rest of the scene.
  auto tmpl = engine::Template::Parse(nlohmann::json{{"objects", {node}}}.dump(), "console");
  ASSERT_NE(tmpl, nullptr);
  auto roots = engine::InstantiateScene(*tmpl);
  ASSERT_EQ(roots.size(), 1u);
  engine::GameObject* go = roots[0];
  ASSERT_NE(DebugOverlay::instance(), nullptr);
  EXPECT_FALSE(DebugOverlay::instance()->visible());
  ASSERT_NE(DebugOverlay::instance()->commandLine.get(), nullptr);
  // The argument includes inactive objects, needed because the hidden console keeps its panels
  // switched off.
  auto* view = go->GetComponentInChildren<ModelLog>(true);
  ASSERT_NE(view, nullptr);
  MLog::Instance().AddLine("Howdy");
  // Updated by hand, since no frame is stepped in this test.
  view->Update();
  EXPECT_EQ(view->textArea->text(), "Howdy");
}

}  // namespace
