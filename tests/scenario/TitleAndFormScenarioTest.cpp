// The title and the character form in play, through the real start-up: the title's hint board
// follows the number of saved games (none, one, several); the gallery's poster target opens the
// character form, whose portrait is a posed figure filmed by its own camera and dressed for the
// chosen gender; a name typed and a slider moved make the character that the gallery's question
// plays as (a name field takes what was typed when its edit ends, or draws a new name when it
// was left empty); the class choice is opened by the class-choice area's own script; and the title's
// Quit button quits the game.

#include "support/ScenarioFixture.h"

#include "app/options/Options.h"
#include "app/states/CharacterFormState.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "ui/creator/CharacterCreator.h"
#include "world/player/AvatarConfigurator.h"
#include "world/player/PlayerAvatar.h"
#include "world/scene/PrefabView.h"

namespace scenario {
namespace {

class TitleAndFormInPlay : public GameScenario {
 protected:
  TitleAndFormInPlay() { fPictures = true; }

  // Which of the three hint boards the title area holds: "new", "continue", "load", or "" (none or
  // more than one).
  static std::string HintShown() {
    std::string shown;
    int n = 0;
    for (const char* kind : {"new", "continue", "load"})
      if (engine::GameObject::Find(std::string("title_hint_") + kind)) {
        shown = kind;
        ++n;
      }
    return n == 1 ? shown : "";
  }
  static engine::GameObject* FormObject(const std::string& path) {
    engine::GameObject* form = engine::GameObject::Find("character_form");
    if (!form) return nullptr;
    engine::Transform* t = form->transform().Find(path);
    return t ? &t->gameObject() : nullptr;
  }
  void ClickForm(const std::string& path) {
    engine::GameObject* go = FormObject(path);
    ASSERT_NE(go, nullptr) << path;
    auto* rect = go->GetComponent<engine::RectTransform>();
    ASSERT_NE(rect, nullptr) << path;
    ClickRect(*rect);
  }
  // A click at a fraction of the way along an interface rectangle, at its middle height.
  void ClickAlong(engine::RectTransform& rect, float u) {
    engine::Vec3 c[4];
    rect.GetWorldCorners(c);
    const engine::Vec2 canvas = engine::Canvas::renderSize();
    const float sx = static_cast<float>(kWidth) / canvas.x, sy = static_cast<float>(kHeight) / canvas.y;
    Click({(c[0].x + (c[2].x - c[0].x) * u) * sx, (canvas.y - (c[0].y + c[2].y) * 0.5f) * sy});
  }
  CharacterCreator* Form() {
    engine::GameObject* form = engine::GameObject::Find("character_form");
    return form ? form->GetComponentInChildren<CharacterCreator>() : nullptr;
  }
  PlayerAvatar* Figure(CharacterCreator& form) {
    auto* view = form.portraitView.get() ? form.portraitView->GetComponent<PrefabView>() : nullptr;
    engine::GameObject* figure = view ? view->prefabInstance() : nullptr;
    return figure ? figure->GetComponentInChildren<PlayerAvatar>(true) : nullptr;
  }
  void OpenTheForm() {
    Shootable* poster = Target("form");
    ASSERT_NE(poster, nullptr) << "the gallery's form target";
    Shoot(*poster);
    ASSERT_TRUE(RunUntil([&] { return Top() == CharacterFormState::NAME && Form(); }, 120)) << Stack();
  }
  // The figure shows the gender asked for: its gender parts, its normal face and its held gun.
  void ExpectFigureDressedAs(CharacterCreator& form, Gender gender) {
    ASSERT_TRUE(RunUntil([&] { return !form.portraitPending(); }, 120)) << "the figure takes the form's choice";
    Frames(2);
    PlayerAvatar* figure = Figure(form);
    ASSERT_NE(figure, nullptr);
    EXPECT_EQ(figure->genderShow(), gender);
    const bool fGirl = gender == Gender::Cowgirl;
    for (const auto& part : figure->cowgirlParts) EXPECT_EQ(part->activeSelf(), fGirl) << part->name();
    for (const auto& part : figure->cowboyParts) EXPECT_EQ(part->activeSelf(), !fGirl) << part->name();
    ASSERT_NE(figure->faceRenderer.get(), nullptr);
    ASSERT_NE(figure->faceRenderer->sprite, nullptr);
    EXPECT_EQ(figure->faceRenderer->sprite->name(), fGirl ? "PC_headFace_normal_f" : "PC_headFace_normal")
        << "the normal face of that gender";
    EXPECT_NE(figure->heldRight(), nullptr) << "the six-shooter made from the hand's template";
  }
};

TEST_F(TitleAndFormInPlay, TheFormMakesTheCharacterAndTheTitleFollowsTheSaves) {
  ReachTitle();
  if (HasFatalFailure()) return;
  EXPECT_EQ(HintShown(), "new") << "no saved game yet";
  Picture("title_hint_new");

  ShootSign("new_game");
  ASSERT_TRUE(RunUntil([&] { return Top() == "create_character_waa"; }, 120)) << Stack();
  engine::Camera* camera = RenderServices::Instance().WorldCamera();
  ASSERT_TRUE(RunUntil([&] { return camera->transform().position().x == 1024; }, 1200));
  const std::string galleryName = Gallery()->fullName();
  Picture("gallery_form_target");

  // Escape closes the form and leaves the gallery as it was.
  OpenTheForm();
  if (HasFatalFailure()) return;
  Key("Escape");
  ASSERT_TRUE(RunUntil([&] { return Top() == "create_character_waa"; }, 60)) << Stack();
  Frames(2);
  EXPECT_EQ(engine::GameObject::Find("character_form"), nullptr) << "the form is gone";
  EXPECT_TRUE(Gallery()->isActivated()) << "still in the gallery";
  EXPECT_EQ(Gallery()->fullName(), galleryName);

  OpenTheForm();
  if (HasFatalFailure()) return;
  CharacterCreator* form = Form();
  ExpectFigureDressedAs(*form, form->isCowgirl ? Gender::Cowgirl : Gender::Cowboy);
  if (HasFatalFailure()) return;

  // Cowgirl by her button: the figure follows, with the rendering overlay over it meanwhile.
  ClickForm("panel/cowgirl");
  EXPECT_TRUE(form->isCowgirl);
  ASSERT_NE(form->renderingOverlay.get(), nullptr);
  Frames(1);
  EXPECT_TRUE(form->renderingOverlay->activeSelf()) << "the portrait is being drawn";
  ExpectFigureDressedAs(*form, Gender::Cowgirl);
  if (HasFatalFailure()) return;
  Frames(120);
  EXPECT_FALSE(form->renderingOverlay->activeSelf()) << "drawn";

  // A first name typed over the drawn one.
  ClickForm("panel/first");
  engine::InputField* first = form->firstNameInput.get();
  ASSERT_NE(first, nullptr);
  ASSERT_TRUE(first->isFocused());
  for (size_t i = first->text().size(); i > 0; --i) Key("Backspace");
  engine::SdlInputTesting::PushText("Ruby");
  Frames(3);
  // Escape ends the typing and keeps the form open.
  Key("Escape");
  Frames(3);
  EXPECT_EQ(Top(), CharacterFormState::NAME);
  EXPECT_FALSE(first->isFocused());
  EXPECT_EQ(form->firstName(), "Ruby");
  // A last name cleared and left empty is drawn anew from the game data's last names.
  ClickForm("panel/last");
  engine::InputField* last = form->lastNameInput.get();
  ASSERT_NE(last, nullptr);
  for (size_t i = last->text().size(); i > 0; --i) Key("Backspace");
  EXPECT_TRUE(last->text().empty());
  Key("Return");
  EXPECT_FALSE(form->lastName().empty());
  EXPECT_EQ(last->text(), form->lastName());
  ASSERT_NE(form->posterName.get(), nullptr);
  EXPECT_EQ(form->posterName->text(), "Ruby " + form->lastName()) << "the poster names her";

  // The last slider pushed to its far end changes the reward on the poster.
  engine::Slider* slider = form->sliders.back().get();
  ASSERT_NE(slider, nullptr);
  const float valueBefore = slider->value();
  ClickAlong(*slider->GetComponent<engine::RectTransform>(), valueBefore < 5 ? 0.97f : 0.03f);
  EXPECT_NE(slider->value(), valueBefore);
  EXPECT_GE(form->meatReward, 0);
  EXPECT_FALSE(form->sliderLabels.front()->text().empty()) << "the sliders are labelled";
  const CreatorServices::Character expected{"Ruby", form->lastName(), form->fullname(), true, std::nullopt, form->meatReward};
  Picture("character_form");

  // Play: the gallery asks to play as her, and yes writes her first save.
  ClickForm("panel/play");
  ASSERT_TRUE(RunUntil([&] { return Top() == "confirm"; }, 120)) << Stack();
  EXPECT_EQ(engine::GameObject::Find("character_form"), nullptr);
  EXPECT_EQ(Gallery()->fullName(), expected.fullName);
  EXPECT_TRUE(Gallery()->isCowgirl());
  EXPECT_EQ(Gallery()->meatReward(), expected.meatReward);
  Key("Left");
  Key("Return");
  // The class-choice area's arrival script opens the class choice.
  ASSERT_TRUE(RunUntil([&] { return Top() == "choose_class"; }, 900)) << Stack();
  EXPECT_EQ(WaaServices::Instance().Waaid(), "create_character");
  ChooseTheFirstClassIntoTown();
  if (HasFatalFailure()) return;
  MPlayer& player = MPlayer::instance();
  EXPECT_EQ(player.GetStr("firstname"), "Ruby");
  EXPECT_EQ(player.GetStr("lastname"), expected.lastName);
  EXPECT_EQ(player.GetInt("gender"), 2);
  EXPECT_EQ(player.GetInt("reward"), expected.meatReward);

  // Back to the title by the options: one save now.
  Key("O");
  ASSERT_TRUE(RunUntil([&] { return Top() == "options"; }, 120)) << Stack();
  Frames(30);
  auto* options = engine::SceneGraph::instance().FindObjectOfType<Options>();
  ASSERT_TRUE(options && options->titleButton.get());
  ClickRect(*options->titleButton->GetComponent<engine::RectTransform>());
  ASSERT_TRUE(RunUntil([&] { return Top() == "title_waa" && AreaReady("title_screen"); }, 1200)) << Stack();
  Frames(10);
  EXPECT_EQ(HintShown(), "continue") << "one saved game";

  // A second save: the next start's title offers the list.
  ASSERT_TRUE(SavedGame::NewGame("Amy", "Dust", "Amy Dust", true, 0, "").has_value());
  QuitAndStartAgain();
  if (HasFatalFailure()) return;
  ReachTitle();
  if (HasFatalFailure()) return;
  EXPECT_EQ(HintShown(), "load") << "two saved games";
  Picture("title_hint_load");

  // The title's Quit button quits.
  engine::GameObject* quit = engine::GameObject::Find("quit_button");
  ASSERT_NE(quit, nullptr);
  EXPECT_FALSE(engine->quitRequested());
  ClickRect(*quit->GetComponent<engine::RectTransform>());
  EXPECT_TRUE(engine->quitRequested()) << "the Quit button quits the game";
}

}  // namespace
}  // namespace scenario
