/*
 * Drives the character form: buttons, name fields and sliders change the stored choice, and the
 * matching texts are redrawn from it. Names are kept per gender, and isCowgirl selects which pair
 * is shown and edited. Slider positions run through a curve with randomly drawn control values,
 * and the sum becomes the reward. Handlers only raise flags for the portrait and its overlay;
 * Update acts on them, so several changes in one frame cause one restart.
 */
#include "ui/creator/CharacterCreator.h"

#include <cmath>

#include "app/ClockState.h"
#include "data/player/Gender.h"
#include "engine/Random.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/core/Transform.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "script/MCommand.h"
#include "ui/Widgets.h"
#include "world/WaaServices.h"

namespace {

// Changes only the opacity and keeps the image's colour, so a selection mark is hidden without
// switching its object off.
void SetAlpha(engine::Image* image, float a) {
  if (!image) return;
  engine::Color c = image->color();
  c.a = a;
  image->SetColor(c);
}

}  // namespace

void CharacterCreator::Reflect(engine::Reflector& r) {
  r.Ref("portraitView", portraitView);
  r.Ref("renderingOverlay", renderingOverlay);
  r.Ref("renderingSpinner", renderingSpinner);
  r.Field("spinnerSpeed", spinnerSpeed);
  r.Field("renderTime", renderTime);
  r.Ref("posterName", posterName);
  r.Ref("posterReward", posterReward);
  r.Field("rewardBezier", rewardBezier);
  r.Ref("cowboySelected", cowboySelected);
  r.Ref("cowgirlSelected", cowgirlSelected);
  r.Ref("firstNameInput", firstNameInput);
  r.Ref("lastNameInput", lastNameInput);
  r.Ref("firstNameText", firstNameText);
  r.Ref("lastNameText", lastNameText);
  r.Ref("sliderLabels", sliderLabels);
  r.Ref("sliders", sliders);
  r.Event("onPlayButton", onPlayButton);
  r.Event("onBackButton", onBackButton);
  r.Handler("OnCowboyButton", &CharacterCreator::OnCowboyButton);
  r.Handler("OnCowgirlButton", &CharacterCreator::OnCowgirlButton);
  r.Handler("OnFirstNameInputChanged", &CharacterCreator::OnFirstNameInputChanged);
  r.Handler("OnLastNameInputChanged", &CharacterCreator::OnLastNameInputChanged);
  r.Handler("OnPlayButton", &CharacterCreator::OnPlayButton);
  r.Handler("OnBackButton", &CharacterCreator::OnBackButton);
  r.Handler("RandomizeName", &CharacterCreator::RandomizeName);
  r.Handler("RandomizeSliders", &CharacterCreator::RandomizeSliders);
}

// Gives p0 at u = 0 and p2 at u = 1. In between the weights add up to 1 + 2u(1 − u), so three
// control values of 100 give 75 + 50 + 25 = 150 at u = 0.5.
float CharacterCreator::Bezier(float u, float p0, float p1, float p2) {
  return p0 * (1 - u * u) + 2 * p1 * u * (1 - u) + p2 * u * u;
}

// The sliders are randomised without notifying, so the reward is worked out by one explicit call
// at the end, once the control values it needs exist.
void CharacterCreator::Start() {
  for (auto& ref : sliders)
    if (engine::Slider* s = ref.get()) s->onValueChanged.Subscribe([this](float) { OnSliderChanged(); });
  RandomizeGender();
  RandomizeName();
  RandomizeSliders();
  OnSliderChanged();
}

void CharacterCreator::OnCowboyButton() {
  isCowgirl = false;
  UpdateGenderUI();
}

void CharacterCreator::OnCowgirlButton() {
  isCowgirl = true;
  UpdateGenderUI();
}

void CharacterCreator::RandomizeGender() {
  isCowgirl = engine::Random::Range(0, 2) == 1;
  UpdateGenderUI();
}

// Draws a name for the given gender, which need not be the one on show; the display call repeats
// the current gender's name. The poster is left to the caller.
void CharacterCreator::RandomizeFirstName(bool fCowgirl) {
  std::string name = MCommand::MadlibString(fCowgirl ? "%cc_cowgirlfirstname%" : "%cc_cowboyfirstname%");
  (fCowgirl ? m_strNameFirstCowgirl : m_strNameFirstCowboy) = name;
  ShowFirstName();
}

void CharacterCreator::RandomizeLastName(bool fCowgirl) {
  // Both genders draw last names from the same key, yet each keeps its own result.
  std::string name = MCommand::MadlibString("%cc_cowboylastname%");
  (fCowgirl ? m_strNameLastCowgirl : m_strNameLastCowboy) = name;
  ShowLastName();
}

// Fills all four names at once, so switching gender later shows a name already drawn, and
// switching back brings the former one.
void CharacterCreator::RandomizeName() {
  RandomizeFirstName(true);
  RandomizeFirstName(false);
  RandomizeLastName(true);
  RandomizeLastName(false);
  ShowPosterName();
}

void CharacterCreator::ShowFirstName() {
  // Writing without notifying keeps a drawn name from coming back through the change handler as if
  // the player had typed it.
  if (engine::InputField* input = firstNameInput.get()) input->SetTextWithoutNotify(firstName());
  if (engine::Text* text = firstNameText.get()) text->SetText(firstName());
}

void CharacterCreator::ShowLastName() {
  if (engine::InputField* input = lastNameInput.get()) input->SetTextWithoutNotify(lastName());
  if (engine::Text* text = lastNameText.get()) text->SetText(lastName());
}

void CharacterCreator::ShowPosterName() {
  if (engine::Text* text = posterName.get()) text->SetText(fullname());
}

// The name getters depend on isCowgirl, so a gender change has to redraw the names as well as the
// marks.
void CharacterCreator::UpdateGenderUI() {
  SetAlpha(cowboySelected.get(), isCowgirl ? 0.0f : 1.0f);
  SetAlpha(cowgirlSelected.get(), isCowgirl ? 1.0f : 0.0f);
  ShowFirstName();
  ShowLastName();
  ShowPosterName();
  m_fPortraitNeedsUpdating = true;
}

// Clearing the field draws a new name and writes it into the field; a missing field counts as
// empty. Typed text is stored as it is and not written back to the field.
void CharacterCreator::OnFirstNameInputChanged() {
  engine::InputField* input = firstNameInput.get();
  const std::string typed = input ? input->text() : std::string();
  if (typed.empty())
    RandomizeFirstName(isCowgirl);
  else
    (isCowgirl ? m_strNameFirstCowgirl : m_strNameFirstCowboy) = typed;
  ShowPosterName();
  if (engine::Text* text = firstNameText.get()) text->SetText(firstName());
}

void CharacterCreator::OnLastNameInputChanged() {
  engine::InputField* input = lastNameInput.get();
  const std::string typed = input ? input->text() : std::string();
  if (typed.empty())
    RandomizeLastName(isCowgirl);
  else
    (isCowgirl ? m_strNameLastCowgirl : m_strNameLastCowboy) = typed;
  ShowPosterName();
  if (engine::Text* text = lastNameText.get()) text->SetText(lastName());
}

void CharacterCreator::RandomizeSliders() {
  // Starts afresh so the list keeps exactly three values per slider, with slider i using entries
  // 3i to 3i + 2. Missing sliders get their three as well, which keeps the later ones aligned.
  m_aG.clear();
  for (size_t i = 0; i < sliders.size(); ++i)
    for (int k = 0; k < 3; ++k) m_aG.push_back(engine::Random::Range(rewardBezier.x, rewardBezier.y));
  for (auto& ref : sliders)
    if (engine::Slider* s = ref.get()) s->SetValueWithoutNotify(engine::Random::Range(s->minValue(), s->maxValue()));
  for (size_t i = 0; i < sliderLabels.size(); ++i) {
    engine::Text* label = sliderLabels[i].get();
    if (!label) continue;
    const std::string n = std::to_string(i + 1);
    // Keys count from 1, and the last label goes without the measure: of three labels, the first
    // and second get it and the third does not.
    const bool fLast = i + 1 == sliderLabels.size();
    label->SetText(MCommand::MadlibString(fLast ? "%cc_slider" + n + "%" : "%cc_slider" + n + "% %cc_measure%"));
  }
}

void CharacterCreator::OnSliderChanged() {
  int sum = 0;
  // The bound stops at sliders without a full set of three values, so a call before any are drawn
  // gives a reward of 0.
  for (size_t i = 0; i < sliders.size() && 3 * i + 2 < m_aG.size(); ++i) {
    engine::Slider* s = sliders[i].get();
    // A maximum of 0 would make the division below fail, so such a slider adds nothing.
    if (!s || s->maxValue() == 0) continue;
    const float u = s->value() / s->maxValue();
    // Each share loses its fraction before it is added: two shares of 10.7 make 20, not 21.
    sum += static_cast<int>(std::trunc(Bezier(u, m_aG[3 * i], m_aG[3 * i + 1], m_aG[3 * i + 2])));
  }
  meatReward = sum;
  if (DigitSprites* digits = posterReward.get()) digits->SetNumber(meatReward);
  m_fRerender = true;
}

void CharacterCreator::RestartOverlay() {
  // Each change moves the end time on instead of queueing: with 1.5 seconds, changes at 10 and 11
  // end the overlay at 12.5.
  m_tPortraitUpdateDone = ClockState::T(ClockState::Clock::World) + renderTime;
}

bool CharacterCreator::isRendering() const { return ClockState::T(ClockState::Clock::World) < m_tPortraitUpdateDone; }

void CharacterCreator::Update() {
  // A pending refresh restarts the overlay each frame until the view has made its figure, which
  // then takes the chosen gender and its normal face. A form without a view has nothing to wait for.
  if (m_fPortraitNeedsUpdating) {
    m_fRerender = true;
    engine::GameObject* view = portraitView.get();
    const int32_t gender = static_cast<int32_t>(isCowgirl ? Gender::Cowgirl : Gender::Cowboy);
    if (!view || WaaServices::Instance().FDressAvatarView(*view, gender)) m_fPortraitNeedsUpdating = false;
  }
  // Handled before isRendering is asked, so the overlay appears in the same frame as the restart.
  if (m_fRerender) {
    m_fRerender = false;
    RestartOverlay();
  }
  const bool fShow = isRendering();
  if (engine::GameObject* overlay = renderingOverlay.get(); overlay && overlay->activeSelf() != fShow)
    overlay->SetActive(fShow);
  if (fShow)
    if (engine::RectTransform* spinner = renderingSpinner.get()) {
      // Only the z angle turns: at 360 degrees per second, a step of 0.1 seconds adds 36 degrees.
      engine::Vec3 e = spinner->transform().localEulerAngles();
      spinner->transform().SetLocalEulerAngles(
          {e.x, e.y, e.z + ClockState::Dt(ClockState::Clock::World) * spinnerSpeed});
    }
}
