// The sound components made from templates: an interface sound trigger bound by name, and a
// scene's sound player.

#include "app/SoundComponents.h"
#include "app/UIPlaySoundWhenFirstVisible.h"
#include "app/UISoundTrigger.h"
#include "app/ClockState.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UIReflect.h"
#include "engine/core/Template.h"

#include "SoundTestFixture.h"

namespace {

// The tests register the component types first, because templates name them by string, then parse
// JSON, instantiate it and look up the component that results. The base fixture supplies the sound
// data and clips, steps time with Frames, and exposes what happened: `rumbles` collects the names
// of clips that were played and Mixed() gives the output to measure.
class SoundComponentsTest : public SoundTest {};

TEST_F(SoundComponentsTest, TriggerFromATemplatePlaysItsInterfaceSound) {
  RegisterSoundComponents();
  // The row ties the sound's name to a clip and a volume. The template below refers to the same
  // sound by its number, 23, which must stay equal to UISound::STOREBUYITEM.
  SetBucket("uisounds", {"STOREBUYITEM, coin_buy, 0.5"});
  AddClip("coin_buy", 0.4f, 1.0);
  auto tmpl = engine::Template::Parse(R"({"name": "buy_button",
      "components": [{"type": "UISoundTrigger", "sound": 23}]})", "buy_button");
  ASSERT_TRUE(tmpl);
  engine::GameObject* button = engine::Instantiate(*tmpl);
  ASSERT_TRUE(button);
  auto* trigger = button->GetComponent<UISoundTrigger>();
  ASSERT_TRUE(trigger);
  EXPECT_EQ(trigger->sound, UISound::STOREBUYITEM);
  // The handler is looked up by its name on the object, so renaming "PlayUISound" breaks the
  // binding without a compile error.
  auto invoke = engine::FindHandlerByName(*button, "PlayUISound");
  ASSERT_TRUE(invoke);
  invoke({});
  // The play is recorded as soon as the handler runs, while the mixed output needs frames to pass
  // first.
  EXPECT_EQ(rumbles, std::vector<std::string>{"coin_buy"});
  Frames(2);
  // The clip's level of 0.4 times the row's volume of 0.5 gives 0.2.
  EXPECT_NEAR(LastLevel(Mixed()), 0.2f, 1e-4);
}

TEST_F(SoundComponentsTest, SceneSoundPlayerBecomesTheInstance) {
  RegisterSoundComponents();
  auto scene = engine::Template::Parse(R"({"objects": [{"name": "Gulchward",
      "children": [{"name": "audio", "components": [{"type": "SoundPlayer"}]}]}]})", "scene");
  ASSERT_TRUE(scene);
  auto roots = engine::InstantiateScene(*scene);
  ASSERT_EQ(roots.size(), 1u);
  // The player sits on the "audio" child, not on the root, hence the search through children.
  auto* placed = roots[0]->GetComponentInChildren<SoundPlayer>();
  ASSERT_TRUE(placed);
  // instance() must hand back the player placed in the scene and not one of its own making.
  EXPECT_EQ(SoundPlayer::instance(), placed);
}

TEST_F(SoundComponentsTest, PositionalSourceTemplateSetsItsSource) {
  RegisterSoundComponents();
  auto tmpl = engine::Template::Parse(R"({"name": "positional", "components": [{"type": "AudioSource",
      "volume": 0.5, "minDistance": 32, "maxDistance": 900, "loop": true}]})", "positional");
  ASSERT_TRUE(tmpl);
  auto* source = engine::Instantiate(*tmpl)->GetComponent<engine::AudioSourceComponent>();
  ASSERT_TRUE(source);
  EXPECT_EQ(source->source.volume, 0.5f);
  EXPECT_EQ(source->source.minDistance, 32.0f);
  EXPECT_EQ(source->source.maxDistance, 900.0f);
  EXPECT_TRUE(source->source.loop);
  // The template does not mention spatialBlend, so the value of 1 has to come from the component's
  // side.
  EXPECT_EQ(source->source.spatialBlend, 1.0f);
}

}  // namespace

namespace {

TEST_F(SoundComponentsTest, FirstVisibleSoundWaitsForItsGroupAndTimeThenPlaysOnce) {
  RegisterSoundComponents();
  engine::RegisterUIComponents();
  AddClip("chime", 0.4f, 0.1);
  auto tmpl = engine::Template::Parse(R"({"name": "block", "components": [{"type": "CanvasGroup", "alpha": 0}],
      "children": [{"name": "line", "components": [{"type": "UIPlaySoundWhenFirstVisible"}]}]})", "block");
  ASSERT_TRUE(tmpl);
  engine::GameObject* block = engine::Instantiate(*tmpl);
  // The CanvasGroup is on the parent and the sound on its child, so visibility has to be worked
  // out from a group further up.
  auto* sound = block->transform().Find("line")->gameObject().GetComponent<UIPlaySoundWhenFirstVisible>();
  ASSERT_TRUE(sound);
  EXPECT_FALSE(sound->enabled()) << "off until armed";
  Frames(3);
  double now = ClockState::T(ClockState::Clock::Dialog);
  sound->SetSound("chime", now + 0.1);
  EXPECT_TRUE(sound->enabled());
  // Ten frames are 0.2 s, which is past the armed time of 0.1 s, so only the hidden group can be
  // holding the sound back.
  Frames(10);
  EXPECT_TRUE(rumbles.empty()) << "the group is hidden";
  block->GetComponent<engine::CanvasGroup>()->alpha = 0.5f;
  Frames(3);
  EXPECT_TRUE(rumbles.empty()) << "at the threshold still counts as hidden";
  // Visible means an alpha strictly above 0.5: both conditions now hold and the sound may start.
  block->GetComponent<engine::CanvasGroup>()->alpha = 0.9f;
  Frames(10);
  EXPECT_EQ(rumbles, std::vector<std::string>{"chime"});
  // The component switches itself off after playing, which is why five more frames add no second
  // entry.
  EXPECT_FALSE(sound->enabled());
  Frames(5);
  EXPECT_EQ(rumbles.size(), 1u);
}

TEST_F(SoundComponentsTest, FirstVisibleSoundWaitsForTheArmedDialogTime) {
  RegisterSoundComponents();
  AddClip("chime", 0.4f, 0.1);
  auto* go = engine::GameObject::Create("line");
  auto* sound = go->AddComponent<UIPlaySoundWhenFirstVisible>();
  Frames(1);
  double now = ClockState::T(ClockState::Clock::Dialog);
  sound->SetSound("chime", now + 0.5);  // no canvas group: visible
  Frames(10);  // 0.2 s
  EXPECT_TRUE(rumbles.empty());
  // 35 frames in all make 0.7 s, past the armed 0.5 s; the first ten reached only 0.2 s.
  Frames(25);
  EXPECT_EQ(rumbles, std::vector<std::string>{"chime"});
}

}  // namespace
