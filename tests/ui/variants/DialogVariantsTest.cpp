// The four other script windows of the demo's interface, run by scripts through the real window
// code: the speech bubble's timeout and side switch, the inventory dialog's "OK" button, the silent
// film card's colours and missing gutters, and the top title's any-key option.

#include "ui/dialog/DialogFixture.h"

#include <optional>

#include "app/input/KeyFixtures.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "ui/GulText.h"
#include "ui/dialog/OptionButton.h"
#include "ui/dialog/OptionsIconAndSay.h"
#include "ui/variants/InventoryPopup.h"
#include "ui/variants/Popup.h"
#include "ui/variants/SilentMovieDialog.h"
#include "ui/variants/TopTitlePopup.h"
#include "world/WaaRequest.h"
#include "world/commands/WorldCommands.h"
#include "world/WaaServices.h"

using engine::KeyCode;
using Clock = ClockState::Clock;

namespace dialogtest {
namespace {

// An area whose player stands where the test puts it.
class PlayerAt final : public WaaServices {
 public:
  // Empty unless a test sets it, and PlayerPosition() passes the empty value on. The side-switch
  // test fills it before it opens the bubble and moves it again before each frame.
  std::optional<engine::Vec3> player;
  bool FExists() override { return true; }
  engine::GameObject* AreaObject() override { return nullptr; }
  bool FIsLoadingOrGoingToLoad() override { return false; }
  bool FHidePlayer() override { return false; }
  std::string Waaid() override { return "thirsty_mule"; }
  WaaRequest WaareqTeleport() override { return WaaRequest::None; }
  void SetWaareqTeleport(const WaaRequest&) override {}
  void FadeUINextTeleport() override {}
  void TeleportWithPoint(const std::string&, const engine::Vec3&, bool) override {}
  std::optional<engine::Vec3> PlayerPosition() override { return player; }
  std::string MixerSnapshot() override { return {}; }
  void TeleportToSavedWaa(const std::string&) override {}
  void UpdateElementsAfterScript() override {}
  bool FIsWorldPointerDragging() override { return false; }
  engine::Vec2 WorldPointerPosition() override { return {0, 0}; }
  // The world side of commands, as the game's area performs it.
  bool FPerformWorldCommand(MEvalContext& ctx, MCommand& cmd) override { return WorldCommands::FPerform(ctx, cmd); }
};

class DialogVariants : public DialogFixture {
 protected:
  PlayerAt waa;
  // Declared after waa on purpose: members are destroyed in reverse order, so the scope ends while
  // the object it points to still exists.
  engine::ServiceScope<WaaServices> waaScope{&waa};
  engine::GameObject* trigger = nullptr;

  // The base set-up comes first, because the checks and AddScripts() below rely on what it
  // prepares. The instance checks are ASSERTs, since the tests dereference those pointers without
  // looking again.
  void SetUp() override {
    DialogFixture::SetUp();
    ASSERT_NE(Popup::instance, nullptr);
    ASSERT_NE(InventoryPopup::instance, nullptr);
    ASSERT_NE(SilentMovieDialog::instance, nullptr);
    ASSERT_NE(TopTitlePopup::instance, nullptr);
    EXPECT_EQ(Dialog::instance, dialog) << "the variants leave the main window's instance alone";
    trigger = engine::GameObject::Create("barrel");
    // E answers a bubble, Return confirms the item window's button, and K is bound to an action
    // that has nothing to do with confirming, which the any-key test needs.
    UseTestMapping({{Key::Interact, KeyCode::E}, {Key::UI_Confirm, KeyCode::Return}, {Key::Combat_Target_Down, KeyCode::K}});
    // The scripts differ in what they leave out: "item" has no option, so its button must come
    // from the window, and "title" has no SAY, so its page has nothing to show. The film card has
    // a text, an item line and an option together.
    AddScripts(R"({
      "bubble": {"popup": [["SAY", "Mind the barrel."]], "popup_sign": [["SAY", "KEEP OUT."]]},
      "item": {"invpopup": [["SAY", "Smells like beans."]]},
      "film": {"silentmovie": [["SAY", "Meanwhile..."], ["ADDITEM", "beans"], ["OPTION", "bye", "Go on."]],
               "bye": [["EXIT"]]},
      "title": {"toptitle": [["ANYKEYOPTION", "done", "Press any key"]], "done": [["INCFLAG", "title_done"]]}})");
  }
  // The context is a local that ends with this call, while the tests go on to examine windows that
  // are still open.
  void Run(const std::string& script, const std::string& entry) {
    ScriptContext ctx(script, entry, &MPlayer::instance(), nullptr, nullptr, false);
    ctx.Run();
  }
  // Primes the bubble as the player controller does for an element's trigger, then runs it.
  void Trigger(const std::string& entry, bool fUntriggerOnMovement = false, engine::Vec3 pos = {0, 0, 0}) {
    DialogServices::Instance().PrimePopup(pos, trigger, fUntriggerOnMovement);
    Run("bubble", entry);
  }
  static double WorldTime() { return ClockState::T(Clock::World); }
  // Frames until the bubble closes (or the limit passes); the World-clock time it closed at.
  double RunUntilClosed(double limit = 4) {
    // The limit counts seconds of the World clock, so that clock has to be running here; the pause
    // test pops its pause before calling. When the limit runs out the current time is returned as
    // well, about 4 seconds on, which no expected closing time in the table comes near.
    double start = WorldTime();
    while (Popup::instance->isTriggered() && WorldTime() - start < limit) Frames();
    return WorldTime();
  }
  // The origin of the bubble's parent in world space. Offsets added to it can therefore be
  // compared with the bubble's localPosition().
  static engine::Vec3 Centre() {
    return Popup::instance->transform().parent()->TransformPoint({0, 0, 0});
  }
};

TEST_F(DialogVariants, TheBubbleStaysAtLeastItsShowTimeAndClosesATimeoutAfterTheLeave) {
  struct Case {
    const char* what;
    double leaveAfter;  // World-clock seconds after opening; negative: moves instead of leaving
    bool fUntriggerOnMovement;
    double closesAfter;
  };
  // Each row closes one second after its leave: 0 gives 1.0, 0.5 gives 1.5, and a move at 0.25
  // gives 1.25. The first row also shows that leaving at once does not close the bubble at once.
  const Case cases[] = {
      {"in and straight out", 0, false, 1.0},
      {"out after half a second", 0.5, false, 1.5},
      {"moving away with the movement flag", -0.25, true, 1.25},
  };
  for (const Case& c : cases) {
    Trigger("popup", c.fUntriggerOnMovement);
    ASSERT_TRUE(Popup::instance->isTriggered()) << c.what;
    EXPECT_FALSE(ClockState::IsPaused(Clock::World)) << "the bubble does not pause the world";
    double t0 = WorldTime();
    while (WorldTime() - t0 < std::abs(c.leaveAfter)) Frames();
    // Only the sign chooses the event, its size having been used up as the wait above. Zero counts
    // as leaving the trigger.
    if (c.leaveAfter < 0)
      DialogServices::Instance().OnPlayerMoved();
    else
      DialogServices::Instance().OnPlayerExitTrigger();
    double closed = RunUntilClosed();
    // Both the wait and the closing are noticed only at frame ends, so each can come up to a frame
    // late.
    EXPECT_NEAR(closed - t0, c.closesAfter, 2 * kFrame) << c.what;
    Frames(20);
  }
}

TEST_F(DialogVariants, StandingInTheTriggerKeepsTheBubbleAndAPausedWorldStopsTheCountdown) {
  Trigger("popup");
  DialogServices::Instance().OnPlayerMoved();  // still inside the trigger: forgotten
  Frames(200);
  EXPECT_TRUE(Popup::instance->isTriggered());
  EXPECT_TRUE(DialogServices::Instance().FIsScriptTriggered(DialogServices::Window::Popup, "bubble"))
      << "the bubble still belongs to its ended script";

  DialogServices::Instance().OnPlayerExitTrigger();
  // No frame runs between the leave and the pause, so the whole countdown is still ahead when the
  // World clock stops.
  ClockState::PushPause(Clock::World);
  Frames(200);
  EXPECT_TRUE(Popup::instance->isTriggered()) << "a menu pausing the world stops the countdown";
  ClockState::PopPause(Clock::World);
  RunUntilClosed();
  EXPECT_FALSE(Popup::instance->isTriggered());
}

TEST_F(DialogVariants, TheMainDialogAndClosePopupCloseTheBubble) {
  Trigger("popup");
  // "talk" offers an option, which keeps the main dialog open for the check. "hush" holds nothing
  // but the command, so there the closing cannot be put down to a page of text.
  AddScripts(R"({"talk": {"start": [["SAY", "Howdy."], ["OPTION", "bye", "Bye."]], "bye": [["EXIT"]]},
                 "hush": {"start": [["CLOSEPOPUP"]]}})");
  Run("talk", "start");
  EXPECT_TRUE(dialog->isTriggered());
  EXPECT_FALSE(Popup::instance->isTriggered());
  // The main dialog has to be gone before the second half, or it could be what closes the next
  // bubble.
  dialog->ForceUntrigger();
  Frames(20);

  Trigger("popup");
  ASSERT_TRUE(Popup::instance->isTriggered());
  Run("hush", "start");
  EXPECT_FALSE(Popup::instance->isTriggered());
}

// The bubble hangs left of the head right of the centre, and changes sides only past the slack.
TEST_F(DialogVariants, AHeadBubbleSwitchesSidesOnlyPastTheSlack) {
  struct Step {
    float x;  // the player's distance from the centre
    bool left;
  };
  // The order matters, as each result depends on the side before it. From the left side, -5 and -9
  // change nothing and -11 switches to the right; from there 5 and 9 change nothing and 11
  // switches back. The same x of 5 thus gives left at the start and right later.
  const Step steps[] = {{5, true}, {-5, true}, {-9, true}, {-11, false}, {5, false}, {9, false}, {11, true}};
  // Set before the bubble opens, so that its first placement already sees the player at the first
  // step.
  waa.player = Centre() + engine::Vec3{steps[0].x, 0, 0};
  Trigger("popup");
  for (const Step& s : steps) {
    waa.player = Centre() + engine::Vec3{s.x, 0, 0};
    Frames();
    EXPECT_EQ(Popup::instance->usingLeftBackground(), s.left) << "at " << s.x;
    EXPECT_EQ(Popup::instance->background().artLeftSide.get()->activeSelf(), s.left);
    EXPECT_EQ(Popup::instance->background().artRightSide.get()->activeSelf(), !s.left);
    float x = Popup::instance->transform().localPosition().x;
    // Both values are measured from the parent's origin: a left bubble must have the smaller x, a
    // right one must not.
    EXPECT_EQ(x < s.x, s.left) << "the bubble stands on its side of the head";
  }
}

TEST_F(DialogVariants, ASignBubbleStandsAtItsElementInsideTheScreen) {
  // 5000 to the right lies far beyond the parent's edge, so the position has to be pulled back in.
  DialogServices::Instance().PrimePopup(Centre() + engine::Vec3{5000, 0, 0}, trigger, false);
  Run("saloon_notice", "popup_sign");
  ASSERT_TRUE(Popup::instance->isTriggered());
  const Popup& p = *Popup::instance;
  EXPECT_FALSE(p.background().headPositioning) << "the background of its entry state";
  auto* parent = p.transform().parent()->gameObject().GetComponent<engine::RectTransform>();
  auto* bubble = p.transform().GetChild(0)->gameObject().GetComponent<engine::RectTransform>();
  // The bubble's right edge touches the parent's, with the centre rounded to a whole number. For
  // example, an xMax of 640 and a width of 101 give 589.5, which rounds to 590.
  EXPECT_FLOAT_EQ(p.transform().localPosition().x, std::nearbyint(parent->rect().xMax() - bubble->rect().width / 2));
}

// One option in a bubble is named by the Interact key and picked by it; with two, the digits pick.
TEST_F(DialogVariants, ABubblesOptionsAnswerInteractAloneOrTheDigits) {
  // Each option leads to an entry that raises its own flag, so the flag's count tells which option
  // was picked and how often.
  AddScripts(R"({"chat": {"popup": [["SAY", "Psst."], ["OPTION", "one", "What?"]], "one": [["INCFLAG", "picked_one"]],
                          "popup_two": [["SAY", "Psst."], ["OPTION", "one", "What?"], ["OPTION", "two", "No."]],
                          "two": [["INCFLAG", "picked_two"]]}})");
  DialogServices::Instance().PrimePopup({0, 0, 0}, trigger, false);
  Run("chat", "popup");
  ASSERT_EQ(Popup::instance->buttons().size(), 1u);
  OptionButton& only = *Popup::instance->buttons()[0];
  EXPECT_EQ(only.hotkeyText->text(), "[E]");
  Frames(2);
  Press(KeyCode::E);
  EXPECT_EQ(MPlayer::instance().GetInt("picked_one"), 1);

  DialogServices::Instance().PrimePopup({0, 0, 0}, engine::GameObject::Create("crate"), false);
  Run("chat", "popup_two");
  ASSERT_EQ(Popup::instance->buttons().size(), 2u);
  Frames(2);
  Press(KeyCode::E);
  EXPECT_EQ(MPlayer::instance().GetInt("picked_two"), 0) << "Interact picks nothing among two";
  Press(KeyCode::Digit2);
  EXPECT_EQ(MPlayer::instance().GetInt("picked_two"), 1);
}

TEST_F(DialogVariants, AnItemTextGetsAnOkButtonThatClosesTheWindowAndEndsTheScript) {
  Run("item", "invpopup");
  InventoryPopup& w = *InventoryPopup::instance;
  ASSERT_TRUE(w.isTriggered());
  Frames();
  EXPECT_FALSE(ClockState::IsPaused(Clock::World)) << "only interface keys are disabled";
  EXPECT_FALSE(Controls::allowUIKeys());
  ASSERT_EQ(w.buttons().size(), 1u);
  EXPECT_EQ(w.buttons()[0]->label(), "OK");
  // The item script has run to its end by now, yet the window must still hold its context; the key
  // press below is what releases it.
  ASSERT_NE(w.scriptContext(), nullptr) << "the script stays until the window closes";
  Frames(2);
  Press(KeyCode::Return);
  EXPECT_FALSE(w.isTriggered());
  EXPECT_EQ(w.scriptContext(), nullptr);
  EXPECT_TRUE(Controls::allowUIKeys());
}

TEST_F(DialogVariants, TheSilentCardShowsBlackTextWhiteAndWhitePicturesGreyWithoutGutters) {
  Run("film", "silentmovie");
  SilentMovieDialog& w = *SilentMovieDialog::instance;
  ASSERT_TRUE(w.isTriggered());
  Frames();
  EXPECT_TRUE(ClockState::IsPaused(Clock::World));
  // Without this the colour check would pass unnoticed if no text matched.
  bool sawText = false;
  for (GulText* t : w.contentParent.get()->gameObject().GetComponentsInChildren<GulText>(true))
    if (t->text() == "Meanwhile...") {
      sawText = true;
      EXPECT_EQ(t->color(), (engine::Color{1, 1, 1, 1}));
    }
  EXPECT_TRUE(sawText);
  auto lines = w.contentParent.get()->gameObject().GetComponentsInChildren<OptionsIconAndSay>(true);
  // The script's ADDITEM accounts for the one icon line.
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0]->iconImage->color(), SilentMovieDialog::GREY);
  for (engine::Transform* block : w.contentParent.get()->gameObject().transform().children()) {
    if (block->gameObject().GetComponent<OptionsContentBlock>()) {
      EXPECT_EQ(block->gameObject().name(), "content_block_nogutters");
    }
  }
}

TEST_F(DialogVariants, ATopTitleAnyKeyOptionAnswersEvenUnderAnotherScreensKeys) {
  Run("title", "toptitle");
  TopTitlePopup& w = *TopTitlePopup::instance;
  ASSERT_TRUE(w.isTriggered());
  // The script has only an option and no text, so the page object must be inactive although the
  // window is triggered.
  EXPECT_FALSE(w.contentParent.get()->gameObject().activeSelf()) << "a title of options alone hides its page";
  // Puts another key group on top of the title's own, as a screen opened over it would. The number
  // returned is needed to pop it again, and nothing in between can end the test early and leave it
  // pushed.
  int other = ControlLegend::NGroupPush();
  Frames(2);
  // K is mapped to a combat action, so an answer to it shows that the option does not wait for the
  // confirm key.
  Press(KeyCode::K);
  EXPECT_EQ(MPlayer::instance().GetInt("title_done"), 1);
  ControlLegend::NGroupPop(other);
}

}  // namespace
}  // namespace dialogtest
