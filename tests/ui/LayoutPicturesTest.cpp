// Layouts as a player sees them in a 1280 x 720 window, headless through the game's own start-up,
// templates and data: each screen that once showed a slip, probed where the slip showed.
//  - Options: the three speed sliders at 100% stand together, their knobs in one column.
//  - Change keys: a row outside a group (Interact) lines up with the grouped rows, and long key
//    names ("Keypad Minus") show whole.
//  - The gallery: its name plate hides the horizon line behind it.
//  - The class choice: the player stands wholly inside the window.
//  - The title with a save: the wanted poster stands clear of the signs, with the name on it.
//  - The deputy's ledger: the prompt for a name leaves the paragraph that asks for it in view.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>

#include "app/GameWindowScene.h"
#include "app/options/KeyInfo.h"
#include "app/options/Options.h"
#include "app/options/RemapKeys.h"
#include "app/options/RemapKeysState.h"
#include "ui/confirm/ConfirmState.h"
#include "combat/shooting/Shootable.h"
#include "data/keys/Key.h"
#include "data/saves/SavedGame.h"
#include "ui/title/PlayerWantedPoster.h"
#include "engine/core/GameObject.h"
#include "engine/core/SceneGraph.h"
#include "engine/input/SdlInputTesting.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "world/areas/WaaPlayer.h"
#include "data/records/MWaa.h"
#include "script/ScriptContext.h"
#include "ui/prompt/DialogPrompt.h"
#include "ui/prompt/PromptState.h"
#include "ui/ScreenServices.h"
#include "world/WaaServices.h"

namespace {

class LayoutPictures : public gametest::GameWindowOf<1280, 720> {
 protected:
  // Where a canvas point shows in the window (pixels from the top-left).
  engine::Vec2 WindowOfCanvas(engine::Vec2 canvas) {
    const engine::Vec2 size = engine::Canvas::renderSize();
    return {canvas.x * kWidth / size.x, (size.y - canvas.y) * kHeight / size.y};
  }
  // The window box of an interface rectangle: left, top, right, bottom.
  engine::Rect Box(const engine::Component& c) {
    engine::Vec3 k[4];
    c.GetComponent<engine::RectTransform>()->GetWorldCorners(k);
    const engine::Vec2 a = WindowOfCanvas({k[0].x, k[0].y}), b = WindowOfCanvas({k[2].x, k[2].y});
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y)};
  }
  engine::Pixel At(float x, float y) { return PixelAt({x, y}); }
  static int Brightness(engine::Pixel p) { return p.r + p.g + p.b; }
  static std::string Rgb(engine::Pixel p) { return std::to_string(p.r) + "," + std::to_string(p.g) + "," + std::to_string(p.b); }
  void Dump(const char* name) {
    if (const char* dir = std::getenv("GULCH_DUMP_PICTURES")) DumpPicture(std::string(dir) + "/" + name + ".ppm");
  }
  void Open(const char* state) {
    Gulchward::instance->PushStateByName(state);
    ASSERT_TRUE(RunUntil([&] { return Top() == state; }, 60)) << Top();
    driver->Run(20, kFrame);
  }
  void ClickShape(const Shootable& shape) { Click(WindowPointOf(shape)); }
  void ReachGallery() {
    ReachTitle();
    engine::GameObject* sign = engine::GameObject::Find("new_game");
    ASSERT_NE(sign, nullptr);
    ClickShape(*sign->GetComponentInChildren<Shootable>(true));
    ASSERT_TRUE(RunUntil([&] { return Top() == "create_character_waa"; }, 120)) << Top();
    ASSERT_TRUE(RunUntil([&] { return WorldCamera()->transform().position().x == 1024; }, 1200));
    driver->Run(30, kFrame);
  }
  // The columns, from the left, of the dark (lettering) pixels in a window box; -1 when none.
  std::pair<int, int> DarkColumns(engine::Rect box) {
    int left = -1, right = -1;
    for (int x = static_cast<int>(box.x); x < static_cast<int>(box.x + box.width); ++x)
      for (int y = static_cast<int>(box.y); y < static_cast<int>(box.y + box.height); ++y)
        if (Brightness(At(static_cast<float>(x), static_cast<float>(y))) < 300) {
          if (left < 0) left = x;
          right = x;
          break;
        }
    return {left, right};
  }
};

TEST_F(LayoutPictures, TheSpeedSlidersAt100PercentStandInOneColumn) {
  ReachTitle();
  ASSERT_NO_FATAL_FAILURE(Open("options"));
  Dump("options");
  auto* options = engine::SceneGraph::instance().FindObjectOfType<Options>();
  ASSERT_NE(options, nullptr);
  engine::Slider* sliders[] = {options->dialogSpeedSlider.get(), options->combatSpeedSlider.get(),
                               options->horseSpeedSlider.get()};
  engine::Text* texts[] = {options->dialogSpeedText.get(), options->combatSpeedText.get(), options->horseSpeedText.get()};
  ASSERT_TRUE(sliders[0] && sliders[1] && sliders[2]);
  ASSERT_TRUE(sliders[0]->handleRect.get());
  const engine::Rect knob = Box(*sliders[0]->handleRect);
  const float x = knob.x + knob.width / 2;
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(texts[i]->text(), "100%") << i;
    // The knob is black; the track's fill beside it is brown, the rest light.
    const engine::Rect box = Box(*sliders[i]->handleRect);
    const engine::Pixel p = At(x, box.y + box.height / 2);
    EXPECT_LT(Brightness(p), 90) << "slider " << i << " has its knob in the first slider's column: " << Rgb(p);
  }
}

TEST_F(LayoutPictures, ChangeKeysRowsLineUpAndKeyNamesShowWhole) {
  ReachTitle();
  Gulchward::instance->state_machine().Push(std::make_shared<RemapKeysState>());
  ASSERT_TRUE(RunUntil([&] { return Top() == RemapKeysState::NAME; }, 60)) << Top();
  driver->Run(20, kFrame);
  Dump("remap_keys");
  KeyInfo *jump = nullptr, *interact = nullptr, *zoomOut = nullptr, *down = nullptr;
  auto* screen = engine::SceneGraph::instance().FindObjectOfType<RemapKeys>();
  ASSERT_NE(screen, nullptr);
  for (KeyInfo* row : screen->gameObject().GetComponentsInChildren<KeyInfo>(true)) {
    if (row->key == Key::Movement_Jump) jump = row;
    if (row->key == Key::Interact) interact = row;
    if (row->key == Key::Map_ZoomOut) zoomOut = row;
    if (row->key == Key::Movement_Down) down = row;
  }
  ASSERT_TRUE(jump && interact && zoomOut && down);
  // Interact's row has no group: its cells sit right under Jump's. Probe just inside both ends
  // of Jump's first key cell, at the height of Interact's row.
  const engine::Rect jumpCell = Box(*jump->keycodeButton1->GetComponent<engine::RectTransform>());
  const engine::Rect interactCell = Box(*interact->keycodeButton1->GetComponent<engine::RectTransform>());
  const engine::Rect jumpName = Box(*jump->keyText);
  const float y = interactCell.y + interactCell.height / 2;
  for (float x : {jumpCell.x + 2, jumpCell.x + jumpCell.width - 3}) {
    const engine::Pixel cell = At(x, y), gap = At(x, jumpCell.y + jumpCell.height + 1);
    EXPECT_NE(Rgb(cell), Rgb(gap)) << "Interact's cell reaches x " << x << ": " << Rgb(cell);
  }
  EXPECT_NEAR(Box(*interact->keyText).x, jumpName.x, 1) << "the key names start in one column";
  // Each key name's lettering is as wide as the text measures: nothing wrapped away.
  const float scale = kWidth / engine::Canvas::renderSize().x;
  for (engine::Text* text : {zoomOut->keycodeText2.get(), down->keycodeText1.get()}) {
    ASSERT_NE(text, nullptr);
    SCOPED_TRACE(text->text());
    const auto [left, right] = DarkColumns(Box(*text));
    ASSERT_GE(left, 0);
    EXPECT_GT(static_cast<float>(right - left + 1), 0.85f * text->preferredWidth() * scale)
        << "lettering " << left << ".." << right << " for a text " << text->preferredWidth() * scale << " wide";
  }
  EXPECT_EQ(zoomOut->keycodeText2->text(), "Keypad Minus");
}

TEST_F(LayoutPictures, TheGalleryNamePlateHidesTheHorizon) {
  ASSERT_NO_FATAL_FAILURE(ReachGallery());
  Dump("gallery");
  // The horizon line: the darkest row of a column left of the booth.
  int horizon = -1, darkest = 1000;
  for (int y = kHeight / 2; y < kHeight * 3 / 4; ++y)
    if (int b = Brightness(At(40, static_cast<float>(y))); b < darkest) darkest = b, horizon = y;
  ASSERT_LT(darkest, 300) << "the horizon shows beside the booth";
  // Across the plate between the name and the Meat count, the line does not show. The player's
  // name is drawn at random and its letters may reach these rows, so only a long dark run counts:
  // the line, not a letter's stroke.
  int longest = 0;
  for (int y = horizon - 1; y <= horizon + 1; ++y)
    for (int x = kWidth * 52 / 100, run = 0; x < kWidth * 63 / 100; ++x) {
      run = Brightness(At(static_cast<float>(x), static_cast<float>(y))) < 400 ? run + 1 : 0;
      longest = std::max(longest, run);
    }
  EXPECT_LT(longest, 20) << "a dark run on the horizon's row across the name plate (row " << horizon << ")";
}

TEST_F(LayoutPictures, ThePlayerStandsWhollyInViewAtTheClassChoice) {
  ASSERT_NO_FATAL_FAILURE(ReachGallery());
  Shootable* play = gametest::FindGalleryTarget("play");
  ASSERT_NE(play, nullptr);
  ClickShape(*play);
  ASSERT_TRUE(RunUntil([&] { return Top() == ConfirmState::NAME; }, 120)) << Top();
  driver->Run(30, kFrame);
  engine::SdlInputTesting::PushKey("Return", true);
  driver->Run(2, kFrame);
  engine::SdlInputTesting::PushKey("Return", false);
  ASSERT_TRUE(RunUntil([&] { return Top() == "choose_class"; }, 900)) << Top();
  driver->Run(60, kFrame);
  Dump("class_choice");
  WaaPlayer* player = WaaPlayer::instance();
  ASSERT_NE(player, nullptr);
  const engine::Vec3 feet = player->Position();
  const engine::Vec2 low = WindowPointOfWorld(feet), high = WindowPointOfWorld(feet + engine::Vec3{0, 90, 0});
  EXPECT_LT(low.y, kHeight - 16) << "the feet are above the window's bottom edge";
  EXPECT_GT(high.y, 0);
  EXPECT_GT(low.x, 16);
  EXPECT_LT(low.x, kWidth - 16);
  // The figure's line art shows between its feet and its head.
  int dark = 0;
  for (float y = high.y; y < low.y; y += 1)
    for (float x = low.x - 20; x < low.x + 20; x += 1)
      if (Brightness(At(x, y)) < 200) ++dark;
  EXPECT_GT(dark, 40);
}

TEST_F(LayoutPictures, TheWantedPosterStandsClearOfTheSignsWithTheName) {
  ReachTitle();
  ASSERT_TRUE(SavedGame::NewGame("Bob", "Pickett", "Bob Pickett", true, 0, "").has_value());
  ASSERT_TRUE(SavedGame::SaveInternal("cinder_flats").has_value());
  driver->Run(30, kFrame);
  Dump("title_poster");
  engine::GameObject* element = engine::GameObject::Find("wanted_poster");
  ASSERT_NE(element, nullptr);
  auto* poster = element->GetComponentInChildren<PlayerWantedPoster>(true);
  auto* sprite = element->GetComponentInChildren<engine::SpriteRenderer>();
  ASSERT_TRUE(poster && sprite) << "the poster shows with a save";
  auto box = [&](engine::Vec3 mn, engine::Vec3 mx) {
    const engine::Vec2 a = WindowPointOfWorld(mn), b = WindowPointOfWorld(mx);
    return engine::Rect{std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y)};
  };
  const engine::Rect paper = box(sprite->boundsMin(), sprite->boundsMax());
  EXPECT_GT(paper.x, 0);
  for (const char* name : {"new_game", "continue", "load", "options", "quit"}) {
    engine::GameObject* sign = engine::GameObject::Find(name);
    ASSERT_NE(sign, nullptr);
    auto* board = sign->GetComponentInChildren<engine::SpriteRenderer>();
    ASSERT_NE(board, nullptr);
    const engine::Rect r = box(board->boundsMin(), board->boundsMax());
    const bool fApart = r.x >= paper.x + paper.width || paper.x >= r.x + r.width || r.y >= paper.y + paper.height ||
                        paper.y >= r.y + r.height;
    EXPECT_TRUE(fApart) << name << " overlaps the poster";
  }
  // The poster's paper shows white beside its picture; the name is lettered in its lower band.
  const engine::Pixel white = At(paper.x + paper.width * 0.2f, paper.y + paper.height * 0.5f);
  EXPECT_GT(Brightness(white), 700) << Rgb(white);
  ASSERT_TRUE(poster->firstName.get() && poster->lastName.get()) << "the poster has its name texts";
  EXPECT_EQ(poster->firstName->text(), "Bob");
  EXPECT_EQ(poster->lastName->text(), "Pickett");
  for (engine::Text* text : {poster->firstName.get(), poster->lastName.get()}) {
    const engine::Rect r = box(text->transform().TransformPoint({-10, -5, 0}), text->transform().TransformPoint({10, 5, 0}));
    EXPECT_GT(r.y, paper.y + paper.height / 2) << text->text() << " in the poster's lower half";
    EXPECT_LT(r.y + r.height, paper.y + paper.height);
    int dark = 0;
    for (float x = paper.x; x < paper.x + paper.width; x += 1)
      if (Brightness(At(x, r.y + r.height / 2)) < 300) ++dark;
    EXPECT_GT(dark, 2) << text->text() << " is lettered on the poster";
  }
}

}  // namespace

namespace {

// The deputy's ledger in town: the prompt for a name opens over the dialog page that asks for it.
TEST_F(LayoutPictures, TheLedgerPromptLeavesItsParagraphInView) {
  ASSERT_NO_FATAL_FAILURE(ReachTownByContinue(30));
  MWaa* waa = WaaServices::Instance().LoadedWaa();
  ASSERT_NE(waa, nullptr);
  MData* deputy = nullptr;
  for (const auto& element : waa->elements)
    if (element->GetStr("script") == "deputy_quill") deputy = element.get();
  ASSERT_NE(deputy, nullptr);
  {
    // As a player reaches it: the news page first, then its option to the ledger.
    ScriptContext ctx("deputy_quill", "news", &MPlayer::instance(), waa, deputy, false);
    ctx.RunState("news");
  }
  driver->Run(120, kFrame);
  Dump("ledger_news");
  engine::SdlInputTesting::PushKey("1", true);  // "Can I sign your ledger?"
  driver->Run(2, kFrame);
  engine::SdlInputTesting::PushKey("1", false);
  ASSERT_TRUE(RunUntil([&] { return Top() == PromptState::NAME; }, 120)) << Top();
  driver->Run(120, kFrame);
  Dump("ledger");
  // The paragraph that leads to the question, and the prompt's box.
  engine::Text* paragraph = nullptr;
  for (engine::Text* text : ScreenServices::Instance().UIRoot()->gameObject().GetComponentsInChildren<engine::Text>())
    if (text->text().find("turns the ledger around") != std::string::npos) paragraph = text;
  ASSERT_NE(paragraph, nullptr);
  auto* prompt = engine::SceneGraph::instance().FindObjectOfType<DialogPrompt>();
  ASSERT_NE(prompt, nullptr);
  ASSERT_NE(prompt->transform().Find("box"), nullptr);
  const engine::Rect text = Box(*paragraph), box = Box(*prompt->transform().Find("box"));
  // Both its lines are lettered in the picture: dark pixels in the upper and the lower half of its box.
  int dark[2] = {0, 0};
  for (float y = text.y; y < text.y + text.height; y += 1)
    for (float x = text.x; x < text.x + text.width * 0.8f; x += 1)
      if (Brightness(At(x, y)) < 200) ++dark[y < text.y + text.height / 2 ? 0 : 1];
  EXPECT_TRUE(dark[0] > 40 && dark[1] > 40) << dark[0] << " and " << dark[1] << " dark pixels; " << "the paragraph's first line shows; prompt box " << box.y << ".." << box.y + box.height
                      << ", paragraph " << text.y << ".." << text.y + text.height;
  EXPECT_TRUE(box.y >= text.y + text.height || box.y + box.height <= text.y)
      << "the box " << box.y << ".." << box.y + box.height << " is clear of the paragraph " << text.y << ".." << text.y + text.height
      << " (" << dark[0] << ", " << dark[1] << " dark)";
}

}  // namespace
