// The page layout the display commands build (blocks, picture columns, separators, remembered
// pictures and portraits), and the demo's conversations played by key presses, with a picture
// of a first page.

#include <cstdio>
#include <cstdlib>

#include "DialogFixture.h"
#include "app/input/KeyFixtures.h"
#include "engine/PictureDump.h"
#include "engine/render/Renderer.h"
#include "data/player/MPlayer.h"
#include "data/util/TFN.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "ui/GulText.h"
#include "ui/dialog/OptionsContentBlock.h"

using engine::KeyCode;

namespace dialogtest {
namespace {

using DialogPage = DialogFixture;

// One child of the page, reduced to what the tests compare. The side is 0 for none, 1 for left and
// 2 for right; a separator keeps the defaults in everything but its kind.
struct BlockView {
  std::string kind;  // "block", "separator", "invisible_separator"
  int side = 0;
  int lines = 0;
  bool leftPicture = false, rightPicture = false;
};

// Reads only the direct children, in page order. A child without an OptionsContentBlock counts as
// a separator, and its object name tells the invisible kind from the visible one.
std::vector<BlockView> Page(Dialog& dialog) {
  std::vector<BlockView> out;
  for (engine::Transform* child : dialog.contentParent->gameObject().transform().children()) {
    BlockView v;
    if (auto* block = child->gameObject().GetComponent<OptionsContentBlock>()) {
      v.kind = "block";
      v.side = static_cast<int>(block->side());
      v.lines = block->contentParent->gameObject().transform().childCount();
      v.leftPicture = block->leftPictureParent->gameObject().transform().childCount() > 0;
      v.rightPicture = block->rightPictureParent->gameObject().transform().childCount() > 0;
    } else {
      v.kind = child->gameObject().name() == "invisible_separator" ? "invisible_separator" : "separator";
    }
    out.push_back(v);
  }
  return out;
}

// Gives a page as one string so that a mismatch prints whole. A left block with one line and a
// picture reads "block(1,1,L) "; every entry ends with a space, so expected strings do too.
std::string Describe(const std::vector<BlockView>& page) {
  std::string out;
  for (const auto& v : page) {
    out += v.kind;
    if (v.kind == "block")
      out += "(" + std::to_string(v.side) + "," + std::to_string(v.lines) + (v.leftPicture ? ",L" : "") +
             (v.rightPicture ? ",R" : "") + ")";
    out += " ";
  }
  return out;
}

// The texts shown on the page, in order.
std::vector<std::string> Texts(Dialog& dialog) {
  std::vector<std::string> out;
  for (GulText* t : dialog.contentParent->gameObject().GetComponentsInChildren<GulText>())
    if (!t->text().empty()) out.push_back(t->text());
  return out;
}

// Matches a whole text, not a part of one: "Left" is not found in an unsplit "Left/right/more".
bool Has(const std::vector<std::string>& texts, const std::string& text) {
  return std::find(texts.begin(), texts.end(), text) != texts.end();
}

TEST_F(DialogPage, LinesJoinTheUnseenBlockOfTheirSideAndPicturesAreRemembered) {
  AddScripts(R"({"layout": {
    "start": [["SAY", "One."], ["SAY", "Two."], ["LEFTPICTURE", "npc_deputy"], ["LEFTSAY", "Beside it."],
              ["OPTION", "next", "Next."]],
    "next": [["SAY", "Later."], ["LEFTSAY", "The picture again."], ["OPTION", "portrait", "On."]],
    "portrait": [["LEFTPORTRAIT", "player"], ["LEFTPICTURE", "npc_storekeeper"], ["OPTION", "speak", "On."]],
    "speak": [["LEFTSAY", "Who shows?"], ["SAYCOLUMNS", "Left/right/more"], ["OPTION", "bye", "Bye."]],
    "bye": [["EXIT"]]}})");
  {
    // The context is gone before the first key press; the later states are reached through the
    // dialog's options alone.
    ScriptContext ctx("layout", &MPlayer::instance(), nullptr, nullptr, false);
    ctx.Run();
  }
  // "One." and "Two." share the block of no side. The picture opens a left block that "Beside it."
  // then joins; the picture stands in its own column and is not counted as a line.
  EXPECT_EQ(Describe(Page(*dialog)), "block(0,2) block(1,1,L) ") << "no separators inside one run";
  EXPECT_NE(dialog->sprLeftLast(), nullptr);
  Settle();
  Press(KeyCode::Digit1);
  EXPECT_EQ(Describe(Page(*dialog)), "block(0,2) block(1,1,L) separator block(0,1) block(1,1,L) ")
      << "a seen block is followed by a separator; a new left block shows the last left picture";
  Settle();
  // This press runs the "portrait" state, which sets a portrait and then a picture but says
  // nothing; the next one runs "speak", whose left line has to choose between them.
  Press(KeyCode::Digit1);
  Settle();
  Press(KeyCode::Digit1);
  std::vector<BlockView> page = Page(*dialog);
  // Stops the test on a short page, because the unsigned size() - 2 below would wrap around on a
  // page of fewer than two entries.
  ASSERT_GE(page.size(), 3u);
  // The last run: the speech block, then the columns line in a block of no side.
  EXPECT_EQ(page[page.size() - 2].kind, "block");
  EXPECT_EQ(page[page.size() - 2].side, 1);
  EXPECT_EQ(page.back().side, 0);
  // The portrait wins over the later picture: the new left block holds a portrait (its frame).
  auto* speech = dialog->contentParent->gameObject().transform().GetChild(static_cast<int>(page.size()) - 2)
                     ->gameObject().GetComponent<OptionsContentBlock>();
  ASSERT_NE(speech, nullptr);
  // Exactly one child: the portrait replaces the remembered picture instead of joining it in the
  // column.
  ASSERT_EQ(speech->leftPictureParent->gameObject().transform().childCount(), 1);
  EXPECT_EQ(speech->leftPictureParent->gameObject().transform().GetChild(0)->gameObject().name(), "portrait");
  std::vector<std::string> texts = Texts(*dialog);
  EXPECT_TRUE(Has(texts, "Left")) << "columns split at the first slash";
  EXPECT_TRUE(Has(texts, "right/more"));
}

// Which column a picture command fills, and the gutters of the block it makes.
TEST_F(DialogPage, PictureSidesAndGutters) {
  // An argument of ",right" moves PICTURE and LEFTPICTURE to the right column, while ",left" does
  // not move RIGHTPICTURE. NOGUTTERS alone switches to the template without gutters, and with "0"
  // it leaves them in place.
  struct Case {
    const char* commands;
    int side;
    const char* block;  // the template the picture's block came from
  } cases[] = {
      {R"(["PICTURE", "npc_deputy"])", 1, "content_block"},
      {R"(["PICTURE", "npc_deputy,right"])", 2, "content_block"},
      {R"(["LEFTPICTURE", "npc_deputy,right"])", 2, "content_block"},
      {R"(["PICTURELEFT", "npc_deputy"])", 1, "content_block"},
      {R"(["RIGHTPICTURE", "npc_deputy,left"])", 2, "content_block"},
      {R"(["PICTURERIGHT", "npc_deputy"])", 2, "content_block"},
      {R"(["NOGUTTERS"], ["PICTURE", "npc_deputy"])", 1, "content_block_nogutters"},
      {R"(["NOGUTTERS", "0"], ["PICTURE", "npc_deputy"])", 1, "content_block"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.commands);
    std::string id = "pic" + std::to_string(n++);
    // Wraps the case's commands in a script of its own, pic0, pic1 and so on. The option after
    // them gives the page something to wait on.
    AddScripts("{\"" + id + R"(": {"start": [)" + c.commands + R"(, ["OPTION", "bye", "Bye."]], "bye": [["EXIT"]]}})");
    {
      ScriptContext ctx(id, &MPlayer::instance(), nullptr, nullptr, false);
      ctx.Run();
    }
    std::vector<BlockView> page = Page(*dialog);
    ASSERT_EQ(page.size(), 1u);
    EXPECT_EQ(page[0].side, c.side);
    EXPECT_EQ(page[0].leftPicture, c.side == 1);
    EXPECT_EQ(page[0].rightPicture, c.side == 2);
    EXPECT_EQ(dialog->contentParent->gameObject().transform().GetChild(0)->gameObject().name(), c.block);
    // Closes the window without choosing the option. The frames below let the closing finish,
    // since the next case expects a page of exactly one block.
    dialog->ForceUntrigger();
    EXPECT_FALSE(dialog->fNoGutters()) << "gutters come back when the window closes";
    Frames(8);
  }
}

TEST_F(DialogPage, TheDeputysConversationRunsByKeysToItsEnd) {
  MPlayer::instance().SetString("name", "Dot");
  {
    ScriptContext ctx("deputy_quill", &MPlayer::instance(), nullptr, nullptr, false);
    ctx.Run();
  }
  ASSERT_TRUE(dialog->isTriggered());
  Settle();
  std::vector<std::string> texts = Texts(*dialog);
  EXPECT_TRUE(Has(texts, "Deputy Quill, at your service. Mostly."));
  // Labels come in page order, so Digit2 below picks the question about news.
  EXPECT_EQ(Labels(), (std::vector<std::string>{"I'll see to it.", "\"Any other news?\"", "Deputize me"}));

  Press(KeyCode::Digit2);
  Settle();
  texts = Texts(*dialog);
  EXPECT_FALSE(Has(texts, "Deputy Quill, at your service. Mostly.")) << "cleared";
  EXPECT_TRUE(Has(texts, "~ Cinder Flats Notice Board ~"));
  EXPECT_TRUE(Has(texts, "And me, on the town's only poster."));
  EXPECT_EQ(Labels(), (std::vector<std::string>{"Can I sign your ledger?", "\"What's the reward?\"", "Thanks, Deputy."}));

  Press(KeyCode::Keypad2);  // the greyed reward takes no digit: 2 is "Thanks, Deputy."
  EXPECT_FALSE(dialog->isTriggered()) << "the conversation ended";
  Frames(8);
  EXPECT_FALSE(dialog->gameObject().activeSelf());
  // The window's pause on the World clock must be given back; a count left above zero would keep
  // the world standing after the talk.
  EXPECT_EQ(ClockState::instance().pauseCount(ClockState::Clock::World), 0);
}

TEST_F(DialogPage, TheStorekeepersConversationEndsInHerStore) {
  MPlayer::instance().SetString("name", "Dot");
  {
    ScriptContext ctx("hattie", &MPlayer::instance(), nullptr, nullptr, false);
    ctx.Run();
  }
  Settle();
  ASSERT_EQ(Labels().size(), 5u);
  Press(KeyCode::Digit1);  // beans, then on to the well
  Settle();
  std::vector<std::string> texts = Texts(*dialog);
  EXPECT_TRUE(Has(texts, "Here, on the house. Beans keep a body going."));
  EXPECT_TRUE(Has(texts, "That's the canyon, up past the mesa."));
  EXPECT_EQ(Labels(), std::vector<std::string>{"Much obliged."});
  EXPECT_EQ(MPlayer::instance().CItem("beans"), 2);
  Press(KeyCode::Return);
  Settle();
  // The labels outlive the conversation here, so whether it has ended is read from isTriggered and
  // not from an empty list.
  EXPECT_EQ(Labels(), std::vector<std::string>{"Much obliged."}) << "the state that closes keeps the clicked button";
  EXPECT_FALSE(dialog->isTriggered());
  EXPECT_TRUE(main->state_machine().HasState("store")) << "the exit opens her store";
}

TEST_F(DialogPage, APictureOfTheFirstPageShowsItsTextAndOptions) {
  constexpr int W = 1280, H = 720;
  auto renderer = engine::Renderer::CreateOffscreen(W, H);
  ASSERT_TRUE(renderer && renderer->isValid());
  {
    ScriptContext ctx("deputy_quill", &MPlayer::instance(), nullptr, nullptr, false);
    ctx.Run();
  }
  Settle();
  // Brings the layout up to date before drawing, so the rectangles measured below match the places
  // where the texts were drawn.
  engine::Canvas::ForceUpdateCanvases();
  renderer->SetRenderTarget(nullptr);
  renderer->Clear({0, 0, 0, 1});
  engine::UISystem::Render(*renderer);
  // Written before the checks, so the picture is there to look at even when they fail. Without the
  // variable nothing is written.
  if (const char* dump = std::getenv("GULCH_DUMP_PICTURE")) picturedump::DumpPicture(*renderer, W, H, dump);
  // Dark ink inside an object's rectangle (canvas pixels, y up).
  auto inkIn = [&](engine::RectTransform& rt, int dark = 110) {
    engine::Vec3 c[4];
    rt.GetWorldCorners(c);
    int n = 0;
    for (int y = static_cast<int>(c[0].y); y < static_cast<int>(c[2].y); ++y)
      for (int x = static_cast<int>(c[0].x); x < static_cast<int>(c[2].x); ++x) {
        // A rectangle may reach past the canvas; those pixels are skipped before they are read.
        if (x < 0 || y < 0 || x >= W || y >= H) continue;
        // Canvas y runs up and picture rows run down: y = 0 reads row 719 and y = 719 reads row 0.
        engine::Pixel p = renderer->ReadPixel(x, H - 1 - y);
        // All three channels must be dark, so a strong colour such as (200, 40, 40) is not taken
        // for ink.
        if (p.r < dark && p.g < dark && p.b < dark) ++n;
      }
    return n;
  };
  int lines = 0;
  for (GulText* t : dialog->contentParent->gameObject().GetComponentsInChildren<GulText>()) {
    // Short texts are neither measured nor counted, which leaves the three long ones expected
    // below.
    if (t->text().size() < 10) continue;
    ++lines;
    EXPECT_GT(inkIn(*t->gameObject().GetComponent<engine::RectTransform>()), 100) << t->text();
  }
  EXPECT_EQ(lines, 3) << "the deputy's speech, the paragraph and the new place on the map";
  ASSERT_EQ(dialog->buttons().size(), 3u);
  for (const auto& b : dialog->buttons()) {
    // A greyed label's ink is half transparent.
    int dark = b->interactable ? 110 : 160;
    // Half-transparent black over paper of 240 comes out at 120: over the usual limit of 110 but
    // under the 160 used for a greyed label.
    EXPECT_GT(inkIn(*b->labelText->gameObject().GetComponent<engine::RectTransform>(), dark), 40) << b->label();
    engine::Vec3 c[4];
    b->gameObject().GetComponent<engine::RectTransform>()->GetWorldCorners(c);
    // Samples four pixels in from the right edge at half height. The picture was cleared to black,
    // so a red above 180 can only come from something painted there.
    engine::Pixel bg = renderer->ReadPixel(static_cast<int>(c[2].x) - 4, H - 1 - static_cast<int>((c[0].y + c[2].y) / 2));
    EXPECT_GT(bg.r, 180) << "the button's paper at its right end, " << b->label();
  }
  EXPECT_GT(inkIn(*dialog->buttons()[0]->hotkeyText->gameObject().GetComponent<engine::RectTransform>()), 10) << "[1]";
}

}  // namespace
}  // namespace dialogtest

namespace dialogtest {
namespace {

// Portraits are dressed by the world's portrait builder: the player's from the worn gear, each
// facing the text (a right portrait is mirrored), and an element the area lacks shows the
// template's defaults.
TEST_F(DialogPage, PortraitsAreDressedFromTheGearAndFaceTheText) {
  MPlayer& player = MPlayer::instance();
  // The slot is set before the item is added, and the assertion below makes sure the hat is worn
  // and not merely carried.
  player.gear.Set("hat", 0);  // the slot a new character has
  player.AddItem("hat", 1, TFN::True);
  ASSERT_NE(player.ItemGetGear("hat"), nullptr);
  AddScripts(R"({"faces": {
    "start": [["LEFTPORTRAIT", "player"], ["SAY", "Me."], ["RIGHTPORTRAIT", "player"], ["SAY", "Me again."],
              ["OPTION", "bye", "Bye."]],
    "bye": [["EXIT"]]}})");
  {
    ScriptContext ctx("faces", &player, nullptr, nullptr, false);
    ctx.Run();
  }
  Settle();
  std::vector<OptionsContentBlock*> blocks;
  for (engine::Transform* child : dialog->contentParent->gameObject().transform().children())
    if (auto* b = child->gameObject().GetComponent<OptionsContentBlock>()) blocks.push_back(b);
  ASSERT_GE(blocks.size(), 2u);
  const struct {
    bool fRight;
    float scaleSign;
  } cases[] = {{false, 1}, {true, -1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fRight ? "right" : "left");
    engine::GameObject* portrait = nullptr;
    // Goes through all blocks without stopping, so the last portrait on the wanted side is the one
    // examined.
    for (OptionsContentBlock* b : blocks) {
      engine::Transform& column = (c.fRight ? b->rightPictureParent : b->leftPictureParent)->gameObject().transform();
      if (column.childCount() > 0) portrait = &column.GetChild(column.childCount() - 1)->gameObject();
    }
    ASSERT_NE(portrait, nullptr);
    engine::Transform* face = portrait->transform().Find("face");
    ASSERT_NE(face, nullptr);
    // Only the sign is compared, because mirroring flips x whatever the size: a scale of -0.8
    // counts as -1.
    EXPECT_EQ(face->localScale().x > 0 ? 1.0f : -1.0f, c.scaleSign);
    auto* hat = face->Find("hat")->gameObject().GetComponent<engine::Image>();
    ASSERT_NE(hat, nullptr);
    EXPECT_TRUE(hat->enabled()) << "the worn hat shows";
    ASSERT_NE(hat->sprite(), nullptr);
  }
}

}  // namespace
}  // namespace dialogtest
