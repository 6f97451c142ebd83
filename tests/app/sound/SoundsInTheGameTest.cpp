// The sound components in the running game: the game started as main starts it registers them,
// its scene's sound player is the one that plays, the positional sources come from the game's
// template, the options' buttons play their interface sounds, a reward line's own first-visible
// sound plays once it shows, and a townsfolk's body plays its steps from its own source.

#include <gtest/gtest.h>

#include <string>

#include "app/ClockState.h"
#include "app/assets/PrefabLoader.h"
#include "app/sound/SoundPlayer.h"
#include "app/sound/SoundSource.h"
#include "app/sound/SoundLoader.h"
#include "app/sound/UIPlaySoundWhenFirstVisible.h"
#include "app/sound/UISoundTrigger.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSourceComponent.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/core/Template.h"
#include "engine/core/Transform.h"
#include "engine/ui/Button.h"
#include "support/BootedGame.h"
#include "support/GameLookups.h"

namespace {

// Whether one of the sound player's one-shot sources plays the sound of that name.
bool Playing(SoundPlayer& sp, const std::string& sound) {
  SoundLoader::Clip clip = SoundLoader::SndForName(sound);
  if (!clip) return false;
  for (engine::AudioSource* source : sp.freeSources())
    if (source->isStarted() && source->clip() && source->clip()->name() == clip->name()) return true;
  return false;
}

class SoundsInTheGame : public gametest::BootedGame {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(StartGame("gulch_sounds_", 320, 180));
    ASSERT_TRUE(RunUntil([&] { return gametest::TopState() == "title_waa"; }));
  }
};

TEST_F(SoundsInTheGame, TheScenesPlayerTemplatesAndButtonsMakeTheGamesSounds) {
  ASSERT_TRUE(engine::ComponentRegistry::IsRegistered("SoundPlayer"));
  SoundPlayer* sp = SoundPlayer::instance();
  ASSERT_NE(sp, nullptr);
  EXPECT_EQ(sp->gameObject().name(), "audio") << "the scene's sound player, not one made on demand";
  ASSERT_NE(sp->transform().parent(), nullptr);
  EXPECT_EQ(sp->transform().parent()->gameObject().name(), "Gulchward");
  EXPECT_FALSE(sp->isIdle());

  // A positional sound borrows a copy of the game's positional source template.
  engine::AudioSourceComponent* positional = sp->AsrcGetPositional("step01", 100);
  ASSERT_NE(positional, nullptr);
  EXPECT_EQ(positional->gameObject().name(), "positional_sound");
  EXPECT_EQ(positional->source.minDistance, 64.0f);
  EXPECT_EQ(positional->source.maxDistance, 100.0f * SoundPlayer::POSITIONAL_SOUND_FALLOFF_MULTIPLIER);
  sp->ReleasePositional(positional);

  // The options' change-keys button and the change-keys screen's close button play the settings' sounds.
  struct Row {
    const char* tmpl;
    const char* button;
    UISound sound;
    const char* clip;
  } rows[] = {{"prefabs/ui/keyboard_options", "window/close", UISound::SETTINGSCLOSE, "options_close"},
              {"prefabs/ui/options_switch", "panel/buttons/keyboard", UISound::SETTINGSOPEN, "options_open"}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.tmpl);
    engine::TemplateHandle tmpl = PrefabLoader::Load(row.tmpl);
    ASSERT_TRUE(tmpl);
    engine::GameObject* screen = engine::Instantiate(*tmpl);
    ASSERT_NE(screen, nullptr);
    engine::Transform* button = screen->transform().Find(row.button);
    ASSERT_NE(button, nullptr);
    auto* trigger = button->gameObject().GetComponent<UISoundTrigger>();
    ASSERT_NE(trigger, nullptr);
    EXPECT_EQ(trigger->sound, row.sound);
    EXPECT_FALSE(Playing(*sp, row.clip));
    button->gameObject().GetComponent<engine::Button>()->onClick.Invoke();
    EXPECT_TRUE(Playing(*sp, row.clip));
    engine::Destroy(screen);
    RunUntil([] { return false; }, 2);
  }

  // A reward line carries its own first-visible sound, which plays once when armed.
  engine::GameObject* line = PrefabLoader::Instantiate("prefabs/ui/dialog/reward_item");
  ASSERT_NE(line, nullptr);
  auto* first = line->GetComponent<UIPlaySoundWhenFirstVisible>();
  ASSERT_NE(first, nullptr);
  EXPECT_FALSE(first->enabled()) << "silent until armed";
  first->SetSound("item_get01", ClockState::T(ClockState::Clock::Dialog));
  EXPECT_TRUE(RunUntil([&] { return Playing(*sp, "item_get01"); }, 3));
  EXPECT_FALSE(first->enabled()) << "played once";
  engine::Destroy(line);

  // A townsfolk's body carries the source its footsteps play from.
  engine::GameObject* body = PrefabLoader::Instantiate("prefabs/body_cowboy");
  ASSERT_NE(body, nullptr);
  auto* steps = body->GetComponent<SoundSource>();
  ASSERT_NE(steps, nullptr);
  steps->PlaySoundPositional("step01", 1, 1, true);
  EXPECT_EQ(steps->playingCount(), 1u);
  engine::Destroy(body);
  EXPECT_FALSE(boot.Logged("unknown component type")) << "every sound component of the templates is known";
}

}  // namespace
