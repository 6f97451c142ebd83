// The sound components made from templates: an interface sound trigger bound by name, and a
// scene's sound player.

#include "app/sound/SoundComponents.h"
#include "app/sound/UISoundTrigger.h"
#include "engine/core/Template.h"

#include "SoundTestFixture.h"

namespace {

// Builds game objects from JSON templates and checks that the registered sound components come out
// wired and working. The types are registered first, the template is then parsed and instantiated,
// and the result is examined as a component or by the sound it makes through the mixer. One test
// calls a handler by its name, the way a template's button would bind it.
class SoundComponentsTest : public SoundTest {};

TEST_F(SoundComponentsTest, TriggerFromATemplatePlaysItsInterfaceSound) {
  RegisterSoundComponents();
  // The line gives the interface sound, the clip and the volume. The template refers to the same
  // sound by its number, 23.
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
  // The handler is found on the object by name, so renaming it would break the binding without a
  // compile error.
  auto invoke = engine::FindHandlerByName(*button, "PlayUISound");
  ASSERT_TRUE(invoke);
  invoke({});
  EXPECT_EQ(rumbles, std::vector<std::string>{"coin_buy"});
  Frames(2);
  // The clip's level of 0.4 times the table's volume of 0.5 gives 0.2.
  EXPECT_NEAR(LastLevel(Mixed()), 0.2f, 1e-4);
}

TEST_F(SoundComponentsTest, SceneSoundPlayerBecomesTheInstance) {
  RegisterSoundComponents();
  auto scene = engine::Template::Parse(R"({"objects": [{"name": "Gulchward",
      "children": [{"name": "audio", "components": [{"type": "SoundPlayer"}]}]}]})", "scene");
  ASSERT_TRUE(scene);
  auto roots = engine::InstantiateScene(*scene);
  ASSERT_EQ(roots.size(), 1u);
  // The player sits on a child of the scene's root and still becomes the instance just by being
  // instantiated.
  auto* placed = roots[0]->GetComponentInChildren<SoundPlayer>();
  ASSERT_TRUE(placed);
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
  // The template does not mention the blend; the component makes its source fully positional
  // without being told.
  EXPECT_EQ(source->source.spatialBlend, 1.0f);
}

}  // namespace
