// The options screens in the game as it starts from the demo content: opened from the title with
// the options key, the music volume and a key binding changed with the interface keys, the game
// quit and started again. Both changes come back from the permanent-flags file, and the mixed
// music is quieter after the change.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "app/AppStateFakes.h"
#include "app/Bootstraps.h"
#include "app/options/KeyboardOptionsState.h"
#include "app/options/OptionsState.h"
#include "app/options/RemapKeysState.h"
#include "app/sound/SoundPlayer.h"
#include "app/states/StartupState.h"
#include "app/states/TitleStateWaa.h"
#include "engine/PictureDump.h"
#include "engine/assets/Assets.h"
#include "engine/audio/AudioDevice.h"
#include "engine/core/Resets.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Canvas.h"
#include "GameServices.h"
#include "combat/CombatComponents.h"
#include "engine/anim/Animator.h"
#include "engine/physics/Physics.h"
#include "render/RenderComponents.h"
#include "ui/InterfaceComponents.h"
#include "world/DepthSortingComponents.h"
#include "world/areas/GameWaaServices.h"
#include "world/bodies/BodyComponents.h"
#include "world/paths/PathComponents.h"
#include "world/WaaServices.h"

using namespace apptest;
using engine::KeyCode;

namespace {

class OptionsGame : public AppFixture {
 protected:
  void SetUp() override {
    AppFixture::SetUp();
    OpenContent();
  }
  void TearDown() override {
    engine::Engine::instance = nullptr;
    GameServices::Uninstall();
    AppFixture::TearDown();
    AssetBundleManager::SetPackFolder(std::nullopt);
  }
  void OpenContent() {
    ASSERT_TRUE(engine::Assets::Init(std::string(GULCH_RUNTIME_DIR) + "/resources"));
    AssetBundleManager::SetPackFolder(std::string(GULCH_RUNTIME_DIR) + "/packs");
    engine::Engine::instance = &driver.engine();
    // The components and services the game's own start installs.
    GameServices::RegisterComponents();
    GameServices::Install();
  }
  // Starts the game and runs it until the title is on top and its area has loaded.
  void StartGame() {
    ASSERT_TRUE(Bootstraps::LoadFirstScene());
    for (int i = 0; i < 900; ++i) {
      Frames(1);
      if (Gulchward::instance && Top() == TitleStateWaa::NAME && !WaaServices::Instance().FIsLoadingOrGoingToLoad()) break;
    }
    ASSERT_EQ(Top(), TitleStateWaa::NAME);
    Frames(5);
  }
  // What a process start finds after the last one quit: the same data folder and nothing else.
  void QuitAndStartAgain() {
    Gulchward::instance->QuitGame();
    ASSERT_TRUE(driver.engine().quitRequested());
    engine::SceneGraph::instance().SendApplicationQuit();
    std::string keep = dir;
    engine::Log::SetSink(nullptr);
    engine::Resets::RunAll();
    dir = keep;
    engine::UserDataFolder::SetOverride(dir);
    SavedGame::EnsureProperSavePath();
    fake = &engine::FakeInputDevice::Install();
    engine::Input::instance().Attach(driver.engine());
    engine::Log::SetSink([this](engine::LogLevel, std::string_view text) { log.emplace_back(text); });
    OpenContent();
    StartGame();
  }
  std::string Top() {
    if (!Gulchward::instance) return {};
    GameState* top = Gulchward::instance->state_machine().state();
    return top ? top->name : std::string();
  }
  // One frame with the key pressed, one with it released.
  void Press(KeyCode code) {
    fake->Hold(code);
    Frames(1);
    fake->Release(code);
    Frames(1);
  }
  // Moves the options screen's selection down until it reaches the target (bounded).
  template <typename Sel>
  bool MoveDownTo(const Sel* target, const std::function<engine::Selectable*()>& selected) {
    for (int i = 0; i < 30 && selected() != target; ++i) Press(KeyCode::DownArrow);
    return selected() == target;
  }
  // Draws the interface at the render size; writes it as a plain PPM picture when
  // GULCH_DUMP_PICTURE names a folder.
  std::unique_ptr<engine::Renderer> Picture(const std::string& name) {
    const int w = 1920, h = 1080;
    auto renderer = engine::Renderer::CreateOffscreen(w, h);
    if (!renderer) return renderer;
    engine::Canvas::SetRenderSize(w, h);
    Frames(1);
    engine::Canvas::ForceUpdateCanvases();
    renderer->SetRenderTarget(nullptr);
    renderer->Clear({0, 0, 0, 1});
    engine::UISystem::Render(*renderer);
    if (const char* folder = std::getenv("GULCH_DUMP_PICTURE"))
      picturedump::DumpPicture(*renderer, w, h, std::string(folder) + "/" + name + ".ppm");
    return renderer;
  }
  float MusicRms(int frames) {
    engine::AudioDevice::StartCapture();
    Frames(frames);
    std::vector<float> samples = engine::AudioDevice::TakeCaptured();
    engine::AudioDevice::StopCapture();
    double sum = 0;
    for (float s : samples) sum += static_cast<double>(s) * s;
    return samples.empty() ? 0.0f : static_cast<float>(std::sqrt(sum / static_cast<double>(samples.size())));
  }
};

TEST_F(OptionsGame, MusicVolumeAndAKeyBindingSurviveARestart) {
  StartGame();
  SoundPlayer* sound = SoundPlayer::instance();
  ASSERT_NE(sound, nullptr);
  sound->SetMusic("town_theme", 1, 0);
  Frames(10);

  Press(KeyCode::O);
  ASSERT_EQ(Top(), OptionsState::NAME) << "the options key opens the real screen";
  auto* state = dynamic_cast<OptionsState*>(Gulchward::instance->state_machine().state());
  ASSERT_NE(state, nullptr);
  Options* options = state->screen();
  ASSERT_NE(options, nullptr) << "the screen template loaded";
  Frames(2);
  {
    // The screen's paper panel in the middle, the world dimmed beside it.
    auto picture = Picture("options");
    ASSERT_NE(picture, nullptr);
    engine::Pixel paper = picture->ReadPixel(520, 700), beside = picture->ReadPixel(200, 700);
    EXPECT_TRUE(paper.r > 230 && paper.g > 220 && paper.b > 195) << int(paper.r) << "," << int(paper.g) << "," << int(paper.b);
    EXPECT_LT(beside.r, 100);
  }
  float loud = MusicRms(30);
  ASSERT_GT(loud, 0.0f) << "music plays under the options screen";

  // Down to the music slider, then five steps left: 100 % to 50 %.
  ASSERT_TRUE(MoveDownTo(options->musicLevelSlider.get(), [&] { return options->selected(); }));
  for (int i = 0; i < 5; ++i) Press(KeyCode::Home);
  EXPECT_EQ(MPlayer::instance().musicLevel(), 50);
  EXPECT_EQ(options->musicLevelText->text(), "50%");
  Frames(2);
  float quiet = MusicRms(30);
  EXPECT_LT(quiet, loud * 0.75f) << "half the level is about 6 dB down";

  // The keyboard button, then the remapping screen, all by keys.
  engine::GameObject* keyboard = options->keyboardButton.get();
  ASSERT_NE(keyboard, nullptr);
  ASSERT_TRUE(MoveDownTo(keyboard->GetComponent<engine::Button>(), [&] { return options->selected(); }));
  Press(KeyCode::Return);
  ASSERT_EQ(Top(), KeyboardOptionsState::NAME);
  auto* kbState = dynamic_cast<KeyboardOptionsState*>(Gulchward::instance->state_machine().state());
  Frames(2);
  KeyboardOptions* kb = kbState->screen();
  ASSERT_NE(kb, nullptr);
  (void)Picture("keyboard_options");
  engine::Transform* remapButton = kb->transform().Find("window/remap");
  ASSERT_NE(remapButton, nullptr);
  engine::Button* remap = remapButton->gameObject().GetComponent<engine::Button>();
  ASSERT_TRUE(MoveDownTo(remap, [&] { return kb->selected(); }));
  Press(KeyCode::Return);
  ASSERT_EQ(Top(), RemapKeysState::NAME);
  auto* remapState = dynamic_cast<RemapKeysState*>(Gulchward::instance->state_machine().state());
  Frames(2);
  RemapKeys* screen = remapState->screen();
  ASSERT_NE(screen, nullptr);
  (void)Picture("remap_keys");
  KeyInfo* row = screen->Row(Key::Menus_Inventory);
  ASSERT_NE(row, nullptr);
  // The row's add button (a click), then the key.
  row->addMappingButton->GetComponent<engine::Button>()->Press();
  ASSERT_TRUE(screen->isWaitingForBinding());
  Press(KeyCode::K);
  EXPECT_FALSE(screen->isWaitingForBinding());
  EXPECT_EQ(row->keycode2(), KeyCode::K);
  engine::Transform* save = screen->transform().Find("window/save");
  ASSERT_NE(save, nullptr);
  save->gameObject().GetComponent<engine::Button>()->Press();
  Frames(1);
  EXPECT_EQ(Top(), KeyboardOptionsState::NAME);
  EXPECT_EQ(KeyMapping::current.name, "Arrows - Custom");
  Press(KeyCode::Escape);
  EXPECT_EQ(Top(), OptionsState::NAME);
  Press(KeyCode::Escape);
  EXPECT_EQ(Top(), TitleStateWaa::NAME);

  QuitAndStartAgain();
  EXPECT_EQ(MPlayer::instance().musicLevel(), 50);
  EXPECT_EQ(KeyMapping::current.name, "Arrows - Custom");
  EXPECT_EQ(KeyMapping::Keycode(Key::Menus_Inventory, 0), KeyCode::I);
  EXPECT_EQ(KeyMapping::Keycode(Key::Menus_Inventory, 1), KeyCode::K);
  for (const std::string& line : log)
    EXPECT_EQ(line.find("Template ["), std::string::npos) << "the screen templates read cleanly: " << line;
}

}  // namespace
