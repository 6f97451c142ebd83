// Positional one-shots at an object: heard by distance from the listener, kept through the world's
// pause, and handed back to the sound player's pool once finished.

#include "app/sound/SoundSource.h"
#include "engine/core/Transform.h"

#include "SoundTestFixture.h"

namespace {

class SoundSourceTest : public SoundTest {
 protected:
  // The object is left for the fixture's TearDown, which runs the engine's resets, so a test needs
  // no cleanup of its own.
  SoundSource* MakeSource(engine::Vec3 at) {
    auto* object = engine::GameObject::Create("barrel");
    object->transform().SetPosition(at);
    return object->AddComponent<SoundSource>();
  }
};

TEST_F(SoundSourceTest, PlaysAtItsObjectAndFadesWithDistance) {
  AddClip("thud", 0.5f, 1.0);
  player();
  struct Case {
    float x;
    float level;
  };
  // Full volume up to 64, silent from 5 x 256 = 1280.
  for (Case c : {Case{0, 0.5f}, Case{64, 0.5f}, Case{672, 0.25f}, Case{1300, 0}}) {
    SCOPED_TRACE(c.x);
    // The distance lies along z. At 672 the source is halfway through the falloff, (672 - 64) /
    // (1280 - 64) = 0.5, so the clip's 0.5 is heard as 0.25.
    SoundSource* source = MakeSource({0, 0, c.x});
    source->PlaySoundPositional("thud", 1, 1, true);
    Frames(2);
    auto out = Mixed();
    // The last two samples are the left and right of the final frame, and their mean is the level
    // compared.
    EXPECT_NEAR((out.at(out.size() - 2) + out.at(out.size() - 1)) / 2, c.level, 1e-3);
    source->StopSounds();
    // Lets the stop take effect, then drains the capture, so the next distance is measured without
    // this sound.
    Frames(2);
    Mixed();
  }
}

TEST_F(SoundSourceTest, FinishedSoundsGoBackToThePool) {
  AddClip("tick", 0.5f, 0.05);
  SoundSource* source = MakeSource({10, 0, 0});
  source->PlaySoundPositional("tick", engine::Vec2{-0.1f, 0.1f});
  source->PlaySoundPositional("missing", 1, 1, true);  // nothing
  EXPECT_EQ(source->playingCount(), 1u);
  // 5 x 0.02 s is 0.1 s, twice the clip's length.
  Frames(5);
  EXPECT_EQ(source->playingCount(), 0u);
  EXPECT_EQ(player()->pooledPositionalCount(), 1u);
}

TEST_F(SoundSourceTest, WorldSoundIsKeptThroughThePauseAndEndsAfterIt) {
  AddClip("creak", 0.5f, 0.2);
  SoundSource* source = MakeSource({0, 0, 0});
  source->PlaySoundPositional("creak", 1, 1, true);
  Frames(2);
  PauseWorld(true);
  // 0.6 s passes here, three times the clip's length, yet the sound must be neither finished nor
  // dropped.
  Frames(30);
  EXPECT_EQ(source->playingCount(), 1u);
  PauseWorld(false);
  Frames(2);
  EXPECT_EQ(source->playingCount(), 1u);  // 0.08 s of the clip heard so far
  Frames(10);
  EXPECT_EQ(source->playingCount(), 0u);
}

TEST_F(SoundSourceTest, StoppedSoundsAreHandedBackAtTheNextUpdate) {
  AddClip("long", 0.5f, 5.0);
  SoundSource* source = MakeSource({0, 0, 0});
  source->PlaySoundPositional("long", 1, 1, false);
  source->PlaySoundPositional("long", 1, 1, false);
  Frame();
  EXPECT_EQ(source->playingCount(), 2u);
  source->StopSounds();
  Frame();
  EXPECT_EQ(source->playingCount(), 0u);
  // Two sounds of the same clip each held a source of their own, so two come back.
  EXPECT_EQ(player()->pooledPositionalCount(), 2u);
}

}  // namespace
