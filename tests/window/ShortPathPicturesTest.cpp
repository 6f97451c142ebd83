// The short path from the title into the class choice, headless, at the game's own window size and
// through the platform's mouse and keyboard: title, a shot at the "new_game" sign, the gallery once
// its camera has slid over, a shot at a look, the question after "play", and the class choice
// after a yes by the confirm key; then the first class into the town, the inventory opened by its
// key over it and closed by Escape, a click on the store's door, which walks the player in, a click
// on Hattie, her options by digit into her store, a can of beans bought by pointer and picked in the
// player's list, the store's close button, the travel map by its key, a click on the mine, the
// coyote on the road and its fight played by keys to its end panel, the mine, and the options'
// way back to the title, which comes up framed on its signs. Each
// step leaves a small picture and its region colours in a folder, with the window points that were
// clicked, for tests/RealWindow.sh to play the same path in a real window and compare with.
// The folder is $GULCH_WINDOW_PICTURES, or window_pictures/ beside the test binary.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/GameWindowScene.h"
#include "combat/creator/CharacterCreatorShootingGallery.h"
#include "combat/shooting/Shootable.h"
#include "engine/PictureDump.h"
#include "engine/core/GameObject.h"
#include "engine/input/SdlInputTesting.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderMath.h"
#include "engine/render/RenderPipeline.h"
#include "engine/render/Renderer.h"
#include "render/RenderServices.h"
#include "app/options/Options.h"
#include "engine/core/SceneGraph.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "ui/DialogServices.h"
#include "ui/confirm/ConfirmState.h"
#include "world/WaaServices.h"
#include "world/areas/Waa.h"
#include "world/elements/Element.h"
#include "combat/actions/CombatActionButton.h"
#include "combat/fight/CombatManager.h"
#include "data/records/MActor.h"
#include "menus/map/MapIcon.h"
#include "menus/map/MapScroll.h"
#include "menus/store/NpcStore.h"
#include "menus/store/NpcStoreItem.h"
#include "data/player/MPlayer.h"

namespace {

// The game's window size, so the pictures line up with the real window's.
constexpr int kWidth = 1280, kHeight = 720;
// Pictures are sampled every kStep pixels; regions are kRegion samples square (40 window pixels).
constexpr int kStep = 4, kRegion = 10;
constexpr int kCols = kWidth / kStep / kRegion, kRows = kHeight / kStep / kRegion;
constexpr double DT = 1.0 / 60;

struct Rgb {
  double r = 0, g = 0, b = 0;
};

class ShortPathPictures : public gametest::GameWindowOf<kWidth, kHeight> {
 protected:
  void SetUp() override {
    const char* env = std::getenv("GULCH_WINDOW_PICTURES");
    out = env && *env ? env : std::string(GULCH_RUNTIME_DIR) + "/window_pictures";
    std::filesystem::remove_all(out);
    std::filesystem::create_directories(out);
    GameWindowOf::SetUp();
    engine().SetDrawsFrames(false);  // only the pictures' frames are drawn
  }

  // A left click at a window point through the platform's mouse; the point is kept for the real window.
  void Click(const std::string& target, engine::Vec2 p) {
    targets << target << ' ' << p.x / kWidth << ' ' << p.y / kHeight << '\n';
    GameWindowOf::Click(p);
  }

  // Samples the window, writes <step>.ppm and <step>.regions ("col row r g b" per region) and
  // returns the region averages.
  std::vector<Rgb> Picture(const std::string& step) {
    engine().SetDrawsFrames(true);
    driver->Step(DT);
    engine().SetDrawsFrames(false);
    engine::Renderer* renderer = engine::RenderPipeline::renderer();
    const int w = kWidth / kStep, h = kHeight / kStep;
    std::vector<engine::Pixel> px(static_cast<size_t>(w * h));
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) px[static_cast<size_t>(y * w + x)] = renderer->ReadPixel(x * kStep, y * kStep);
    picturedump::WritePpm(out + "/" + step + ".ppm", w, h, px);
    std::vector<Rgb> regions(kCols * kRows);
    std::ofstream txt(out + "/" + step + ".regions");
    for (int row = 0; row < kRows; ++row)
      for (int col = 0; col < kCols; ++col) {
        Rgb& sum = regions[static_cast<size_t>(row * kCols + col)];
        for (int y = 0; y < kRegion; ++y)
          for (int x = 0; x < kRegion; ++x) {
            const engine::Pixel& p = px[static_cast<size_t>((row * kRegion + y) * w + col * kRegion + x)];
            sum.r += p.r;
            sum.g += p.g;
            sum.b += p.b;
          }
        const double n = kRegion * kRegion;
        sum = {sum.r / n, sum.g / n, sum.b / n};
        txt << col << ' ' << row << ' ' << static_cast<int>(sum.r + 0.5) << ' ' << static_cast<int>(sum.g + 0.5)
            << ' ' << static_cast<int>(sum.b + 0.5) << '\n';
      }
    return regions;
  }

  std::string out;
  std::ostringstream targets;
  std::ostringstream probes;  // "name x y width height r g b": a window box and its mean colour
};

// How many regions differ clearly between two pictures: by more than the real window's tolerance
// (24) in some channel.
int RegionsChanged(const std::vector<Rgb>& a, const std::vector<Rgb>& b) {
  int changed = 0;
  for (size_t i = 0; i < a.size() && i < b.size(); ++i)
    if (std::abs(a[i].r - b[i].r) > 24 || std::abs(a[i].g - b[i].g) > 24 || std::abs(a[i].b - b[i].b) > 24)
      ++changed;
  return changed;
}

TEST_F(ShortPathPictures, EachStepShowsAPictureOfItsOwn) {
  std::vector<std::pair<std::string, std::vector<Rgb>>> shots;
  ASSERT_TRUE(RunUntil([&] {
    return Top() == "title_waa" && WaaServices::Instance().FExists() &&
           !WaaServices::Instance().FIsLoadingOrGoingToLoad() && !RenderServices::Instance().FIsFading();
  }, 1200));
  driver->Run(120, DT);  // the signs settle
  shots.emplace_back("1_title", Picture("1_title"));

  engine::GameObject* sign = engine::GameObject::Find("new_game");
  ASSERT_NE(sign, nullptr);
  auto* signShape = sign->GetComponentInChildren<Shootable>(true);
  ASSERT_NE(signShape, nullptr);
  Click("new_game", WindowPointOf(*signShape));
  ASSERT_TRUE(RunUntil([&] { return Top() == "create_character_waa"; }, 120)) << Top();
  engine::Camera* camera = RenderServices::Instance().WorldCamera();
  ASSERT_TRUE(RunUntil([&] { return camera->transform().position().x == 1024; }, 1200));
  driver->Run(120, DT);
  shots.emplace_back("2_gallery", Picture("2_gallery"));

  Shootable* look = GalleryTarget("female");
  ASSERT_NE(look, nullptr);
  Click("female", WindowPointOf(*look));
  ASSERT_NE(ShootingGallery(), nullptr);
  EXPECT_TRUE(ShootingGallery()->isCowgirl());
  driver->Run(120, DT);
  shots.emplace_back("3_shot", Picture("3_shot"));

  Shootable* play = GalleryTarget("play");
  ASSERT_NE(play, nullptr);
  Click("play", WindowPointOf(*play));
  ASSERT_TRUE(RunUntil([&] { return Top() == ConfirmState::NAME; }, 120)) << Top();
  driver->Run(60, DT);
  shots.emplace_back("4_confirm", Picture("4_confirm"));
  // Yes is the highlighted answer: the confirm key takes it.
  engine::SdlInputTesting::PushKey("Return", true);
  driver->Run(2, DT);
  engine::SdlInputTesting::PushKey("Return", false);
  ASSERT_TRUE(RunUntil([&] { return Top() == "choose_class"; }, 900)) << Top();
  driver->Run(120, DT);
  shots.emplace_back("5_class", Picture("5_class"));

  // The first class, and yes to it once its window has faded in.
  auto key = [&](const char* name) {
    engine::SdlInputTesting::PushKey(name, true);
    driver->Run(12, DT);
    engine::SdlInputTesting::PushKey(name, false);
    driver->Run(2, DT);
  };
  auto dialogOpen = [] { return DialogServices::Instance().FIsTriggered(DialogServices::Window::Main); };
  key("Return");
  ASSERT_TRUE(RunUntil(dialogOpen, 120)) << "the class asks to be confirmed";
  driver->Run(180, DT);
  key("Return");
  ASSERT_TRUE(RunUntil([&] { return Top() == "gameplay" && FAreaReady("cinder_flats") && !dialogOpen(); }, 1200))
      << Top() << " " << WaaServices::Instance().Waaid();
  driver->Run(600, DT);  // the area's name card has come and gone
  shots.emplace_back("6_town", Picture("6_town"));

  // The inventory by its key, and Escape closes it again.
  key("I");
  ASSERT_TRUE(RunUntil([&] { return Top() == "inventory"; }, 60)) << Top();
  driver->Run(60, DT);
  shots.emplace_back("7_inventory", Picture("7_inventory"));
  key("Escape");
  ASSERT_TRUE(RunUntil([&] { return Top() == "gameplay"; }, 60)) << Top();
  driver->Run(30, DT);
  EXPECT_GE(RegionsChanged(shots.back().second, Picture("8_town_again")), 200) << "the inventory's panel is gone";

  engine::GameObject* areaObject = WaaServices::Instance().AreaObject();
  Waa* area = areaObject ? areaObject->GetComponentInChildren<Waa>() : nullptr;
  Element* door = area ? area->ElementForId("store_door") : nullptr;
  ASSERT_NE(door, nullptr);
  Shootable* doorArea = door->GetComponentInChildren<Shootable>();
  ASSERT_NE(doorArea, nullptr);
  Click("store_door", WindowPointOf(*doorArea));
  ASSERT_TRUE(RunUntil([&] { return FAreaReady("cinder_store"); }, 1200)) << WaaServices::Instance().Waaid();
  driver->Run(600, DT);  // the area's name card has come and gone
  shots.emplace_back("9_store", Picture("9_store"));

  // Hattie, asked about the well (her discount and 10 Meat), and her store. One can of beans is
  // bought by pointer and then picked in the player's own list, where it is new; the store's
  // close button leads back into the store's area.
  areaObject = WaaServices::Instance().AreaObject();
  area = areaObject ? areaObject->GetComponentInChildren<Waa>() : nullptr;
  Element* hattie = area ? area->ElementForId("storekeeper") : nullptr;
  ASSERT_NE(hattie, nullptr);
  Shootable* hattieArea = hattie->GetComponentInChildren<Shootable>();
  ASSERT_NE(hattieArea, nullptr);
  Click("storekeeper", WindowPointOf(*hattieArea));
  ASSERT_TRUE(RunUntil(dialogOpen, 900)) << "Hattie speaks";
  driver->Run(180, DT);
  shots.emplace_back("9a_hattie", Picture("9a_hattie"));
  key("2");
  driver->Run(180, DT);
  // "Much obliged." is the page's first option; in the store the digit does nothing.
  for (int i = 0; i < 3; ++i) {
    key("1");
    driver->Run(120, DT);
  }
  ASSERT_EQ(Top(), "store");
  auto* store = engine::SceneGraph::instance().FindObjectOfType<NpcStore>();
  ASSERT_NE(store, nullptr);
  ASSERT_TRUE(RunUntil([&] { return !store->loadingItems(); }, 120));
  driver->Run(30, DT);
  shots.emplace_back("9b_store_screen", Picture("9b_store_screen"));
  auto windowOf = [&](engine::Component& c) {
    engine::Vec3 r[4];
    c.GetComponent<engine::RectTransform>()->GetWorldCorners(r);
    const engine::Vec2 size = engine::Canvas::renderSize();
    return engine::Vec2{(r[0].x + r[2].x) * 0.5f * kWidth / size.x, (size.y - (r[0].y + r[2].y) * 0.5f) * kHeight / size.y};
  };
  auto tile = [&](bool fStore, const std::string& title) -> NpcStoreItem* {
    for (const auto& rec : fStore ? store->storeRecords() : store->playerRecords())
      if (rec->title == title) return rec->nsi.get();
    return nullptr;
  };
  MPlayer& player = MPlayer::instance();
  const int32_t meat = player.meat();
  ASSERT_EQ(player.CItem("beans"), 0);
  ASSERT_EQ(tile(false, "Can of Beans"), nullptr);
  NpcStoreItem* stockBeans = tile(true, "Can of Beans");
  ASSERT_NE(stockBeans, nullptr);
  Click("store_beans", windowOf(*stockBeans));
  driver->Run(10, DT);
  ASSERT_EQ(NpcStoreItem::selected(), stockBeans);
  Click("buy", windowOf(*store->transactButton));
  ASSERT_TRUE(RunUntil([&] { return !store->loadingItems() && tile(false, "Can of Beans"); }, 60));
  driver->Run(10, DT);
  EXPECT_EQ(player.meat(), meat - 8) << "10 Meat less Hattie's 15 per cent";
  EXPECT_EQ(player.CItem("beans"), 1);
  Click("my_beans", windowOf(*tile(false, "Can of Beans")));
  driver->Run(30, DT);
  EXPECT_EQ(store->transactButtonText->text(), "SELL FOR");
  shots.emplace_back("9c_bought", Picture("9c_bought"));
  auto* storeClose = store->transform().Find("panel/close");
  ASSERT_NE(storeClose, nullptr);
  Click("store_close", windowOf(*storeClose->gameObject().GetComponent<engine::RectTransform>()));
  ASSERT_TRUE(RunUntil([&] { return Top() == "gameplay"; }, 60)) << Top();
  driver->Run(60, DT);
  EXPECT_GE(RegionsChanged(shots.back().second, Picture("9d_store_again")), 200) << "the store's panel is gone";

  // The travel map by its key and a click on the mine: the coyote meets the first ride on the
  // road, and standing one's ground starts the fight over the map. Each of the player's turns
  // is played by keys: an action chosen on the bar by its arrow keys (the shot, then back to the
  // punch), the coyote aimed at by the target key and the punch thrown by the confirm key, until
  // the fight's end panel shows. Any key then closes the panel, and the ride goes on.
  key("M");
  ASSERT_TRUE(RunUntil([&] {
    return Top() == "map" && MapScroll::instance && MapScroll::instance->state() == MapScroll::State::Interactable;
  }, 300)) << Top();
  driver->Run(60, DT);
  shots.emplace_back("9e_map", Picture("9e_map"));
  MapIcon* mine = MapScroll::instance->IconForWaaid("old_tick_mine");
  ASSERT_NE(mine, nullptr);
  Click("map_mine", windowOf(*mine));
  ASSERT_TRUE(MapScroll::instance->isTravelling()) << "the click on the mine starts the ride";
  ASSERT_TRUE(RunUntil(dialogOpen, 900)) << "the coyote stops the ride";
  driver->Run(180, DT);
  shots.emplace_back("9f_coyote", Picture("9f_coyote"));
  key("1");
  auto cm = [] { return CombatManager::instance; };
  auto playerInput = [&] {
    return Top() == "combat" && cm() && cm()->state() == CombatManager::State::PlayerInput && cm()->actorCur() &&
           cm()->actorCur()->isPlayer;
  };
  ASSERT_TRUE(RunUntil(playerInput, 1800)) << Top();
  driver->Run(60, DT);
  shots.emplace_back("9g_fight", Picture("9g_fight"));
  // The DO IT button tells the player's turn from the rest of the fight: lit while the player
  // may act, dimmed while the fighters move. Its window box and colour go to the probes file.
  engine::Button* doIt = cm()->doItButton.get();
  ASSERT_NE(doIt, nullptr);
  engine::Vec3 box[4];
  doIt->GetComponent<engine::RectTransform>()->GetWorldCorners(box);
  const engine::Vec2 canvasSize = engine::Canvas::renderSize();
  const int x0 = static_cast<int>(box[0].x * kWidth / canvasSize.x) + 4, x1 = static_cast<int>(box[2].x * kWidth / canvasSize.x) - 4;
  const int y0 = static_cast<int>((canvasSize.y - box[2].y) * kHeight / canvasSize.y) + 4;
  const int y1 = static_cast<int>((canvasSize.y - box[0].y) * kHeight / canvasSize.y) - 4;
  ASSERT_TRUE(x0 < x1 && y0 < y1);
  auto average = [&] {
    engine::Renderer* renderer = engine::RenderPipeline::renderer();
    Rgb sum;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) {
        const engine::Pixel p = renderer->ReadPixel(x, y);
        sum.r += p.r, sum.g += p.g, sum.b += p.b;
      }
    const double n = static_cast<double>((x1 - x0) * (y1 - y0));
    return Rgb{sum.r / n, sum.g / n, sum.b / n};
  };
  const Rgb lit = average();
  probes << "doit " << x0 << ' ' << y0 << ' ' << x1 - x0 << ' ' << y1 - y0 << ' ' << static_cast<int>(lit.r + 0.5) << ' '
         << static_cast<int>(lit.g + 0.5) << ' ' << static_cast<int>(lit.b + 0.5) << '\n';
  const int32_t coyoteHp = cm()->ActorAtGridPosition(14) ? cm()->ActorAtGridPosition(14)->hp() : -1;
  ASSERT_GT(coyoteHp, 0) << "the coyote stands in its cell";
  int actions = 0;
  for (; actions < 12 && Top() == "combat" && cm()->state() != CombatManager::State::Done; ++actions) {
    ASSERT_TRUE(RunUntil([&] { return playerInput() || cm()->state() == CombatManager::State::Done; }, 1800))
        << static_cast<int>(cm()->state());
    if (cm()->state() == CombatManager::State::Done) break;
    driver->Run(30, DT);
    key("Right");
    EXPECT_EQ(CombatActionButton::selected() ? CombatActionButton::selected()->action_id : "", "attack_ranged");
    key("Left");
    ASSERT_EQ(CombatActionButton::selected() ? CombatActionButton::selected()->action_id : "", "attack_melee");
    // The punch may land on anyone: the target key goes round the fighters' cells, from the
    // coyote to the player and on to the coyote again.
    key("Tab");
    EXPECT_EQ(cm()->gridposPlayerTarget(), cm()->actorCur()->GetInt(CombatManager::KEY_GRID_POSITION, 0));
    key("Tab");
    EXPECT_EQ(cm()->gridposPlayerTarget(), 14) << "the coyote's cell";
    key("Return");
    ASSERT_TRUE(RunUntil([&] { return !playerInput(); }, 120)) << "the punch is thrown";
    if (actions == 0) {
      driver->Run(20, DT);
      engine().SetDrawsFrames(true);
      driver->Step(DT);
      engine().SetDrawsFrames(false);
      const Rgb dim = average();
      EXPECT_GT(std::max({std::abs(dim.r - lit.r), std::abs(dim.g - lit.g), std::abs(dim.b - lit.b)}), 48)
          << "DO IT looks the same while the fighters move";
    }
  }
  ASSERT_TRUE(RunUntil([&] { return cm() && cm()->state() == CombatManager::State::Done; }, 1800));
  driver->Run(90, DT);  // the blur and the panel have come in
  EXPECT_GT(actions, 0);
  EXPECT_EQ(cm()->combatresult(), CombatResult::Won) << "two punches and the coyote is down";
  ASSERT_TRUE(cm()->endCombat.get() && cm()->endCombat->activeSelf()) << "the end panel shows";
  shots.emplace_back("9h_fight_end", Picture("9h_fight_end"));
  key("Return");
  ASSERT_TRUE(RunUntil([&] { return Top() == "gameplay" && FAreaReady("old_tick_mine") && !dialogOpen(); }, 1800))
      << Top() << " " << WaaServices::Instance().Waaid();
  driver->Run(600, DT);  // the area's name card has come and gone
  shots.emplace_back("9i_mine", Picture("9i_mine"));

  key("O");
  ASSERT_TRUE(RunUntil([&] { return Top() == "options"; }, 120)) << Top();
  driver->Run(60, DT);
  auto* options = engine::SceneGraph::instance().FindObjectOfType<Options>();
  ASSERT_TRUE(options && options->titleButton.get());
  engine::Vec3 c[4];
  options->titleButton.get()->GetComponent<engine::RectTransform>()->GetWorldCorners(c);
  const engine::Vec2 canvas = engine::Canvas::renderSize();
  Click("title", {(c[0].x + c[2].x) * 0.5f * kWidth / canvas.x, (canvas.y - (c[0].y + c[2].y) * 0.5f) * kHeight / canvas.y});
  ASSERT_TRUE(RunUntil([&] { return Top() == "title_waa" && FAreaReady("title_screen"); }, 1200)) << Top();
  driver->Run(120, DT);
  shots.emplace_back("10_title_again", Picture("10_title_again"));

  std::ofstream(out + "/targets") << targets.str();
  std::ofstream(out + "/probes") << probes.str();
  // The purchase changes the store's picture only in its lists and its description: still more
  // regions than the real window may miss, so a window where it did not happen fails its probe.
  for (size_t i = 1; i < shots.size(); ++i)
    if (shots[i].first == "9c_bought") {
      EXPECT_GE(RegionsChanged(shots[i - 1].second, shots[i].second), 24) << "the purchase shows";
    }
  // Each change of state changes the picture in far more regions than the real window may miss
  // (16), so a window stuck on an earlier step fails its probes. The shot at a look only moves
  // the gallery's marks, and is not compared.
  for (size_t i = 1; i < shots.size(); ++i)
    if (shots[i].first != "3_shot" && shots[i].first != "9c_bought") {
      EXPECT_GE(RegionsChanged(shots[i - 1].second, shots[i].second), 48)
          << shots[i - 1].first << " and " << shots[i].first << " look alike";
    }
}

}  // namespace
