// The sound player, heard through the mixer without a device: one-shots, music, ambience, the
// mixer's levels and snapshots, the sound tables, handles, sequences and the audio rate.

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

#include "SoundTestFixture.h"
#include "app/Gulchward.h"
#include "engine/assets/Assets.h"
#include "data/player/MPlayer.h"

namespace {

// Plays sounds through SoundPlayer and listens to the mixed output, with made-up clips of constant
// level, so that a level in the output tells which sounds are playing and how loud. A test usually
// sets tables or clips, calls the player, runs frames so that its late update acts, and then takes
// the mixed samples. Rumbles, recorded by clip name, show that a sound was started even when
// nothing is heard. The tests share the fixture's player, mixer, pause and state stack; the last
// ones check the demo game's own content against the tables.
class SoundPlayerTest : public SoundTest {};

TEST_F(SoundPlayerTest, OneShotPlaysAtItsVolumeAndPitch) {
  AddClip("beep", 0.8f, 0.1);
  player()->PlaySound("beep", 0.5f, 2.0f, true);
  Frame(0.2);
  auto out = Mixed();
  // The clip's level of 0.8 at volume 0.5 gives 0.4.
  EXPECT_NEAR(LevelAt(out, 10), 0.4f, 1e-4);
  // At pitch 2 the 0.1 s clip lasts 0.05 s, which is 2400 frames at 48000 a second.
  EXPECT_NEAR(static_cast<double>(SoundingFrames(out)), 2400.0, 1.0);  // twice as fast: half as long
  EXPECT_EQ(rumbles, std::vector<std::string>{"beep"});
}

TEST_F(SoundPlayerTest, EmptyOrMissingNamesAreSilent) {
  player()->PlaySound("");
  // A name without a clip does not rumble either, so the rumble follows a successful lookup.
  player()->PlaySound("nothing_here");
  Frame();
  EXPECT_EQ(SoundingFrames(Mixed()), 0u);
  EXPECT_TRUE(rumbles.empty());
}

TEST_F(SoundPlayerTest, WorldSoundsHoldWhileTheWorldIsPausedAndInterfaceSoundsGoOn) {
  AddClip("world", 0.25f, 1.0);
  AddClip("ui", 0.5f, 1.0);
  player()->PlaySound("world");
  player()->PlaySoundUI("ui");
  Frame();
  // The output so far is taken and dropped, so the next check hears later frames alone.
  Mixed();
  PauseWorld(true);
  Frame();  // the listener is paused in this frame's late update
  Frame();
  auto out = Mixed();
  // The interface clip's 0.5 is left. After the pause the world clip goes on where it was held,
  // and the sum is 0.25 + 0.5 = 0.75.
  EXPECT_NEAR(LastLevel(out), 0.5f, 1e-4);
  PauseWorld(false);
  Frame();
  Frame();
  EXPECT_NEAR(LastLevel(Mixed()), 0.75f, 1e-4);
}

TEST_F(SoundPlayerTest, SixteenBusySourcesDropTheSeventeenthSound) {
  AddClip("long", 0.01f, 2.0);
  // The clips last 2 s, so all sixteen sources stay busy for the whole test.
  for (int i = 0; i < SoundPlayer::MAX_SOUNDS; ++i) player()->PlaySound("long");
  Frame();
  Mixed();
  AddClip("extra", 0.5f, 1.0);
  player()->PlaySound("extra");
  // With no source free the handle is still returned but is inert: calls on it do nothing, the
  // volume reads 1 whatever was set, and a caller need not check first.
  auto handle = player()->SndhCreate("extra");
  EXPECT_FALSE(handle.hasSource());
  handle.Play();
  handle.SetVolume(0.3f);
  EXPECT_EQ(handle.volume(), 1.0f);
  EXPECT_FALSE(handle.isUI());
  Frame();
  // 16 × 0.01 = 0.16; the extra sound would have added up to 0.5.
  EXPECT_NEAR(LastLevel(Mixed()), 0.16f, 1e-4);  // only the sixteen quiet ones
}

TEST_F(SoundPlayerTest, HandleReservesASourceUntilReleased) {
  AddClip("loop", 0.2f, 0.1);
  auto handle = player()->SndhCreate("loop");
  ASSERT_TRUE(handle.hasSource());
  // The handle takes its source out of the sixteen as soon as it is created, before anything
  // plays.
  EXPECT_EQ(player()->freeSources().size(), 15u);
  handle.SetIsUI(true);
  handle.PlayLooped();
  Frames(10);
  EXPECT_NEAR(LastLevel(Mixed()), 0.2f, 1e-4);
  // The handle loses its source at once, but the source is counted as free again only after the
  // next frame.
  handle.Release(true);
  EXPECT_FALSE(handle.hasSource());
  Frame();
  EXPECT_EQ(player()->freeSources().size(), 16u);
  Frame();
  EXPECT_EQ(SoundingFrames(Mixed()), 0u);
  {
    auto dropped = player()->SndhCreate("loop");
    dropped.PlayLooped();
  }  // destroyed without release: force-stopped at the next late update
  Frames(2);
  Mixed();
  Frame();
  EXPECT_EQ(SoundingFrames(Mixed()), 0u);
  EXPECT_EQ(player()->freeSources().size(), 16u);
}

TEST_F(SoundPlayerTest, MusicCrossFadesOverTheFadeTime) {
  AddClip("tune_a", 0.2f, 5.0, "music", ".ogg");
  AddClip("tune_b", 0.4f, 5.0, "music", ".ogg");
  player()->SetMusic("tune_a", 1, -1);
  // Two music sources take turns: a new track starts on the other one, index 1 - a, while the old
  // one fades.
  const int a = player()->currentMusicIndex();
  EXPECT_EQ(player()->musicName(a), "tune_a");
  Frame(0.1);
  EXPECT_NEAR(LastLevel(Mixed()), 0.2f, 1e-4);
  player()->SetMusic("tune_b", 1, -1);
  EXPECT_EQ(player()->currentMusicIndex(), 1 - a);
  Frames(25, 0.02);  // half of the default fade time of 1 s
  // Fading takes away one full volume per fade time, so 25 frames of 0.02 s bring the old track
  // from 1 to 0.5.
  EXPECT_NEAR(player()->musicSource(a)->volume, 0.5f, 1e-4);
  // The new track's 0.4 plus half of the old one's 0.2 makes 0.5.
  EXPECT_NEAR(LastLevel(Mixed()), 0.4f + 0.2f * 0.5f, 2e-3);  // the new track at full volume at once
  Frames(25, 0.02);
  // At the end of the fade the old source gives up its clip, which is how the player shows that it
  // is free.
  EXPECT_FALSE(player()->musicSource(a)->clip());
  Frame();
  EXPECT_NEAR(LastLevel(Mixed()), 0.4f, 1e-4);
}

TEST_F(SoundPlayerTest, MusicWithTheCurrentTrackOnlyChangesVolumeAndFadeTime) {
  AddClip("tune_a", 0.2f, 5.0, "music", ".ogg");
  AddClip("tune_b", 0.4f, 5.0, "music", ".ogg");
  player()->SetMusic("tune_a", 1, -1);
  const int a = player()->currentMusicIndex();
  Frame();
  // The same name does not restart the track or switch sources. The fade time of 0.2 s given here
  // stays in force, because the next call passes -1.
  player()->SetMusic("tune_a", 0.5f, 0.2f);
  EXPECT_EQ(player()->currentMusicIndex(), a);
  Frame();
  EXPECT_NEAR(LastLevel(Mixed()), 0.1f, 1e-4);
  player()->SetMusic("tune_b", 1, -1);
  // At a fade time of 0.2 s the volume falls by 5 a second, so from 0.5 it reaches 0 in 0.1 s,
  // five frames of 0.02 s.
  Frames(5, 0.02);  // the confirmed fade time of 0.2 s, from volume 0.5: gone after 0.1 s
  EXPECT_FALSE(player()->musicSource(a)->clip());
}

TEST_F(SoundPlayerTest, EmptyMusicNameFadesTheTrackOutAndStartsNothing) {
  AddClip("tune_a", 0.2f, 5.0, "music", ".ogg");
  // With nothing to fade out, an absent name must not switch the sources either.
  player()->SetMusic(std::nullopt, 1, -1);  // nothing playing: nothing happens
  EXPECT_EQ(player()->currentMusicIndex(), 0);
  player()->SetMusic("tune_a", 1, 0.5f);
  const int a = player()->currentMusicIndex();
  Frame();
  player()->SetMusic("", 1, -1);
  // An empty name with a track playing does switch: the new current source stays empty while the
  // old one fades.
  EXPECT_EQ(player()->currentMusicIndex(), 1 - a);
  Frames(30);
  Mixed();
  Frame();
  EXPECT_EQ(SoundingFrames(Mixed()), 0u);
  EXPECT_FALSE(player()->musicSource(0)->isStarted());
  EXPECT_FALSE(player()->musicSource(1)->isStarted());
}

TEST_F(SoundPlayerTest, AmbientSlotsKeepTheirSoundAcrossRepeatedRequests) {
  AddClip("wind", 0.3f, 0.5);
  AddClip("crickets", 0.1f, 0.5);
  player()->SetAmbientSound(0, "wind", 1);
  Frames(10);
  float t = player()->ambientSource(0)->time();
  player()->SetAmbientSound(0, "wind", 0.5f);  // the same name: volume only
  Frame();
  // The play position has moved on, so the repeated request did not restart the sound.
  EXPECT_GT(player()->ambientSource(0)->time(), t);
  EXPECT_NEAR(LastLevel(Mixed()), 0.15f, 1e-4);
  player()->SetAmbientSound(1, "crickets", 1);
  player()->SetAmbientSound(2, "missing", 1);  // silent under the new name
  // Slots 4 and -1 are ignored. Had either been accepted, the level below would be more than 0.15
  // + 0.1 = 0.25.
  player()->SetAmbientSound(4, "wind", 1);     // no such slot
  player()->SetAmbientSound(-1, "wind", 1);
  EXPECT_EQ(player()->ambientName(2), std::optional<std::string>("missing"));
  Frame();
  EXPECT_NEAR(LastLevel(Mixed()), 0.25f, 1e-4);
  // Ambience plays on while the world is paused.
  PauseWorld(true);
  Frames(2);
  EXPECT_NEAR(LastLevel(Mixed()), 0.25f, 1e-4);
  // An absent name empties the slot, leaving the crickets' 0.1.
  player()->SetAmbientSound(0, std::nullopt, 1);
  Frame();
  EXPECT_NEAR(LastLevel(Mixed()), 0.1f, 1e-4);
}

TEST_F(SoundPlayerTest, SceneInstanceReplacesTheOneMadeOnDemandAndKeepsItsAmbience) {
  AddClip("wind", 0.3f, 0.5);
  AddClip("tune", 0.1f, 5.0, "music", ".ogg");
  SoundPlayer* onDemand = player();
  onDemand->SetAmbientSound(0, "wind", 1);
  onDemand->SetMusic("tune", 1, -1);  // falls silent with the old instance
  Frames(5);
  auto* object = engine::GameObject::Create("scene_sound_player");
  auto* scene = object->AddComponent<SoundPlayer>();
  EXPECT_EQ(SoundPlayer::instance(), scene);
  // The instance made on demand is switched off, and its ambience is taken over by name; its music
  // is not, so the level below is the wind's 0.3 without the tune's 0.1.
  EXPECT_FALSE(onDemand->gameObject().activeSelf());
  EXPECT_EQ(scene->ambientName(0), std::optional<std::string>("wind"));
  Frames(2);
  EXPECT_NEAR(LastLevel(Mixed()), 0.3f, 1e-4);
  // A second made on demand would stay idle; so does another scene instance.
  auto* other = engine::GameObject::Create("another")->AddComponent<SoundPlayer>();
  EXPECT_TRUE(other->isIdle());
  EXPECT_EQ(SoundPlayer::instance(), scene);
}

// An option of 50 is half amplitude, 20 × log10(0.5) = -6.02 dB, and 10 gives -20 dB. Zero has no
// logarithm and is set to -85 dB; -5 is treated as 0 and 250 as 100.
struct LevelCase {
  int32_t sfxLevel;
  float sfxDb;
};

class SoundPlayerLevels : public SoundTest, public ::testing::WithParamInterface<LevelCase> {};

TEST_P(SoundPlayerLevels, EffectLevelOptionSetsTheSfxGroupInDecibels) {
  MPlayer::instance().sfxLevel(GetParam().sfxLevel);
  AddClip("beep", 0.5f, 1.0);
  player()->PlaySound("beep");
  Frames(3);
  float dB = 1;
  ASSERT_TRUE(Mixer()->GetFloat("SFX_level", dB));
  EXPECT_NEAR(dB, GetParam().sfxDb, 1e-3);
  // At -80 dB and below the group is expected to be fully silent, so -85 dB means a gain of
  // exactly 0.
  float gain = dB <= -80 ? 0 : std::pow(10.0f, dB / 20);
  EXPECT_NEAR(LastLevel(Mixed()), 0.5f * gain, 1e-4);
}

INSTANTIATE_TEST_SUITE_P(Options, SoundPlayerLevels,
                         ::testing::Values(LevelCase{100, 0}, LevelCase{50, -6.0206f}, LevelCase{10, -20},
                                           LevelCase{0, -85}, LevelCase{-5, -85}, LevelCase{250, 0}));

TEST_F(SoundPlayerTest, MusicLevelFallsTowardTheInterfaceVolumeWhileTheWorldIsPaused) {
  MPlayer::instance().musicLevel(0);
  player();
  Frame();
  float dB = 0;
  ASSERT_TRUE(Mixer()->GetFloat("music_level", dB));
  EXPECT_EQ(dB, -85.0f);  // set at once on the first update
  MPlayer::instance().musicLevel(100);
  Frame(0.1);
  Mixer()->GetFloat("music_level", dB);
  // In 0.1 s the level rises by 5 dB from -85. The whole way to 0 takes 1.7 s, which the next 2 s
  // cover.
  EXPECT_NEAR(dB, -80.0f, 1e-3);  // 50 dB a second
  Frames(20, 0.1);
  Mixer()->GetFloat("music_level", dB);
  EXPECT_EQ(dB, 0.0f);
  PauseWorld(true);
  Frame(0.2);
  Mixer()->GetFloat("music_level", dB);
  // The pause lowers the level at the same speed, 10 dB in 0.2 s, and the later frames show that
  // it stops at -20 dB.
  EXPECT_NEAR(dB, -10.0f, 1e-3);
  Frames(5, 0.2);
  Mixer()->GetFloat("music_level", dB);
  EXPECT_NEAR(dB, -20.0f, 1e-3);
  PushStates({"options"});  // on the options screen the music level follows the option at once
  Frame(0.02);
  Mixer()->GetFloat("music_level", dB);
  EXPECT_EQ(dB, 0.0f);
}

TEST_F(SoundPlayerTest, AreaSnapshotTransitionChangesWhatIsMixed) {
  // A mixer resource with a "cave" snapshot, named by the main component with its snapshot fade time.
  const std::filesystem::path dir = std::filesystem::path(::testing::TempDir()) / "sound_mixer_resources";
  std::filesystem::create_directories(dir / "audio");
  // The stream is a temporary, so the file is closed at the end of this statement, before the
  // assets are opened and read it.
  std::ofstream(dir / "audio" / "test_mixer.json") << R"({"groups": {"SFX": {}, "Music": {}},
      "parameters": {"SFX_level": {"group": "SFX"}, "music_level": {"group": "Music"},
                     "pitch_shift": {"group": "SFX", "kind": "pitch"}},
      "snapshots": {"default": {"SFX": 0, "Music": 0}, "cave": {"SFX": -20, "Music": -6}}})";
  ASSERT_TRUE(engine::Assets::Init(dir.string()));
  // Shuts the assets down on any way out of the test, including a failed ASSERT.
  struct Unmount {
    ~Unmount() { engine::Assets::Shutdown(); }
  } unmount;
  Gulchward* main = engine::GameObject::Create("Gulchward")->AddComponent<Gulchward>();
  // The resource and the fade time are set before the mixer is first asked for in this test.
  main->audioMixer = "audio/test_mixer";
  main->defaultAudioSnapshotFadeTime = 0.5f;
  ASSERT_TRUE(Mixer());
  ASSERT_TRUE(Mixer()->FindSnapshot("cave"));
  AddClip("wind", 0.5f, 1.0);
  player()->SetAmbientSound(0, "wind", 1);
  Frame();
  EXPECT_NEAR(LastLevel(Mixed()), 0.5f, 1e-4);
  waa.mixerSnapshot = "cave";
  Frames(13, 0.02);  // the transition starts in the first late update and has run 0.26 s
  auto sfx = Mixer()->FindMatchingGroups("SFX").at(0);
  // 0.26 s of the 0.5 s transition is 52 % of the way from 0 to -20 dB, which is -10.4 dB.
  EXPECT_NEAR(sfx->volume(), -10.4f, 1e-3);
  Frames(20, 0.02);
  EXPECT_NEAR(sfx->volume(), -20.0f, 1e-3);
  // -20 dB is a gain of 0.1, so the wind's 0.5 is heard at 0.05.
  EXPECT_NEAR(LastLevel(Mixed()), 0.05f, 1e-3);
  // An unknown snapshot falls back to "default".
  waa.mixerSnapshot = "no_such_place";
  Frames(30, 0.02);
  EXPECT_NEAR(sfx->volume(), 0.0f, 1e-3);
  EXPECT_NEAR(LastLevel(Mixed()), 0.5f, 1e-3);
}

TEST_F(SoundPlayerTest, AudioRateAboveTwoTurnsEffectsOffAndTwoPlaysThemAtDoublePitch) {
  AddClip("beep", 0.5f, 0.2);
  player()->PushAudioRate(3);
  Frame();
  EXPECT_TRUE(player()->sfxDisabled);
  player()->PlaySound("beep");
  // With effects off a positional source is refused too, so callers must expect null even for a
  // clip that exists.
  EXPECT_FALSE(player()->AsrcGetPositional("beep", 10));
  Frame();
  EXPECT_EQ(SoundingFrames(Mixed()), 0u);
  player()->PopAudioRate();
  player()->PushAudioRate(2);
  Frame();
  EXPECT_FALSE(player()->sfxDisabled);
  player()->PlaySound("beep");
  Frame(0.3);
  float shift = 0;
  Mixer()->GetFloat("pitch_shift", shift);
  // The mixer's shift is the inverse of the rate, 1/2 at rate 2.
  EXPECT_EQ(shift, 0.5f);
  // One pop undoes every push.
  player()->PushAudioRate(2);
  player()->PopAudioRate();
  EXPECT_EQ(player()->audioRate(), 1.0f);
}

TEST_F(SoundPlayerTest, CombatWithCombatAudioOffSilencesEffects) {
  AddClip("beep", 0.5f, 0.2);
  // Both conditions are needed: the combat state on the stack and the option. Clearing the option
  // alone brings effects back by the next frame.
  PushStates({"gameplay", "combat"});
  MPlayer::instance().combatAudioDisabled(true);
  Frame();
  EXPECT_TRUE(player()->sfxDisabled);
  MPlayer::instance().combatAudioDisabled(false);
  Frame();
  EXPECT_FALSE(player()->sfxDisabled);
}

// --- the sound tables --------------------------------------------------------------------------

TEST_F(SoundPlayerTest, CommandSoundLinesFillTheTables) {
  // A line is a command, optionally marked ":popup", then the clip, volume, pitch and number of
  // variants. Popup and normal entries of one command are kept apart, and lines without a clip,
  // such as "SAY", make no entry.
  SetBucket("commandsounds", {"mintimebetweensounds: 0.25", "ADDITEM:popup,item_get,0.8,1,3", "ADDITEM: item_get, x, 2",
                              "addmeat, meat_get", "NOTACOMMAND, beep", "SAY", "ADDMEAT, coins", "ADDXP:popup",
                              "ADDEFFECT, effect_get, 0.5, 1.5, 2"});
  Frame();
  const auto* popup = player()->FindCommandSound(MCommand::ADDITEM, true);
  ASSERT_TRUE(popup);
  EXPECT_EQ(popup->strSnd, "item_get");
  EXPECT_EQ(popup->gVol, 0.8f);
  EXPECT_EQ(popup->nVariants, 3);
  const auto* normal = player()->FindCommandSound(MCommand::ADDITEM, false);
  ASSERT_TRUE(normal);
  EXPECT_EQ(normal->gVol, 1.0f);  // "x" does not parse
  EXPECT_EQ(normal->gPitch, 2.0f);
  // A missing variant count is -1, meaning that the name is used as it stands.
  EXPECT_EQ(normal->nVariants, -1);
  EXPECT_EQ(player()->FindCommandSound(MCommand::ADDMEAT, false)->strSnd, "coins");  // the later line wins
  EXPECT_FALSE(player()->FindCommandSound(MCommand::SAY, false));
  EXPECT_FALSE(player()->FindCommandSound(MCommand::ADDXP, true));
  const auto* effect = player()->FindCommandSound(MCommand::ADDEFFECT, false);
  ASSERT_TRUE(effect);
  EXPECT_EQ(effect->gPitch, 1.5f);
  EXPECT_EQ(player()->commandSoundMinInterval(), 0.25f);
  // A data reload brings new tables.
  SetBucket("commandsounds", {"ADDMEAT, cash"});
  Frame();
  // The reload replaces the tables as a whole: commands missing from the new lines are gone and
  // the minimum interval falls back to 0.
  EXPECT_EQ(player()->FindCommandSound(MCommand::ADDMEAT, false)->strSnd, "cash");
  EXPECT_FALSE(player()->FindCommandSound(MCommand::ADDITEM, true));
  EXPECT_EQ(player()->commandSoundMinInterval(), 0.0f);
}

TEST_F(SoundPlayerTest, InterfaceSoundLinesAreNamedWithoutRegardToCase) {
  // The name may be followed by a comma or a colon. An unknown name is skipped without harming the
  // lines after it, and a name without a clip makes no entry.
  SetBucket("uisounds", {"buttonclick, click, 0.5, 1, 3", "StoreBuyItem:coin_buy", "NOSUCHSOUND, beep", "MAPOPEN"});
  Frame();
  ASSERT_TRUE(player()->FindUISound(UISound::BUTTONCLICK));
  EXPECT_EQ(player()->FindUISound(UISound::BUTTONCLICK)->nVariants, 3);
  EXPECT_EQ(player()->FindUISound(UISound::STOREBUYITEM)->strSnd, "coin_buy");
  EXPECT_FALSE(player()->FindUISound(UISound::MAPOPEN));
}

TEST_F(SoundPlayerTest, VariantsPickANumberedNameWithTwoDigits) {
  SetBucket("uisounds", {"BUTTONCLICK, click, 1, 1, 3", "BUTTONSELECT, select"});
  AddClip("click01", 0.1f, 0.01);
  AddClip("click02", 0.1f, 0.01);
  AddClip("click03", 0.1f, 0.01);
  AddClip("select", 0.1f, 0.01);
  std::set<std::string> played;
  // With three variants picked evenly, the chance of missing one in 40 presses is below one in a
  // million.
  for (int i = 0; i < 40; ++i) {
    // Cleared on each round so that one press is seen to start exactly one sound.
    rumbles.clear();
    SoundPlayer::ButtonClick();
    Frame();
    ASSERT_EQ(rumbles.size(), 1u);
    played.insert(rumbles[0]);
  }
  EXPECT_EQ(played, (std::set<std::string>{"click01", "click02", "click03"}));
  rumbles.clear();
  SoundPlayer::ButtonSelect();
  SoundPlayer::ButtonDialog();  // no entry: nothing
  EXPECT_EQ(rumbles, std::vector<std::string>{"select"});
}

TEST_F(SoundPlayerTest, CommandSoundsAreRateLimitedByRealTime) {
  SetBucket("commandsounds", {"mintimebetweensounds, 0.5", "ADDMEAT, coin"});
  AddClip("coin", 0.1f, 0.01);
  player()->PlayCommandSound(MCommand::ADDMEAT, false);
  // No time has passed since the first call, so this one is dropped; the count of 1 below covers
  // it.
  player()->PlayCommandSound(MCommand::ADDMEAT, false);
  // Frames of 1/32 s, which the clocks' single-precision frame time holds exactly.
  Frames(13, 0.03125);  // 0.40625 s
  player()->PlayCommandSound(MCommand::ADDMEAT, false);
  EXPECT_EQ(rumbles.size(), 1u);
  // 16 frames of 0.03125 s are exactly 0.5 s, so the limit is inclusive: a sound is allowed once
  // the full interval has gone by.
  Frames(3, 0.03125);  // 0.5 s
  player()->PlayCommandSound(MCommand::ADDMEAT, false);
  EXPECT_EQ(rumbles.size(), 2u);
}

TEST_F(SoundPlayerTest, PopupCommandFallsBackToTheNormalTableAndPausesWithTheWorld) {
  SetBucket("commandsounds", {"ADDITEM:popup,item_get,1,1,3", "ADDMEAT, coin, 0.5"});
  AddClip("coin", 0.4f, 1.0);
  AddClip("item_get02", 0.1f, 1.0);
  PauseWorld(true);
  Frame();
  player()->PlayCommandSound(MCommand::ADDMEAT, true);  // no popup entry: the normal one, held by the pause
  Frame();
  // The sound has started and rumbled, but its source is held by the pause, so the mix is still
  // empty.
  EXPECT_EQ(rumbles, std::vector<std::string>{"coin"});
  EXPECT_EQ(SoundingFrames(Mixed()), 0u);
  PauseWorld(false);
  Frames(2);
  EXPECT_NEAR(LastLevel(Mixed()), 0.2f, 1e-4);
  // A dialog's command (not a popup) plays on through the world's pause.
  PauseWorld(true);
  Frames(2);
  Mixed();
  player()->PlayCommandSound(MCommand::ADDMEAT, false);
  Frames(2);
  // A level of 0.2 is one coin: the earlier popup coin lasts 1 s and is held again by the second
  // pause, or the sum would be 0.4.
  EXPECT_NEAR(LastLevel(Mixed()), 0.2f, 1e-4);
}

TEST_F(SoundPlayerTest, RicochetChoosesAmongAllEightNames) {
  // The clips are very short, so sources come free again and the hundred calls do not run out of
  // them.
  for (const auto& name : SoundPlayer::s_aStrRicochet) AddClip(name, 0.1f, 0.01);
  std::set<std::string> heard;
  // With eight names picked evenly, the chance that one is never heard in 100 calls is about 1 in
  // 80,000.
  for (int i = 0; i < 100; ++i) {
    SoundPlayer::Ricochet();
    Frame();
  }
  heard.insert(rumbles.begin(), rumbles.end());
  EXPECT_EQ(heard.size(), 8u);
}

TEST_F(SoundPlayerTest, SequencePlaysSoundsBackToBackSkippingMissingOnes) {
  AddClip("one", 0.2f, 0.2);
  AddClip("two", 0.4f, 0.2);
  // The second argument shortens the wait: "one" lasts 0.2 s, less 0.05 s gives 0.15 s. The
  // missing name is passed over and takes no time.
  player()->PlaySoundSequence({"one", "missing", "two"}, 0.05f, false);
  Frame(0.02);
  EXPECT_EQ(rumbles, std::vector<std::string>{"one"});
  Frames(6, 0.02);  // 0.14 s: "two" is due 0.15 s after "one"
  EXPECT_EQ(rumbles.size(), 1u);
  Frame(0.02);
  EXPECT_EQ(rumbles, (std::vector<std::string>{"one", "two"}));
  // The sequence is dropped as soon as its last sound has started, without waiting for it to end.
  EXPECT_EQ(player()->sequenceCount(), 0u);
}

TEST_F(SoundPlayerTest, WorldSequenceWaitsWhileTheWorldIsPaused) {
  AddClip("one", 0.2f, 0.1);
  AddClip("two", 0.4f, 0.1);
  // The last argument ties the sequence to the world's clock, so the wait for "two" stands still
  // during the pause.
  player()->PlaySoundSequence({"one", "two"}, 0, true);
  Frame();
  PauseWorld(true);
  Frames(20);
  EXPECT_EQ(rumbles.size(), 1u);
  PauseWorld(false);
  Frames(6);
  EXPECT_EQ(rumbles.size(), 2u);
}

// --- positional sources -----------------------------------------------------------------------

TEST_F(SoundPlayerTest, PositionalSourcesComeFromAPoolOfAtMostThirtyTwo) {
  AddClip("step01", 0.5f, 0.1);
  EXPECT_FALSE(player()->AsrcGetPositional("missing", 10));
  std::vector<engine::AudioSourceComponent*> taken;
  // The limit is on what the pool keeps, not on what it hands out: all forty requests are served.
  for (int i = 0; i < 40; ++i) taken.push_back(player()->AsrcGetPositional("step01", 100));
  EXPECT_EQ(taken[0]->source.maxDistance, 500.0f);
  EXPECT_EQ(taken[0]->source.outputAudioMixerGroup, Mixer()->FindMatchingGroups("SFX").at(0));
  for (auto* source : taken) player()->ReleasePositional(source);
  // Of the forty sources given back, 32 are kept and the last eight are not.
  EXPECT_EQ(player()->pooledPositionalCount(), 32u);
  Frame();
  auto* again = player()->AsrcGetPositional("step01", -1);
  // The pool works as a stack, so the last source it accepted is the first to be reused.
  EXPECT_EQ(again, taken[31]);  // the last pooled one
  EXPECT_EQ(again->source.maxDistance, 500.0f);  // a negative range keeps the distance
  player()->ReleasePositional(again);
  EXPECT_EQ(player()->AsrcGetPositional("step01", 0)->source.maxDistance, 0.0f);  // range 0: heard nowhere
}

}  // namespace

// --- the demo game's content ----------------------------------------------------------------

namespace {

// A file that cannot be opened gives an empty string, which the callers' later checks have to
// catch.
std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(SoundContent, MixerHasTheGroupsParametersAndDefaultSnapshot) {
  auto mixer = engine::AudioMixer::FromJson("mixer", ReadText(GULCH_CONTENT_DIR "/resources/audio/mixer.json"));
  ASSERT_TRUE(mixer);
  EXPECT_FALSE(mixer->FindMatchingGroups(SoundPlayer::MIXER_GROUP_SFX).empty());
  EXPECT_FALSE(mixer->FindMatchingGroups(SoundPlayer::MIXER_GROUP_MUSIC).empty());
  float value = 0;
  // GetFloat also tells whether the parameter exists; the value itself does not matter here.
  for (const char* name : {SoundPlayer::MIXER_LEVEL_SFX, SoundPlayer::MIXER_LEVEL_MUSIC, SoundPlayer::MIXER_PITCH_SHIFT})
    EXPECT_TRUE(mixer->GetFloat(name, value)) << name;
  EXPECT_TRUE(mixer->FindSnapshot(SoundPlayer::DEFAULT_MIXER_SNAPSHOT));
}

// Every sound the demo data's tables name is made by the build, each variant included.
class SoundContentTables : public SoundTest {};

TEST_F(SoundContentTables, EverySoundTheTablesNameExists) {
  ModelManager::Instance().Parse(ReadText(GULCH_CONTENT_DIR "/resources/game/static_data.json"), false);
  // Raising the load count marks the data as new, so the player's tables are built from what was
  // just parsed.
  ModelManager::Instance().IncrementLoadCount();
  std::vector<std::string> names;
  for (int op = 0; op < MCommand::OP_COUNT; ++op)
    for (bool popup : {false, true})
      if (auto* sound = player()->FindCommandSound(static_cast<MCommand::Op>(op), popup)) names.push_back(sound->strSnd + "#" + std::to_string(sound->nVariants));
  for (int i = 0; i <= static_cast<int>(UISound::STORESELLITEM); ++i)
    if (auto* sound = player()->FindUISound(static_cast<UISound>(i))) names.push_back(sound->strSnd + "#" + std::to_string(sound->nVariants));
  // Keeps the file checks from passing on nothing if the tables were to come out empty.
  EXPECT_GE(names.size(), 30u);
  EXPECT_TRUE(player()->FindUISound(UISound::BUTTONCLICK));
  EXPECT_GT(player()->commandSoundMinInterval(), 0.0f);
  for (const std::string& entry : names) {
    std::string name = entry.substr(0, entry.find('#'));
    int variants = std::stoi(entry.substr(entry.find('#') + 1));
    std::vector<std::string> files;
    // Variants are numbered from 1 with two digits, so "click" with 3 variants needs click01,
    // click02 and click03. A count of 0 or less means the plain name.
    if (variants > 0)
      for (int k = 1; k <= variants; ++k) files.push_back(name + (k < 10 ? "0" : "") + std::to_string(k));
    else
      files.push_back(name);
    for (const std::string& file : files)
      EXPECT_TRUE(std::filesystem::exists(std::string(GULCH_RUNTIME_DIR) + "/resources/sounds/" + file + ".wav")) << file;
  }
  // These two loops and the ricochets below are checked by name, in addition to the sounds taken
  // from the tables.
  for (const char* loop : {"/resources/sounds/wind.ogg", "/resources/music/town_theme.ogg"})
    EXPECT_TRUE(std::filesystem::exists(std::string(GULCH_RUNTIME_DIR) + loop)) << loop;
  for (const auto& rico : SoundPlayer::s_aStrRicochet)
    EXPECT_TRUE(std::filesystem::exists(std::string(GULCH_RUNTIME_DIR) + "/resources/sounds/" + rico + ".wav")) << rico;
}

}  // namespace
