// The form-style character creator: the reward curve and its truncation, names kept per gender
// and drawn from the game data, and the rendering overlay on the World clock.

#include <gtest/gtest.h>

#include <set>

#include "app/ClockState.h"
#include "data/store/ModelManager.h"
#include "engine/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Resets.h"
#include "engine/core/SceneGraph.h"
#include "engine/core/Time.h"
#include "engine/ui/UIReflect.h"
#include "ui/creator/CharacterCreator.h"

using engine::GameObject;

namespace {

// Builds the form by hand from bare objects, wiring the fields that the creator's template would
// otherwise fill, so each test calls the form's handlers directly and no pointer or key input is
// involved.
class CharacterCreatorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ClockState::instance();
    // Each name bucket holds a single entry, so a random draw has one possible result: a cowboy is
    // Wade Dunn and a cowgirl Mae Dunn. The tests can then compare whole names.
    ModelManager::Instance().Parse(R"({"buckets": {
        "cc_cowboyfirstname": ["Wade"], "cc_cowgirlfirstname": ["Mae"], "cc_cowboylastname": ["Dunn"],
        "cc_measure": ["lbs"], "cc_slider1": ["Grit"], "cc_slider2": ["Trouble"], "cc_slider3": ["Bounty"]}})",
                                   false);
    // The object starts inactive so the component does not wake before its sliders, labels and
    // inputs are set. SetActive(true) comes after the wiring, and one frame then runs.
    GameObject* go = GameObject::Create("creator", nullptr, false);
    form = go->AddComponent<CharacterCreator>();
    for (int i = 0; i < 3; ++i) {
      GameObject* s = GameObject::Create("slider", &go->transform());
      auto* slider = s->AddComponent<engine::Slider>();
      slider->SetMaxValue(10);
      form->sliders.emplace_back(slider);
      form->sliderLabels.emplace_back(GameObject::Create("label", &go->transform())->AddComponent<engine::Text>());
    }
    form->firstNameInput = GameObject::Create("first", &go->transform())->AddComponent<engine::InputField>();
    form->posterName = GameObject::Create("poster", &go->transform())->AddComponent<engine::Text>();
    overlay = GameObject::Create("overlay", &go->transform());
    form->renderingOverlay = overlay;
    go->SetActive(true);
    driver.Step(1.0 / 60);
  }
  void TearDown() override {
    engine::Resets::RunAll();
  }
  engine::FrameDriver driver;
  CharacterCreator* form = nullptr;
  GameObject* overlay = nullptr;
};

TEST_F(CharacterCreatorTest, TheRewardCurveWeighsItsFirstValueByOneMinusUSquared) {
  struct Case {
    float u, p0, p1, p2, expected;
  };
  // At u = 0.5 the first value weighs 1 - 0.25 = 0.75, so 10 gives 7.5 where the usual quadratic
  // curve would give 2.5. At u = 1 the first two weights are both zero, hence the 0 in the last
  // case.
  for (Case k : {Case{0, 10, 0, 0, 10}, Case{0.5f, 10, 0, 0, 7.5f}, Case{0.5f, 0, 10, 0, 5}, Case{1, 0, 0, 10, 10},
                 Case{1, 10, 10, 0, 0}}) {
    EXPECT_FLOAT_EQ(CharacterCreator::Bezier(k.u, k.p0, k.p1, k.p2), k.expected) << k.u;
  }
}

TEST_F(CharacterCreatorTest, WithControlValuesUpToOneEverySliderGivesZeroOrOneMeat) {
  // Three sliders of zero or one meat each bound the sum to 0..3. The set collects the distinct
  // sums, since the bounds alone would also hold for a constant reward.
  std::set<int> seen;
  for (int i = 0; i < 200; ++i) {
    form->RandomizeSliders();
    form->OnSliderChanged();
    EXPECT_GE(form->meatReward, 0);
    EXPECT_LE(form->meatReward, 3);
    seen.insert(form->meatReward);
  }
  EXPECT_GT(seen.size(), 1u) << "the draws vary";
  EXPECT_EQ(form->sliderLabels[0]->text(), "Grit lbs");
  EXPECT_EQ(form->sliderLabels[2]->text(), "Bounty") << "the last label has no measure";
}

TEST_F(CharacterCreatorTest, EachGenderKeepsItsNamesAndAnEmptyFieldDrawsANewOne) {
  form->OnCowboyButton();
  EXPECT_EQ(form->fullname(), "Wade Dunn");
  // Setting the text without notifying leaves the handler uncalled, so the test calls it itself,
  // just once.
  form->firstNameInput->SetTextWithoutNotify("Jeb");
  form->OnFirstNameInputChanged();
  EXPECT_EQ(form->posterName->text(), "Jeb Dunn");
  form->OnCowgirlButton();
  EXPECT_EQ(form->fullname(), "Mae Dunn");
  EXPECT_EQ(form->firstNameInput->text(), "Mae");
  form->OnCowboyButton();
  EXPECT_EQ(form->fullname(), "Jeb Dunn") << "switching back restores the cowboy's names";
  form->firstNameInput->SetTextWithoutNotify("");
  form->OnFirstNameInputChanged();
  EXPECT_EQ(form->firstName(), "Wade") << "an emptied field draws a name at once";
}

TEST_F(CharacterCreatorTest, TheRenderingOverlayShowsForItsTimeOnTheWorldClock) {
  form->OnSliderChanged();
  driver.Step(1.0 / 60);
  EXPECT_TRUE(overlay->activeSelf());
  // 1 + 80 frames make 81/60 = 1.35 s, just short of the 1.5 s. The 60 paused frames would take it
  // past the limit if they counted; the last 20 bring the World time to 101/60, about 1.68 s.
  driver.Run(80, 1.0 / 60);
  EXPECT_TRUE(overlay->activeSelf()) << "1.5 s have not passed";
  ClockState::PushPause(ClockState::Clock::World);
  driver.Run(60, 1.0 / 60);
  EXPECT_TRUE(overlay->activeSelf()) << "the World clock stands still";
  ClockState::PopPause(ClockState::Clock::World);
  driver.Run(20, 1.0 / 60);
  EXPECT_FALSE(overlay->activeSelf());
}

}  // namespace
